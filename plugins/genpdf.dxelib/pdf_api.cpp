// The script class `PDFGen` and its PDF_ constants, over the document of pdf_document.h.
#include "pdf_api.h"

#include "pdf_document.h"

#include "core/log.h"
#include "media/bitmap.h"
#include "script/define.h"

#include <allegro.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kaxo {

namespace {

using pdf::Document;

// The alpha of a solid colour. Subtracting an alpha from it gives a transparency, and the same
// subtraction turns it back.
constexpr int opaque = 255;

// What a script's `PDFGen` object holds. The record owns the document, and `construct` refuses to
// push a record whose `doc` is null, so the methods can dereference it without a test.
struct PdfRecord {
    static constexpr const char* tag = "PDFGen";
    std::unique_ptr<Document> doc;
};

// A script colour for the document: its alpha becomes the document's transparency byte. The
// document takes colour numbers as 0xAARRGGBB at every screen depth, as bitmaps do, so that
// Color(...) and the EGA colours draw opaque whatever the screen.
pdf::Colour colour(script::Call& call, int i) {
    // Alpha and transparency run opposite ways: an alpha of 255 becomes transparency 0. For
    // example, 0x80FF0000 has alpha 128, so the top byte is 255 - 128 = 127 and the result is
    // 0x7FFF0000, a half-transparent red. `Document::set_colours` subtracts once more to get the
    // opacity 128 back.
    const auto c = static_cast<int>(call.uint32(i));
    return static_cast<pdf::Colour>(opaque - geta32(c)) << 24 |
           static_cast<pdf::Colour>(getr32(c)) << 16 | static_cast<pdf::Colour>(getg32(c)) << 8 |
           static_cast<pdf::Colour>(getb32(c));
}

// The true colours of a bitmap of any depth, read as the image savers read them; the bitmap's
// alpha is not part of an RGB image.
pdf::RgbImage rgb_of(BITMAP* bitmap) {
    // Four bytes for each pixel, of which the loop below keeps the first three: a 2 by 2 bitmap
    // gives 16 bytes here and 12 in the image. The image's own `alpha` stays empty, which makes
    // `Document::rgb_image` draw it without a mask.
    const std::vector<std::uint8_t> rgba = media::true_colours(bitmap);
    pdf::RgbImage image;
    image.width = bitmap->w;
    image.height = bitmap->h;
    const std::size_t count = rgba.size() / 4;
    image.rgb.resize(count * 3);
    for (std::size_t p = 0; p < count; ++p)
        for (std::size_t k = 0; k < 3; ++k)
            image.rgb[3 * p + k] = rgba[4 * p + k];
    return image;
}

// Coordinates and sizes reach the document in single precision, so a script's number can change
// slightly on the way.
float real(script::Call& call, int i) {
    return static_cast<float>(call.number(i));
}

// The document behind the script's `this`. The methods call it inside `attempt`, after their
// arguments have been converted.
Document& document(script::Call& call) {
    return *call.self<PdfRecord>().doc;
}

// Runs a document call; its failure becomes "<what>: <the library's text>".
template <class Body> void attempt(const std::string& what, Body&& body) {
    // Only `pdf::Failure` is caught here; anything else that the body throws passes through.
    // Drawing a line before the first page, for instance, gives "Could not add line: no page has
    // been added". The text goes through "%s", so a percent sign in a file name is not read as a
    // format.
    try {
        body();
    } catch (const pdf::Failure& f) {
        script::fail("%s: %s", what.c_str(), f.what());
    }
}

// Builds the document first and pushes the script object only when it exists, so that a failed
// construction leaves no half-made `PDFGen` behind. The unique pointer frees the document if a
// later step throws before the record is handed over.
void construct(script::Call& call) {
    js_State* J = call.state();
    script::collect_garbage(J);
    auto record = std::make_unique<PdfRecord>();
    const float width = real(call, 1);
    const float height = real(call, 2);
    // NaN is no size either.
    if (!(width >= 1) || !(height >= 1)) script::fail("Invalid PDF size: negative");
    // The size given here also becomes the size of each page that `AppendPage` adds later. No page
    // exists yet, so a script must call `AppendPage` before it draws.
    record->doc = Document::create(
        width, height, {"Kaxo V1.12", "PDFGen 0.1.0", "My document", "My name", "My subject"});
    if (!record->doc) script::fail("Unable to create PDF");
    script::push_record(J, std::move(record), script::Prototype::constructor);
    // The pushed number lies on top of the stack, which puts the new object at -2. These
    // properties are plain copies of the constructor's sizes: `PageSetSize` changes the current
    // page and leaves them as they are.
    script::push(J, static_cast<double>(width));
    script::define_property(J, -2, "width", script::descriptive_attributes);
    script::push(J, static_cast<double>(height));
    script::define_property(J, -2, "height", script::descriptive_attributes);
    call.result_pushed();
}

void save(script::Call& call) {
    const std::string name = call.string(1);
    attempt("Could not save PDF to '" + name + "'", [&] { document(call).save(name); });
}

// Sets the font that later `AddText` and `AddTextWrap` calls use. `GetFontTextWidth` takes its own
// font name and does not touch this choice.
void set_font(script::Call& call) {
    const std::string name = call.string(1);
    attempt("Could not set font to '" + name + "'", [&] { document(call).set_font(name); });
}

void page_set_size(script::Call& call) {
    const float w = real(call, 1), h = real(call, 2);
    attempt("Could not set page size", [&] { document(call).page_set_size(w, h); });
}

void append_page(script::Call& call) {
    attempt("Could not add page", [&] { document(call).append_page(); });
}

void add_line(script::Call& call) {
    const float x1 = real(call, 1), y1 = real(call, 2), x2 = real(call, 3), y2 = real(call, 4);
    const float width = real(call, 5);
    const pdf::Colour c = colour(call, 6);
    attempt("Could not add line", [&] { document(call).line(x1, y1, x2, y2, width, c); });
}

// A circle is an ellipse with the same radius both ways. The outline colour comes before the fill
// colour, and a fully transparent fill leaves only the outline.
void add_circle(script::Call& call) {
    const float x = real(call, 1), y = real(call, 2), r = real(call, 3), width = real(call, 4);
    const pdf::Colour c = colour(call, 5), fill = colour(call, 6);
    attempt("Could not add circle", [&] { document(call).ellipse(x, y, r, r, width, c, fill); });
}

void add_ellipse(script::Call& call) {
    const float x = real(call, 1), y = real(call, 2), rx = real(call, 3), ry = real(call, 4);
    const float width = real(call, 5);
    const pdf::Colour c = colour(call, 6), fill = colour(call, 7);
    attempt("Could not add ellipse", [&] { document(call).ellipse(x, y, rx, ry, width, c, fill); });
}

// Serves both `AddRectangle` and `AddFilledRectangle`; the template argument picks the error text
// and tells the document whether to fill. One colour is used for border and inside.
template <bool filled> void add_rectangle(script::Call& call) {
    const float x = real(call, 1), y = real(call, 2), w = real(call, 3), h = real(call, 4);
    const float border = real(call, 5);
    const pdf::Colour c = colour(call, 6);
    attempt(filled ? "Could not add filled rectangle" : "Could not add rectangle",
            [&] { document(call).rectangle(x, y, w, h, border, c, filled); });
}

void add_text(script::Call& call) {
    const std::string text = call.string(1);
    const float size = real(call, 2), x = real(call, 3), y = real(call, 4);
    const pdf::Colour c = colour(call, 5);
    attempt("Could not add text", [&] { document(call).text(text, size, x, y, c); });
}

void add_image_file(script::Call& call) {
    const float x = real(call, 1), y = real(call, 2), w = real(call, 3), h = real(call, 4);
    const std::string name = call.string(5);
    attempt("Could not add image '" + name + "'",
            [&] { document(call).image_file(x, y, w, h, name); });
}

void add_text_wrap(script::Call& call) {
    const std::string text = call.string(1);
    const float size = real(call, 2), x = real(call, 3), y = real(call, 4);
    const pdf::Colour c = colour(call, 5);
    const float wrap = real(call, 6);
    const std::uint32_t align = call.uint32(7);
    // The number is cast straight to `pdf::Align` below, so it must lie in the enumeration's range
    // first. As it is unsigned, one comparison with the last value is enough.
    if (align > static_cast<std::uint32_t>(pdf::Align::no_write))
        script::fail("Could not add text: unknown alignment %u", align);
    float height = 0;
    attempt("Could not add text", [&] {
        height =
            document(call).text_wrap(text, size, x, y, c, wrap, static_cast<pdf::Align>(align));
    });
    // The script gets the height of the wrapped text for `PDF_ALIGN_NO_WRITE` too, so it can
    // measure a block before placing it.
    call.result(static_cast<double>(height));
}

void font_text_width(script::Call& call) {
    const std::string font = call.string(1);
    const std::string text = call.string(2);
    const float size = real(call, 3);
    float width = 0;
    attempt("Could not get text width",
            [&] { width = document(call).text_width(font, text, size); });
    call.result(static_cast<double>(width));
}

void add_bookmark(script::Call& call) {
    // Read as unsigned and turned back to signed, so that `PDF_TOPLEVEL_BOOKMARK` survives: -1
    // travels as 4294967295 and comes out as -1. Other values must be ids that earlier
    // `AddBookmark` calls returned.
    const auto parent = static_cast<std::int32_t>(call.uint32(1));
    const std::string name = call.string(2);
    int id = 0;
    attempt("Could not add bookmark", [&] { id = document(call).bookmark(parent, name); });
    call.result(id);
}

void add_cubic_bezier(script::Call& call) {
    // Start point, end point, the two control points, then the line width, in that order: the ends
    // come before the controls, as in `Document::cubic`.
    float v[9];
    for (int i = 0; i < 9; ++i)
        v[i] = real(call, i + 1);
    const pdf::Colour c = colour(call, 10);
    attempt("Could not add cubic bezier",
            [&] { document(call).cubic(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], c); });
}

