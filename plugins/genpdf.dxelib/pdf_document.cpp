/*
 * Builds a PDF in memory with libharu and writes it to disk only when it is saved. A drawing call
 * opens a `Scope` on the current page, sets its colours and issues library calls, whose status
 * `check` turns into a thrown `Failure`. Text is first converted from UTF-8 to the font's
 * single-byte encoding, so measuring and drawing see the same bytes. Bar codes are encoded by Zint
 * and drawn as filled rectangles. The fonts, opacity states and bookmarks kept in the members are
 * handles owned by the library's document, valid until the destructor frees it. Drawing needs a
 * page, so `append_page` comes first.
 */
#include "pdf_document.h"

#include "core/save.h"

#include <hpdf.h>
#include <zint.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace kaxo::pdf {

namespace {

constexpr float glyph_units = 1000.0f; // font widths are in thousandths of the size
constexpr int opaque = 255;
constexpr float two_thirds = 2.0f / 3.0f;

// The class keeps the library's handles as untyped pointers; this cast and the next give them
// their library types back.
HPDF_Doc as_doc(void* h) {
    return static_cast<HPDF_Doc>(h);
}
HPDF_Page as_page(void* h) {
    return static_cast<HPDF_Page>(h);
}

// The top byte counts the opposite way to alpha: 0 is solid and 255 cannot be seen.
int transparency(Colour c) {
    return static_cast<int>(c >> 24);
}
bool invisible(Colour c) {
    return transparency(c) == 255;
}
// One colour component in the library's range of 0 to 1. For 0x00FF8000, shift 16 gives 255 / 255
// = 1 and shift 8 gives 128 / 255, about 0.5.
float channel(Colour c, int shift) {
    return static_cast<float>((c >> shift) & 0xFF) / 255.0f;
}

// These two fonts carry their own character set instead of Latin letters. `font` and `encode` both
// ask here, and must agree: text encoded for one character set would show wrong glyphs in the
// other.
bool font_specific(const std::string& name) {
    return name == "Symbol" || name == "ZapfDingbats";
}

std::vector<std::uint8_t> read_whole(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw Failure(std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got;
    // Cleared so that a value left by an earlier call is not taken for the reason of a read error.
    // If the read fails without setting it, EIO stands in.
    errno = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // A folder opens but cannot be read: its reason is the one to give.
    const int error = std::ferror(f) ? (errno ? errno : EIO) : 0;
    // The error was noted before this call, because closing ends the stream and may itself change
    // `errno`.
    std::fclose(f);
    if (error) throw Failure(std::strerror(error));
    return bytes;
}

// The minutes by which local time is ahead of UTC at one moment, given that moment's fields on
// both clocks; they lie at most a day apart.
long minutes_from_utc(const std::tm& local, const std::tm& utc) {
    // The day of the year is enough within one year. Across New Year it is not: with local time 1
    // January 01:30 and UTC 31 December 23:30, the years differ, so `days` is 1 and the result is
    // (24 + 1 - 23) * 60 + 0 = 120 minutes.
    long days = local.tm_yday - utc.tm_yday;
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    return (days * 24 + local.tm_hour - utc.tm_hour) * 60 + local.tm_min - utc.tm_min;
}

} // namespace

// Everything drawn in one call happens between a saved and a restored graphics state, so that
// colours, widths and transparency never leak into later calls, and a failure halfway leaves
// the page ready for the next call.
class Document::Scope {
  public:
    // Throws when there is no page or the state cannot be saved. The destructor does not run in
    // that case, so no restore happens without its save.
    explicit Scope(Document& d) : doc_(d), page_(as_page(d.page())) {
        d.check(HPDF_Page_GSave(page_));
    }
    ~Scope() {
        // A failure may have left a path or text object open, and the library restores a graphics
        // state only outside both. The open object is therefore ended first.
        const HPDF_UINT16 mode = HPDF_Page_GetGMode(page_);
        if (mode == HPDF_GMODE_PATH_OBJECT) HPDF_Page_EndPath(page_);
        if (mode == HPDF_GMODE_TEXT_OBJECT) HPDF_Page_EndText(page_);
        HPDF_Page_GRestore(page_);
        // The library keeps its last error until it is reset. Without this, an error from the
        // clean-up would still be there for a later call to report.
        HPDF_ResetError(as_doc(doc_.doc_));
    }
    // A copy would restore the graphics state a second time.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    HPDF_Page page() const { return page_; }

