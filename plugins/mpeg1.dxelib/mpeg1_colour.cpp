// BT.601 studio-range conversion in 16.16 fixed point, one 2 × 2 block of pixels per chroma
// sample, the chroma terms computed once per block; the arithmetic is in mpeg1_kernels.cpp and
// its vector forms.
#include "mpeg1_colour.h"
#include "mpeg1_kernels.h"

void mpeg1_frame_to_rgb(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    mpeg1_active_kernels->convert[0](frame, dest, stride);
}
void mpeg1_frame_to_bgr(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    mpeg1_active_kernels->convert[1](frame, dest, stride);
}
void mpeg1_frame_to_rgba(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    mpeg1_active_kernels->convert[2](frame, dest, stride);
}
void mpeg1_frame_to_bgra(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    mpeg1_active_kernels->convert[3](frame, dest, stride);
}
void mpeg1_frame_to_argb(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    mpeg1_active_kernels->convert[4](frame, dest, stride);
}
void mpeg1_frame_to_abgr(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    mpeg1_active_kernels->convert[5](frame, dest, stride);
}