void add_quadratic_bezier(script::Call& call) {
    // Start point, end point, the single control point, then the line width.
    float v[7];
    for (int i = 0; i < 7; ++i)
        v[i] = real(call, i + 1);
    const pdf::Colour c = colour(call, 8);
    attempt("Could not add quadratic bezier",
            [&] { document(call).quadratic(v[0], v[1], v[2], v[3], v[4], v[5], v[6], c); });
}

void add_barcode(script::Call& call) {
    const std::uint32_t code = call.uint32(1);
    const float x = real(call, 2), y = real(call, 3), w = real(call, 4), h = real(call, 5);
    const std::string text = call.string(6);
    const pdf::Colour c = colour(call, 7);
    // Codes above 255 are held at 255 before the cast, and `Document::barcode` refuses that value:
    // a script that passes 300 is told of an unknown type 255.
    attempt("Could not add barcode", [&] {
        document(call).barcode(static_cast<pdf::Barcode>(std::min<std::uint32_t>(code, 255)), x, y,
                               w, h, text, c);
    });
}

void add_rgb(script::Call& call) {
    const float x = real(call, 1), y = real(call, 2), w = real(call, 3), h = real(call, 4);
    BITMAP* bitmap = media::to_bitmap(call.state(), 5);
    if (!bitmap) script::fail("Bitmap expected.");
    // The pixels are copied out before the document is called, so drawing no longer depends on the
    // bitmap.
    const pdf::RgbImage image = rgb_of(bitmap);
    attempt("Could not add Bitmap", [&] { document(call).rgb_image(x, y, w, h, image); });
}

