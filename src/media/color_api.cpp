// The colour functions: `Color` packs components at the 32-bit colour shifts, the others take
// them apart in the colour depth of the screen, as the media library does.
#include "media/media.h"
#include "script/define.h"

#include <allegro.h>

namespace kaxo::media {

namespace {

constexpr int opaque_alpha = 255;
constexpr int palette_depth = 8;
constexpr std::int32_t palette_last = 255;

std::uint32_t at_shift(std::int16_t component, int shift) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(component)) << shift;
}

void color(script::Call& call) {
    std::int16_t r, g, b, a = opaque_alpha;
    if (!call.is_undefined(1) && !call.is_undefined(2) && !call.is_undefined(3)) {
        r = call.int16(1);
        g = call.int16(2);
        b = call.int16(3);
        if (!call.is_undefined(4)) a = call.int16(4);
    } else if (call.is_undefined(1)) {
        script::fail("Color needs one or three number arguments");
    } else {
        r = g = b = call.int16(1);
    }
    call.result(at_shift(r, _rgb_r_shift_32) | at_shift(g, _rgb_g_shift_32) |
                at_shift(b, _rgb_b_shift_32) | at_shift(a, _rgb_a_shift_32));
}

template <int (*component)(int)> void get_component(script::Call& call) {
    std::int32_t colour = call.int32(1);
    // At 8 bits a colour is a palette index, and the library does not check its range.
    if (get_color_depth() == palette_depth) colour &= palette_last;
    call.result(component(colour));
}

constexpr script::Function functions[] = {
    {"Color", 4, script::native<color>},
    {"GetRed", 1, script::native<get_component<getr>>},
    {"GetGreen", 1, script::native<get_component<getg>>},
    {"GetBlue", 1, script::native<get_component<getb>>},
    {"GetAlpha", 1, script::native<get_component<geta>>},
};

} // namespace

void init_color(js_State* J) {
    script::define_functions(J, functions);
}

} // namespace kaxo::media
