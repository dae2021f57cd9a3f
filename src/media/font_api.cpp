// The script class `Font` over the media library's fonts: the built-in 8x8 font, font files
// and GRX fonts in ZIP entries; and `SetMissingCharacter`.
#include "core/zip_names.h"
#include "media/bitmap.h"
#include "media/font_load.h"
#include "media/image_load.h"
#include "media/media.h"
#include "media/transparency.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace kaxo::media {

namespace {

constexpr const char* font_tag = "Font";
constexpr const char* builtin_name = "<<INTERNAL>>";
// The media library keeps its replacement character across runs; each run starts with this.
constexpr char default_missing_character = '^';

// The built-in font belongs to the library and may be shared by several script objects, so only
// loaded fonts are destroyed.
void finalize_font(js_State*, void* data) {
    auto* f = static_cast<FONT*>(data);
    if (f != font) destroy_font(f);
}

FONT* this_font(script::Call& call) {
    return static_cast<FONT*>(call.userdata(0, font_tag));
}

// Leaves one array of [first, last] character pairs on the script stack. Each set_index takes the
// value on top and stores it in the array below, so the outer array is on top again after every
// round.
void push_ranges(js_State* J, FONT* f) {
    script::push_new_array(J);
    const int count = get_font_ranges(f);
    for (int i = 0; i < count; ++i) {
        script::push_new_array(J);
        script::push(J, static_cast<double>(get_font_range_begin(f, i)));
        script::set_index(J, -2, 0);
        script::push(J, static_cast<double>(get_font_range_end(f, i)));
        script::set_index(J, -2, 1);
        script::set_index(J, -2, i);
    }
}

void construct(script::Call& call) {
    js_State* J = call.state();
    // Lets the finalizers of dropped Font objects run, so that their fonts are freed before
    // another is loaded.
    script::collect_garbage(J);
    FONT* f = font;
    std::string name = builtin_name;
    if (!call.is_undefined(1)) {
        name = call.string(1);
        // An equals sign marks a ZIP entry, which is read as a GRX font; other names go to
        // load_font_file.
        if (name.find('=') != std::string::npos) {
            PACKFILE* stream = open_zipfile1(name.c_str());
            if (!stream) script::fail("Can't load font '%s'", name.c_str());
            f = font_load_grx_pf(stream);
        } else {
            f = load_font_file(name.c_str());
        }
        if (!f) script::fail("Can't load font '%s'", name.c_str());
    }
    // Holds the loaded font until the script object has taken it over: if push_userdata throws,
    // the destructor frees it. The pointer is cleared afterwards because finalize_font then
    // destroys the font, and it must not happen twice.
    struct Owner {
        FONT* f;
        ~Owner() {
            if (f && f != font) destroy_font(f);
        }
    } owner{f};
    script::push_userdata(J, font_tag, f, finalize_font, script::Prototype::constructor);
    owner.f = nullptr;
    script::push(J, std::string_view(name));
    script::define_property(J, -2, "filename", script::descriptive_attributes);
    script::push(J, static_cast<double>(text_height(f)));
    script::define_property(J, -2, "height", script::descriptive_attributes);
    push_ranges(J, f);
    script::define_property(J, -2, "ranges", script::descriptive_attributes);
    call.result_pushed();
}

enum class Align { left, right, centre };

// `x` is the left edge, right edge or middle of the text. For a text 40 pixels wide and x = 100,
// drawing starts at 100, 60 or 80.
template <Align align> void draw_string(script::Call& call) {
    int x = call.int16(1);
    const int y = call.int16(2);
    const std::string text = call.string(3);
    const std::int32_t fg = call.int32(4), bg = call.int32(5);
    FONT* f = this_font(call);
    if (align == Align::right) x -= text_length(f, text.c_str());
    if (align == Align::centre) x -= text_length(f, text.c_str()) / 2;
    draw_text(target(), f, text.c_str(), x, y, fg, bg);
}

void string_width(script::Call& call) {
    const std::string text = call.string(1);
    call.result(text_length(this_font(call), text.c_str()));
}

// The text is converted as in StringWidth but has no part in the result, which is the font's own
// height.
void string_height(script::Call& call) {
    (void)call.string(1);
    call.result(text_height(this_font(call)));
}

void set_missing_character(script::Call& call) {
    const std::string text = call.string(1);
    // Only the first byte counts; an empty text or a leading zero byte keeps the current
    // character.
    if (!text.empty() && text[0] != 0) allegro_404_char = static_cast<signed char>(text[0]);
}

constexpr script::Function methods[] = {
    {"DrawStringLeft", 5, script::native<draw_string<Align::left>>},
    {"DrawStringRight", 5, script::native<draw_string<Align::right>>},
    {"DrawStringCenter", 5, script::native<draw_string<Align::centre>>},
    {"StringWidth", 1, script::native<string_width>},
    {"StringHeight", 1, script::native<string_height>},
};

constexpr script::Function functions[] = {
    {"SetMissingCharacter", 1, script::native<set_missing_character>},
};

} // namespace

void init_font(js_State* J) {
    allegro_404_char = default_missing_character;
    script::define_class(J, {"Font", "Font", 1, script::native<construct>, methods});
    // A plain function and not a method, since the library has one replacement character for all
    // fonts.
    script::define_functions(J, functions);
}

} // namespace kaxo::media