// Each element of the array at `i`, which must be an array of at least `values` values.
template <class Element>
std::vector<Element> read_elements(script::Call& call, int i, std::uint32_t values,
                                   const char* too_short, Element (*convert)(script::Call&)) {
    if (!call.is_array(i)) script::fail("Array expected");
    js_State* J = call.state();
    // The length comes from the script and may be far larger than the array's real content. The
    // reservation is therefore capped at 65536 elements; a longer array still works, as the vector
    // grows while it is filled.
    const std::uint32_t count = call.length(i);
    std::vector<Element> elements;
    elements.reserve(std::min<std::uint32_t>(count, 1u << 16));
    for (std::uint32_t k = 0; k < count; ++k) {
        // Puts element `k` on top of the stack, where `convert` finds it at -1. The converter must
        // leave the stack as it found it, because the pop below removes exactly this one element;
        // an imbalance would add up over the loop.
        script::get_index(J, i, static_cast<int>(k));
        if (!call.is_array(-1) || call.length(-1) < values) script::fail("%s", too_short);
        elements.push_back(convert(call));
        script::pop(J, 1);
    }
    return elements;
}

// Expects the point's array at -1. Each coordinate is popped before the next is fetched, so that
// -1 means the array again. Coordinates are read as 16-bit integers, unlike the floats of the
// other drawing calls.
pdf::Point to_point(script::Call& call) {
    js_State* J = call.state();
    pdf::Point p{};
    script::get_index(J, -1, 0);
    p.x = call.int16(-1);
    script::pop(J, 1);
    script::get_index(J, -1, 1);
    p.y = call.int16(-1);
    script::pop(J, 1);
    return p;
}