  private:
    Document& doc_;
    HPDF_Page page_;
};

std::unique_ptr<Document> Document::create(float width, float height, const Info& info) {
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    if (!doc) return nullptr;
    // The new object takes over the library's document at once, so it is freed if anything below
    // throws.
    std::unique_ptr<Document> d(new Document(doc, width, height));
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    HPDF_SetInfoAttr(doc, HPDF_INFO_CREATOR, info.creator.c_str());
    HPDF_SetInfoAttr(doc, HPDF_INFO_PRODUCER, info.producer.c_str());
    HPDF_SetInfoAttr(doc, HPDF_INFO_TITLE, info.title.c_str());
    HPDF_SetInfoAttr(doc, HPDF_INFO_AUTHOR, info.author.c_str());
    HPDF_SetInfoAttr(doc, HPDF_INFO_SUBJECT, info.subject.c_str());
    const std::time_t now = std::time(nullptr);
    std::tm local{}, utc{};
    // If either clock cannot be broken into fields, the document simply has no creation date.
    if (localtime_r(&now, &local) && gmtime_r(&now, &utc)) {
        HPDF_Date date{};
        date.year = local.tm_year + 1900;
        date.month = local.tm_mon + 1;
        date.day = local.tm_mday;
        date.hour = local.tm_hour;
        date.minutes = local.tm_min;
        date.seconds = std::min(local.tm_sec, 59); // a leap second has no place in the format
        // How far the local time lies from UTC, in whole minutes, from the two clocks' fields
        // (not every C library keeps the offset in its time record).
        const long offset_minutes = minutes_from_utc(local, utc);
        // The format holds a sign and a positive distance. An offset of -210 minutes gives '-',
        // 210 / 60 = 3 hours and 210 % 60 = 30 minutes.
        const long away = offset_minutes < 0 ? -offset_minutes : offset_minutes;
        date.ind = offset_minutes == 0 ? 'Z' : offset_minutes > 0 ? '+' : '-';
        date.off_hour = static_cast<HPDF_INT>(std::min(away / 60, 23L));
        date.off_minutes = static_cast<HPDF_INT>(away % 60);
        HPDF_SetInfoDateAttr(doc, HPDF_INFO_CREATION_DATE, date);
    }
    // The results of the calls above are not checked: a missing title or date does not prevent a
    // document. The reset keeps such an error from surfacing in a later call.
    HPDF_ResetError(doc);
    return d;
}

Document::Document(Handle doc, float width, float height)
    : doc_(doc), width_(width), height_(height) {}

// Frees the pages, fonts, images and outlines along with the document, which is why the cached
// handles need no release of their own.
Document::~Document() {
    HPDF_Free(as_doc(doc_));
}

// Takes the code before the reset wipes it. The reset must come before the throw, so that the next
// call on this document starts without the old error.
void Document::raise() {
    const HPDF_STATUS code = HPDF_GetError(as_doc(doc_));
    HPDF_ResetError(as_doc(doc_));
    throw Failure(library_error_text(code));
}

// For library calls that return a status. Calls that return a handle are tested for null instead
// and go to `raise` directly.
void Document::check(unsigned long status) {
    if (status != HPDF_OK) raise();
}

// The library's current page is the one added last, so drawing cannot go back to an earlier page.
Document::Handle Document::page() const {
    HPDF_Page page = HPDF_GetCurrentPage(as_doc(doc_));
    if (!page) throw Failure("no page has been added");
    return page;
}

// Looks a font up once and remembers its handle by name. An unknown name throws before anything is
// stored, so a failed lookup leaves the cache unchanged.
Document::Font Document::font(const std::string& name) {
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second;
    HPDF_Font f =
        HPDF_GetFont(as_doc(doc_), name.c_str(), font_specific(name) ? nullptr : "WinAnsiEncoding");
    if (!f) raise();
    fonts_.emplace(name, f);
    return f;
}

std::string Document::encode(const std::string& font_name, const std::string& utf8) const {
    return font_specific(font_name) ? to_font_specific(utf8) : to_win_ansi(utf8);
}

// The library sums the glyph widths for a size of 1000. A sum of 2500 at size 12 is therefore 2500
// * 12 / 1000 = 30 points. The text must already be in the font's encoding.
float Document::measured(Font f, const std::string& encoded, float size) const {
    const HPDF_TextWidth w = HPDF_Font_TextWidth(static_cast<HPDF_Font>(f),
                                                 reinterpret_cast<const HPDF_BYTE*>(encoded.data()),
                                                 static_cast<HPDF_UINT>(encoded.size()));
    return static_cast<float>(w.width) * size / glyph_units;
}

// Call this inside a `Scope` and before a path or text begins, as the library accepts an opacity
// state only outside both.
void Document::set_colours(Handle p, Colour stroke, Colour fill) {
    HPDF_Page page = as_page(p);
    check(
        HPDF_Page_SetRGBStroke(page, channel(stroke, 16), channel(stroke, 8), channel(stroke, 0)));
    check(HPDF_Page_SetRGBFill(page, channel(fill, 16), channel(fill, 8), channel(fill, 0)));
    const int stroke_alpha = opaque - transparency(stroke);
    const int fill_alpha = opaque - transparency(fill);
    // A page starts fully opaque and each `Scope` restores what it changed, so solid colours need
    // no state.
    if (stroke_alpha == opaque && fill_alpha == opaque) return;
    // One graphics state for each pair of opacities, made once: the library lets a state be
    // changed only until its first use.
    auto& state = alpha_states_[{stroke_alpha, fill_alpha}];
    if (!state) {
        HPDF_ExtGState gs = HPDF_CreateExtGState(as_doc(doc_));
        if (!gs) raise();
        check(HPDF_ExtGState_SetAlphaStroke(gs, static_cast<HPDF_REAL>(stroke_alpha) / opaque));
        check(HPDF_ExtGState_SetAlphaFill(gs, static_cast<HPDF_REAL>(fill_alpha) / opaque));
        state = gs;
    }
    check(HPDF_Page_SetExtGState(page, static_cast<HPDF_ExtGState>(state)));
}

// Renders the whole document into memory and only then touches the file, so an error from the
// library leaves an existing file as it was.
void Document::save(const std::string& path) {
    HPDF_Doc doc = as_doc(doc_);
    check(HPDF_SaveToStream(doc));
    std::vector<std::uint8_t> bytes(HPDF_GetStreamSize(doc));
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    // Goes back to the stream's first byte before the read below.
    HPDF_ResetStream(doc);
    // Reaching the end of the stream while reading everything is expected, so that code is not a
    // failure. The call sets `size` to the number of bytes it really delivered, and only those are
    // saved.
    if (size && HPDF_ReadFromStream(doc, bytes.data(), &size) != HPDF_OK &&
        HPDF_GetError(doc) != HPDF_STREAM_EOF)
        raise();
    HPDF_ResetError(doc);
    const Saved saved = save_file(path.c_str(), {bytes.data(), size});
    if (!saved) throw Failure(saved.message());
}

void Document::set_font(const std::string& name) {
    // Throws for an unknown font before the name is stored, so the font chosen earlier stays in
    // use.
    font(name);
    font_name_ = name;
}

// Changes the current page only; pages added later get the document's own size again.
void Document::page_set_size(float width, float height) {
    HPDF_Page p = as_page(page());
    check(HPDF_Page_SetWidth(p, width));
    check(HPDF_Page_SetHeight(p, height));
}

// The new page becomes the library's current page, and takes the size given to `create`.
void Document::append_page() {
    HPDF_Page p = HPDF_AddPage(as_doc(doc_));
    if (!p) raise();
    check(HPDF_Page_SetWidth(p, width_));
    check(HPDF_Page_SetHeight(p, height_));
}

void Document::line(float x1, float y1, float x2, float y2, float width, Colour colour) {
    Scope s(*this);
    set_colours(s.page(), colour, colour);
    // Width and colours must be set before the path starts, since the library refuses them while a
    // path is open.
    check(HPDF_Page_SetLineWidth(s.page(), width));
    check(HPDF_Page_MoveTo(s.page(), x1, y1));
    check(HPDF_Page_LineTo(s.page(), x2, y2));
    check(HPDF_Page_Stroke(s.page()));
}

void Document::ellipse(float x, float y, float rx, float ry, float width, Colour colour,
                       Colour fill) {
    Scope s(*this);
    set_colours(s.page(), colour, fill);
    check(HPDF_Page_SetLineWidth(s.page(), width));
    check(HPDF_Page_Ellipse(s.page(), x, y, rx, ry));
    // An invisible fill is left out altogether, so only the outline is painted.
    check(invisible(fill) ? HPDF_Page_Stroke(s.page()) : HPDF_Page_FillStroke(s.page()));
}

void Document::rectangle(float x, float y, float w, float h, float border, Colour colour,
                         bool filled) {
    Scope s(*this);
    set_colours(s.page(), colour, colour);
    check(HPDF_Page_SetLineWidth(s.page(), border));
    check(HPDF_Page_Rectangle(s.page(), x, y, w, h));
    if (!filled) {
        check(HPDF_Page_Stroke(s.page()));
    } else {
        // A PDF line of width 0 is still drawn, as the thinnest line the device can show. A filled
        // shape without a border must therefore be filled only.
        check(border > 0 ? HPDF_Page_FillStroke(s.page()) : HPDF_Page_Fill(s.page()));
    }
}

void Document::text(const std::string& text, float size, float x, float y, Colour colour) {
    // Font and text are prepared before the `Scope` opens, so a failure in either writes nothing
    // to the page.
    Font f = font(font_name_);
    const std::string encoded = encode(font_name_, text);
    Scope s(*this);
    set_colours(s.page(), colour, colour);
    check(HPDF_Page_BeginText(s.page()));
    check(HPDF_Page_SetFontAndSize(s.page(), static_cast<HPDF_Font>(f), size));
    check(HPDF_Page_TextOut(s.page(), x, y, encoded.c_str()));
    check(HPDF_Page_EndText(s.page()));
}

// Needs no page, and loads the named font without making it the one that `text` uses.
float Document::text_width(const std::string& font_name, const std::string& text, float size) {
    return measured(font(font_name), encode(font_name, text), size);
}

// Breaks the text into lines, then draws them downwards from `y`; returns the number of lines
// times the font size. With room for five equal-width characters, "aa bb cccccccc" becomes "aa
// bb", "ccccc" and "ccc", which at size 10 is a height of 30.
float Document::text_wrap(const std::string& text, float size, float x, float y, Colour colour,
                          float wrap_width, Align align) {
    Font f = font(font_name_);
    const std::string encoded = encode(font_name_, text);

    // Greedy lines: whole words while they fit, a word longer than the width cut where it must.
    struct Line {
        std::string text;
        bool last_of_paragraph;
    };
    std::vector<Line> lines;
    std::size_t start = 0;
    // The comparison includes the end, so that an empty text gives one empty line and a text
    // ending in a line break gives an empty line after it: "a" followed by a break counts as two
    // lines.
    while (start <= encoded.size()) {
        std::size_t end = encoded.find('\n', start);
        if (end == std::string::npos) end = encoded.size();
        const std::string paragraph = encoded.substr(start, end - start);
        std::string current;
        std::size_t at = 0;
        // Whether this paragraph has already produced a line; the step after the loop needs it.
        bool any = false;
        while (at < paragraph.size()) {
            std::size_t word_end = paragraph.find(' ', at);
            if (word_end == std::string::npos) word_end = paragraph.size();
            std::string word = paragraph.substr(at, word_end - at);
            at = word_end + 1;
            // Nothing is put before the first word of a line, so leading spaces vanish, while
            // repeated spaces between words on one line are kept.
            const std::string joined = current.empty() ? word : current + ' ' + word;
            // A single character is accepted even when it is wider than the line, because it
            // cannot be cut further.
            if (measured(f, joined, size) <= wrap_width || (current.empty() && word.size() <= 1)) {
                current = joined;
                continue;
            }
            if (!current.empty()) {
                lines.push_back({current, false});
                current.clear();
                any = true;
            }
            // Cuts an overlong word from the front. Each piece has at least one character, so the
            // loop ends even for a width of zero, and what remains is never empty and starts the
            // next line.
            while (word.size() > 1 && measured(f, word, size) > wrap_width) {
                std::size_t fit = 1;
                while (fit < word.size() &&
                       measured(f, word.substr(0, fit + 1), size) <= wrap_width)
                    ++fit;
                lines.push_back({word.substr(0, fit), false});
                word.erase(0, fit);
                any = true;
            }
            current = word;
        }
        // An empty paragraph still takes one line. If lines were made but nothing is left over, as
        // when a line broke at a double space, the line made last is the paragraph's end.
        if (!current.empty() || !any)
            lines.push_back({current, true});
        else
            lines.back().last_of_paragraph = true;
        if (end == encoded.size()) break;
        start = end + 1;
    }

    const float height = static_cast<float>(lines.size()) * size;
    // Returns before the `Scope`, so measuring works without a page.
    if (align == Align::no_write) return height;
    Scope s(*this);
    set_colours(s.page(), colour, colour);
    check(HPDF_Page_BeginText(s.page()));
    check(HPDF_Page_SetFontAndSize(s.page(), static_cast<HPDF_Font>(f), size));
    float line_y = y;
    for (const Line& l : lines) {
        const float w = measured(f, l.text, size);
        float offset = 0, word_space = 0;
        const auto spaces = static_cast<float>(std::count(l.text.begin(), l.text.end(), ' '));
        switch (align) {
        case Align::right: offset = wrap_width - w; break;
        case Align::center: offset = (wrap_width - w) / 2; break;
        // The free width is shared among the spaces: a line of 170 in a width of 200 with three
        // spaces gets 10 more at each. The last line of a paragraph keeps its natural spacing
        // here, but is stretched too by `justify_all`. A line without spaces stays at the left,
        // which also avoids a division by zero.
        case Align::justify:
            if (!l.last_of_paragraph && spaces > 0) word_space = (wrap_width - w) / spaces;
            break;
        case Align::justify_all:
            if (spaces > 0) word_space = (wrap_width - w) / spaces;
            break;
        default: break;
        }
        // Set for each line, even to 0, because the spacing of the line before would otherwise
        // stay in force.
        check(HPDF_Page_SetWordSpace(s.page(), word_space));
        check(HPDF_Page_TextOut(s.page(), x + offset, line_y, l.text.c_str()));
        // The page's y axis points up, so the next line lies at a smaller y.
        line_y -= size;
    }
    check(HPDF_Page_EndText(s.page()));
    return height;
}

void Document::image_file(float x, float y, float w, float h, const std::string& path) {
    // Reports a missing page before the file is read. The kind of image is then judged by its
    // first bytes, not by the name's extension.
    page();
    const std::vector<std::uint8_t> bytes = read_whole(path);
    auto starts = [&](const char* magic) {
        const std::size_t n = std::strlen(magic);
        return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
    };
    if (starts("\x89PNG")) {
        rgb_image(x, y, w, h, decode_picture(bytes, "png"));
        return;
    } else if (starts("\xFF\xD8")) {
        jpeg_image(x, y, w, h, bytes);
        return;
    } else if (starts("BM")) {
        rgb_image(x, y, w, h, decode_picture(bytes, "bmp"));
        return;
    } else if (starts("P6") || starts("P3")) {
        rgb_image(x, y, w, h, decode_ppm(bytes));
        return;
    } else {
        throw Failure("not a PPM, JPEG, PNG or BMP image");
    }
}

// A JPEG file goes into the document as it is, for readers to decode as they decode any JPEG.
// The library reads no more of it than its header, so the file is first decoded whole, as a
// bitmap would load it: a file cut short or damaged is refused rather than shown on a page
// that claims a picture the file does not hold. A layout whose header the library cannot read
// (progressive arithmetic coding) goes in as the decoded pixels.
void Document::jpeg_image(float x, float y, float w, float h, std::span<const std::uint8_t> bytes) {
    const RgbImage decoded = decode_picture(bytes, "jpg");
    HPDF_Doc doc = as_doc(doc_);
    HPDF_Image image =
        HPDF_LoadJpegImageFromMem(doc, bytes.data(), static_cast<HPDF_UINT>(bytes.size()));
    // The library's reading of the header must agree with the decoded picture. If it does not, or
    // no image was made, the error is cleared and the decoded pixels are drawn instead.
    if (!image || HPDF_Image_GetWidth(image) != static_cast<HPDF_UINT>(decoded.width) ||
        HPDF_Image_GetHeight(image) != static_cast<HPDF_UINT>(decoded.height)) {
        HPDF_ResetError(doc);
        rgb_image(x, y, w, h, decoded);
        return;
    }
    Scope s(*this);
    check(HPDF_Page_DrawImage(s.page(), image, x, y, w, h));
}

void Document::rgb_image(float x, float y, float w, float h, const RgbImage& rgb) {
    page();
    if (rgb.width <= 0 || rgb.height <= 0) throw Failure("the image is empty");
    // Widened before multiplying: 50000 by 50000 pixels would overflow a 32-bit `int`.
    const std::size_t pixels = static_cast<std::size_t>(rgb.width) * rgb.height;
    // The library gets a bare pointer and works out the length from width and height, so a buffer
    // that is too short would be read past its end.
    if (rgb.rgb.size() != pixels * 3 || (!rgb.alpha.empty() && rgb.alpha.size() != pixels))
        throw Failure("the image's pixels do not match its size");
    HPDF_Image image =
        HPDF_LoadRawImageFromMem(as_doc(doc_), rgb.rgb.data(), static_cast<HPDF_UINT>(rgb.width),
                                 static_cast<HPDF_UINT>(rgb.height), HPDF_CS_DEVICE_RGB, 8);
    if (!image) raise();
    // Transparency goes in as a second, grey image of the same size, attached as a soft mask: 0
    // hides a pixel and 255 shows it fully.
    if (!rgb.alpha.empty()) {
        HPDF_Image mask = HPDF_LoadRawImageFromMem(
            as_doc(doc_), rgb.alpha.data(), static_cast<HPDF_UINT>(rgb.width),
            static_cast<HPDF_UINT>(rgb.height), HPDF_CS_DEVICE_GRAY, 8);
        if (!mask) raise();
        check(HPDF_Image_AddSMask(image, mask));
    }
    Scope s(*this);
    check(HPDF_Page_DrawImage(s.page(), image, x, y, w, h));
}

// Adds an outline entry that leads to the current page. Its id is its index in `bookmarks_`, so
// the first is 0; a parent must be such an id, or -1 for the top level.
int Document::bookmark(int parent, const std::string& name) {
    HPDF_Page p = as_page(page());
    HPDF_Outline parent_outline = nullptr;
    if (parent != -1) {
        if (parent < 0 || static_cast<std::size_t>(parent) >= bookmarks_.size())
            throw Failure("no bookmark with id " + std::to_string(parent));
        parent_outline = static_cast<HPDF_Outline>(bookmarks_[static_cast<std::size_t>(parent)]);
    }
    HPDF_Outline outline = HPDF_CreateOutline(as_doc(doc_), parent_outline, "", nullptr);
    if (!outline) raise();
    // The title in UTF-16, in which readers show a bookmark in any script; the library would
    // write it in one single-byte encoding.
    std::string title = to_utf16_text(name);
    HPDF_Binary utf16 = HPDF_Binary_New(outline->mmgr, reinterpret_cast<HPDF_BYTE*>(title.data()),
                                        static_cast<HPDF_UINT>(title.size()));
    if (!utf16) raise();
    // Takes the place of the empty title given at creation; the dictionary then owns the string.
    check(HPDF_Dict_Add(outline, "Title", utf16));
    HPDF_Destination destination = HPDF_Page_CreateDestination(p);
    if (!destination) raise();
    check(HPDF_Outline_SetDestination(outline, destination));
    // Stored only once the title and destination are in place, so a failed call hands out no id.
    bookmarks_.push_back(outline);
    return static_cast<int>(bookmarks_.size() - 1);
}

void Document::cubic(float x1, float y1, float x2, float y2, float xq1, float yq1, float xq2,
                     float yq2, float width, Colour colour) {
    Scope s(*this);
    set_colours(s.page(), colour, colour);
    check(HPDF_Page_SetLineWidth(s.page(), width));
    check(HPDF_Page_MoveTo(s.page(), x1, y1));
    // The parameters name both ends first, but the library wants the two control points and then
    // the end.
    check(HPDF_Page_CurveTo(s.page(), xq1, yq1, xq2, yq2, x2, y2));
    check(HPDF_Page_Stroke(s.page()));
}

// For ends (0, 0) and (30, 0) with the control point (15, 30), the cubic control points come out
// as (10, 20) and (20, 20).
void Document::quadratic(float x1, float y1, float x2, float y2, float xq1, float yq1, float width,
                         Colour colour) {
    // The cubic curve with the same shape: its control points two thirds of the way from
    // each end to the quadratic one.
    cubic(x1, y1, x2, y2, x1 + two_thirds * (xq1 - x1), y1 + two_thirds * (yq1 - y1),
          x2 + two_thirds * (xq1 - x2), y2 + two_thirds * (yq1 - y2), width, colour);
}

void Document::barcode(Barcode code, float x, float y, float w, float h, const std::string& text,
                       Colour colour) {
    page();
    if (code != Barcode::code128a && code != Barcode::code39)
        throw Failure("unknown barcode type " + std::to_string(static_cast<int>(code)));
    struct SymbolDeleter {
        void operator()(zint_symbol* s) const noexcept { ZBarcode_Delete(s); }
    };
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) throw Failure("out of memory");
    symbol->symbology = code == Barcode::code39 ? BARCODE_CODE39 : BARCODE_CODE128;
    // Leaves out the readable text under the bars; only the rectangles are drawn below.
    symbol->show_hrt = 0;
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
        static_cast<int>(text.size()), 0);
    // Lower non-zero codes are warnings, with which the symbol is still usable.
    if (status >= ZINT_ERROR) throw Failure(symbol->errtxt);
    const zint_vector* v = symbol->vector;
    if (!v || v->width <= 0 || v->height <= 0) throw Failure("the barcode is empty");
    Scope s(*this);
    set_colours(s.page(), colour, colour);
    // Width and height are scaled separately, so the symbol fills the given box whatever its own
    // proportions. With a symbol 200 wide and `w` at 100, `sx` is 0.5, and a bar at 20 of width 4
    // is drawn at `x` + 10 with width 2.
    const float sx = w / v->width, sy = h / v->height;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        // The symbol's rows run down from its top; the page's up from its bottom.
        check(HPDF_Page_Rectangle(s.page(), x + r->x * sx, y + h - (r->y + r->height) * sy,
                                  r->width * sx, r->height * sy));
    }
    // The rectangles form one path, painted in one step.
    check(HPDF_Page_Fill(s.page()));
}

