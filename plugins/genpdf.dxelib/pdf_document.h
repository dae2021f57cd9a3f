// A PDF document drawn page by page: the fourteen standard fonts, text and wrapped text, lines,
// curves, rectangles, ellipses, polygons, custom paths, barcodes, images and bookmarks. It
// speaks in points with the origin at the bottom left, draws on the last page appended, and
// reports every failure as a `Failure` with a readable text, after which the document is usable
// as before. Knows nothing of scripts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kaxo::pdf {

// 0xTTRRGGBB: the top byte is transparency, 0 opaque and 255 invisible.
using Colour = std::uint32_t;

inline constexpr float a4_width = 595.2755737304688f; // 210 mm
inline constexpr float a4_height = 841.8897705078125f;

enum class Align { left = 0, right, center, justify, justify_all, no_write };
enum class Barcode { code128a = 0, code39 = 1 };

struct Point {
    float x, y;
};

// One step of a custom path: 'm' move, 'l' line, 'c' cubic curve, 'v' and 'y' its two short
// forms, 'h' close.
struct PathOp {
    char op;
    float x1, y1, x2, y2, x3, y3;
};

struct Info {
    std::string creator, producer, title, author, subject;
};

class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The text for one of the library's error codes.
std::string library_error_text(unsigned long code);

// Pixels as RGB rows, top row first, and with them a row-major alpha byte per pixel when the
// picture is not opaque throughout (empty when it is).
struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> alpha;
};
// Decodes PPM images (P6 and P3).
RgbImage decode_ppm(std::span<const std::uint8_t> bytes); // throws Failure
// Decodes a PNG, BMP or JPEG picture ("png", "bmp", "jpg") with the decoders that bitmaps are
// loaded with, the picture's own alpha included; throws Failure when the bytes are no such picture.
RgbImage decode_picture(std::span<const std::uint8_t> bytes, const char* kind);

// UTF-8 to the single-byte encoding of the standard text fonts; characters it lacks become '?'.
std::string to_win_ansi(std::string_view utf8);
// UTF-8 to the fonts with their own encoding (Symbol, ZapfDingbats): code points below 256.
std::string to_font_specific(std::string_view utf8);
// UTF-8 to a text of the document itself, as bookmarks have: UTF-16, big-endian, after its byte
// order mark; damaged sequences become U+FFFD.
std::string to_utf16_text(std::string_view utf8);

class Document {
  public:
    // Nullptr when the library cannot make a document.
    static std::unique_ptr<Document> create(float width, float height, const Info& info);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    float width() const { return width_; }
    float height() const { return height_; }

    // Writes the whole document; may be called again after more drawing.
    void save(const std::string& path);
    void set_font(const std::string& name);
    void page_set_size(float width, float height);
    void append_page();
    void line(float x1, float y1, float x2, float y2, float width, Colour colour);
    void ellipse(float x, float y, float rx, float ry, float width, Colour colour, Colour fill);
    void rectangle(float x, float y, float w, float h, float border, Colour colour, bool filled);
    void text(const std::string& text, float size, float x, float y, Colour colour);
    // Returns the height used.
    float text_wrap(const std::string& text, float size, float x, float y, Colour colour,
                    float wrap_width, Align align);
    float text_width(const std::string& font, const std::string& text, float size);
    // JPEG files go in as they are once they decode whole, PPM files are decoded here, PNG and
    // BMP files by `decode_picture`.
    void image_file(float x, float y, float w, float h, const std::string& path);
    void rgb_image(float x, float y, float w, float h, const RgbImage& image);
    // Returns the new bookmark's id; `parent` -1 for the top level.
    int bookmark(int parent, const std::string& name);
    void cubic(float x1, float y1, float x2, float y2, float xq1, float yq1, float xq2, float yq2,
               float width, Colour colour);
    void quadratic(float x1, float y1, float x2, float y2, float xq1, float yq1, float width,
                   Colour colour);
    void barcode(Barcode code, float x, float y, float w, float h, const std::string& text,
                 Colour colour);
    void polygon(std::span<const Point> points, float border, Colour colour, bool filled);
    void custom_path(std::span<const PathOp> ops, float width, Colour stroke, Colour fill);

  private:
    class Scope;
    // The library's handles, kept untyped so that its header stays out of ours.
    using Handle = void*;
    using Font = Handle;

    Document(Handle doc, float width, float height);
    Handle page() const;
    Font font(const std::string& name);
    std::string encode(const std::string& font_name, const std::string& utf8) const;
    float measured(Font font, const std::string& encoded, float size) const;
    // Raises the library's last error as a Failure, after clearing it.
    [[noreturn]] void raise();
    void check(unsigned long status);
    void set_colours(Handle page, Colour stroke, Colour fill);
    void jpeg_image(float x, float y, float w, float h, std::span<const std::uint8_t> bytes);

    Handle doc_;
    float width_, height_;
    std::string font_name_ = "Times-Roman";
    std::map<std::string, Font> fonts_;
    std::vector<Handle> bookmarks_;
    std::map<std::pair<int, int>, Handle> alpha_states_;
};

} // namespace kaxo::pdf