// Reads all the points before it draws, so a malformed point fails the call with the page
// unchanged.
template <bool filled> void add_polygon(script::Call& call) {
    const std::vector<pdf::Point> points =
        read_elements<pdf::Point>(call, 1, 2, "Points must have two values", to_point);
    const float border = real(call, 2);
    const pdf::Colour c = colour(call, 3);
    attempt("Could not add polygon", [&] { document(call).polygon(points, border, c, filled); });
}

// One operation letter and six coordinates. Operations that use fewer coordinates, such as `l` or
// `h`, still need all seven places filled.
constexpr std::uint32_t path_values = 7;

pdf::PathOp to_path_op(script::Call& call) {
    js_State* J = call.state();
    pdf::PathOp op{};
    script::get_index(J, -1, 0);
    const std::string letter = call.string(-1);
    script::pop(J, 1);
    if (letter.empty()) script::fail("Empty op!");
    // Only the first character counts, so "move" acts as `m`. Whether the letter is a known
    // operation is checked later, in `Document::custom_path`.
    op.op = letter[0];
    // The targets in the order of the script's array: place 0 holds the letter, so coordinate `k`
    // comes from place `k + 1`.
    float* coordinates[] = {&op.x1, &op.y1, &op.x2, &op.y2, &op.x3, &op.y3};
    for (int k = 0; k < 6; ++k) {
        script::get_index(J, -1, k + 1);
        *coordinates[k] = static_cast<float>(call.number(-1));
        script::pop(J, 1);
    }
    return op;
}

void add_custom_path(script::Call& call) {
    const std::vector<pdf::PathOp> ops =
        read_elements<pdf::PathOp>(call, 1, path_values, "Path ops must have 7 values", to_path_op);
    const float width = real(call, 2);
    const pdf::Colour stroke = colour(call, 3), fill = colour(call, 4);
    attempt("Could not add path", [&] { document(call).custom_path(ops, width, stroke, fill); });
}

