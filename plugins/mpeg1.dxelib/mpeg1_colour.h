// Colour conversion of decoded MPEG-1 pictures (planar Y, Cr, Cb at 4:2:0) into packed 8-bit
// RGB pixels in one of six byte layouts, into a caller's buffer with a caller's row stride.
// The alpha byte of the four-byte layouts is never written.
#pragma once

#include "mpeg1_video.h"

#include <cstddef>
#include <cstdint>

void mpeg1_frame_to_rgb(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride);
void mpeg1_frame_to_bgr(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride);
void mpeg1_frame_to_rgba(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride);
void mpeg1_frame_to_bgra(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride);
void mpeg1_frame_to_argb(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride);
void mpeg1_frame_to_abgr(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride);
