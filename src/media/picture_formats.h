// The picture formats of a program, in one table that its `main` hands in at start-up: the type
// names that select each format, how its pictures are decoded, how a bitmap is saved in it and
// whether its pictures may hold fonts. The `Bitmap` class takes its savers from the table, the
// image loader its decoders and the font loader its font pictures, so a format that a program
// lacks, or a saver that it lacks, is left out in that program's table alone.
#pragma once

#include "core/save.h"

#include <cstddef>
#include <span>
#include <string_view>

struct BITMAP;
struct PACKFILE;

namespace kaxo::media {

struct PictureFormat {
    // The type names that select the format, lower case, compared without regard to case: the
    // first is the one that our decoders know it by.
    std::span<const char* const> types;
    // The format's name in messages ("PNG").
    const char* name;
    // A 32-bit bitmap from the rest of an open stream, or nullptr; the stream stays open.
    // nullptr: our own decoders (`picture.h`) read the format.
    BITMAP* (*load)(PACKFILE* stream) = nullptr;
    // The `Bitmap` method that saves in the format, and the saver: writes the bitmap to the
    // path (EIO when it could not be encoded). Both nullptr where the program saves none.
    const char* save_method = nullptr;
    Saved (*save)(BITMAP* bmp, const char* path) = nullptr;
    // Pictures of the format may hold fonts drawn in cells.
    bool fonts = false;
};

// The savers of the media library and its PNG add-on, with the render target's palette for
// bitmaps of 8 bits.
Saved save_bmp_file(BITMAP* bmp, const char* path);
Saved save_pcx_file(BITMAP* bmp, const char* path);
Saved save_tga_file(BITMAP* bmp, const char* path);
Saved save_png_file(BITMAP* bmp, const char* path);

inline constexpr const char* bmp_types[] = {"bmp"};
inline constexpr const char* pcx_types[] = {"pcx"};
inline constexpr const char* tga_types[] = {"tga"};
inline constexpr const char* jpeg_types[] = {"jpg", "jpeg"};
inline constexpr const char* png_types[] = {"png"};

// The formats that our own decoders read, with the savers that every program has.
inline constexpr PictureFormat bmp_format{bmp_types,      "BMP",         nullptr,
                                          "SaveBmpImage", save_bmp_file, true};
inline constexpr PictureFormat pcx_format{pcx_types,      "PCX",         nullptr,
                                          "SavePcxImage", save_pcx_file, true};
inline constexpr PictureFormat tga_format{tga_types,      "TGA",         nullptr,
                                          "SaveTgaImage", save_tga_file, true};
inline constexpr PictureFormat jpeg_format{jpeg_types, "JPEG"};
inline constexpr PictureFormat png_format{png_types, "PNG"};

// Those formats, as a table of their own: the formats of a program that adds no others, and of
// every caller until a program hands its table in.
inline constexpr PictureFormat media_picture_formats[] = {bmp_format, pcx_format, tga_format,
                                                          jpeg_format, png_format};

// The same format with a saver.
constexpr PictureFormat with_saver(PictureFormat format, const char* method,
                                   Saved (*save)(BITMAP*, const char*)) {
    format.save_method = method;
    format.save = save;
    return format;
}

// The most rows that a table may have.
inline constexpr std::size_t most_picture_formats = 16;

// The table, of at most `most_picture_formats` rows, stays the caller's; it is read from then on.
void set_picture_formats(std::span<const PictureFormat> formats);
std::span<const PictureFormat> picture_formats();
// The format of a type name (a file's extension), or nullptr.
const PictureFormat* find_picture_format(std::string_view type);

} // namespace kaxo::media