// The script's method names with their argument counts. Each count equals the highest argument
// index that its handler reads, so the two must change together.
constexpr script::Function methods[] = {
    {"Save", 1, script::native<save>},
    {"SetFont", 1, script::native<set_font>},
    {"PageSetSize", 2, script::native<page_set_size>},
    {"AppendPage", 0, script::native<append_page>},
    {"AddLine", 6, script::native<add_line>},
    {"AddCircle", 6, script::native<add_circle>},
    {"AddEllipse", 7, script::native<add_ellipse>},
    {"AddRectangle", 6, script::native<add_rectangle<false>>},
    {"AddFilledRectangle", 6, script::native<add_rectangle<true>>},
    {"AddText", 5, script::native<add_text>},
    {"AddImageFile", 5, script::native<add_image_file>},
    {"AddTextWrap", 7, script::native<add_text_wrap>},
    {"GetFontTextWidth", 3, script::native<font_text_width>},
    {"AddBookmark", 2, script::native<add_bookmark>},
    {"AddCubicBezier", 10, script::native<add_cubic_bezier>},
    {"AddQuadraticBezier", 8, script::native<add_quadratic_bezier>},
    {"AddBarcode", 7, script::native<add_barcode>},
    {"AddRgb", 5, script::native<add_rgb>},
    {"AddPolygon", 3, script::native<add_polygon<false>>},
    {"AddFilledPolygon", 3, script::native<add_polygon<true>>},
    {"AddCustomPath", 4, script::native<add_custom_path>},
};

struct NumberConstant {
    const char* name;
    double value;
};

// The page sizes are in points and are exact single-precision values, so the conversion in `real`
// leaves them unchanged. The alignment and barcode numbers are cast to `pdf::Align` and
// `pdf::Barcode`, and so must stay equal to those enumerations' values.
constexpr NumberConstant numbers[] = {
    {"PDF_A3_WIDTH", 841.8897705078125},
    {"PDF_A3_HEIGHT", 1190.5511474609375},
    {"PDF_A4_WIDTH", 595.2755737304688},
    {"PDF_A4_HEIGHT", 841.8897705078125},
    {"PDF_LETTER_WIDTH", 612},
    {"PDF_LETTER_HEIGHT", 792},
    {"PDF_ALIGN_LEFT", 0},
    {"PDF_ALIGN_RIGHT", 1},
    {"PDF_ALIGN_CENTER", 2},
    {"PDF_ALIGN_JUSTIFY", 3},
    {"PDF_ALIGN_JUSTIFY_ALL", 4},
    {"PDF_ALIGN_NO_WRITE", 5},
    {"PDF_BARCODE_128A", 0},
    {"PDF_BARCODE_39", 1},
    {"PDF_TOPLEVEL_BOOKMARK", -1},
};

// The values are the PDF standard font names, which go to the library letter for letter. The Times
// faces are called Italic there, although the constants say OBLIQUE.
constexpr std::pair<const char*, const char*> fonts[] = {
    {"PDF_COURIER", "Courier"},
    {"PDF_COURIER_BOLD", "Courier-Bold"},
    {"PDF_COURIER_BOLD_OBLIQUE", "Courier-BoldOblique"},
    {"PDF_COURIER_OBLIQUE", "Courier-Oblique"},
    {"PDF_HELVETICA", "Helvetica"},
    {"PDF_HELVETICA_BOLD", "Helvetica-Bold"},
    {"PDF_HELVETICA_BOLD_OBLIQUE", "Helvetica-BoldOblique"},
    {"PDF_HELVETICA_OBLIQUE", "Helvetica-Oblique"},
    {"PDF_TIMES", "Times-Roman"},
    {"PDF_TIMES_BOLD", "Times-Bold"},
    {"PDF_TIMES_BOLD_OBLIQUE", "Times-BoldItalic"},
    {"PDF_TIMES_OBLIQUE", "Times-Italic"},
    {"PDF_SYMBOL", "Symbol"},
    {"PDF_ZAPF_DINGBATS", "ZapfDingbats"},
};

constexpr int constructor_length = 2;

} // namespace

// Defines the constants and then the class in the given script state; the constants are ordinary
// script values that the methods receive back as arguments.
void init_genpdf(js_State* J) {
    message(">>> %s\n", "init_genpdf");
    for (const NumberConstant& n : numbers)
        script::define_number_object(J, n.name, n.value);
    for (const auto& [name, value] : fonts)
        script::define_string_object(J, name, value);
    script::define_class(J,
                         {"PDFGen", "PG", constructor_length, script::native<construct>, methods});
}

} // namespace kaxo