void Document::polygon(std::span<const Point> points, float border, Colour colour, bool filled) {
    Scope s(*this);
    // Tested after the `Scope` opens, so a missing page is reported even for an empty list;
    // `points[0]` below needs at least one point.
    if (points.empty()) return; // nothing to draw
    set_colours(s.page(), colour, colour);
    check(HPDF_Page_SetLineWidth(s.page(), border));
    check(HPDF_Page_MoveTo(s.page(), points[0].x, points[0].y));
    for (const Point& p : points.subspan(1))
        check(HPDF_Page_LineTo(s.page(), p.x, p.y));
    // Adds the edge from the last point back to the first, so the caller need not repeat the first
    // point.
    check(HPDF_Page_ClosePath(s.page()));
    if (!filled) {
        check(HPDF_Page_Stroke(s.page()));
    } else {
        check(border > 0 ? HPDF_Page_FillStroke(s.page()) : HPDF_Page_Fill(s.page()));
    }
}

void Document::custom_path(std::span<const PathOp> ops, float width, Colour stroke, Colour fill) {
    // All letters are checked before anything is written to the page. The zero character needs its
    // own test because `strchr` also finds the string's terminator.
    for (const PathOp& op : ops)
        if (!std::strchr("mlcvyh", op.op) || op.op == '\0')
            throw Failure(std::string("unknown path operation '") + op.op + "'");
    Scope s(*this);
    set_colours(s.page(), stroke, fill);
    check(HPDF_Page_SetLineWidth(s.page(), width));
    for (const PathOp& op : ops) {
        // The letters are PDF's own path operators. `v` uses the current point as its first
        // control point and `y` uses the end point as its second, so both take only two points. A
        // path has to start with `m`, as the library refuses to draw on from nowhere.
        switch (op.op) {
        case 'm': check(HPDF_Page_MoveTo(s.page(), op.x1, op.y1)); break;
        case 'l': check(HPDF_Page_LineTo(s.page(), op.x1, op.y1)); break;
        case 'c':
            check(HPDF_Page_CurveTo(s.page(), op.x1, op.y1, op.x2, op.y2, op.x3, op.y3));
            break;
        case 'v': check(HPDF_Page_CurveTo2(s.page(), op.x1, op.y1, op.x2, op.y2)); break;
        case 'y': check(HPDF_Page_CurveTo3(s.page(), op.x1, op.y1, op.x2, op.y2)); break;
        default: check(HPDF_Page_ClosePath(s.page())); break;
        }
    }
    // Without operations no path is open, and the library would refuse to paint one.
    if (ops.empty()) return;
    check(invisible(fill) ? HPDF_Page_Stroke(s.page()) : HPDF_Page_FillStroke(s.page()));
}

} // namespace kaxo::pdf
