/*
 * Builds one script object from a table made at compile time: the included list expands through a
 * macro into name and value pairs, which a loop then sets as properties.
 */
#include "gl_constants.h"

#include "gl_window.h"
#include "script/guard.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <iterator>

namespace kaxo::gl {

namespace {

struct Enumerant {
    const char* name;
    std::uint32_t value;
};

// Every value comes from the system's headers; a name that they lack fails the build.
#define KAXO_GL_ENUMERANT(name) {#name, GL_##name},
constexpr Enumerant enumerants[] = {
#include "gl_enumerants.inc"
};
#undef KAXO_GL_ENUMERANT

// Adding or removing a name in the included list needs the same change here, or the build stops.
constexpr std::size_t enumerant_count = 1511;
static_assert(std::size(enumerants) == enumerant_count);

} // namespace

void define_constants(js_State* J) {
    script::guard(J, [&] {
        js_newobject(J);
        js_pushnumber(J, window_width);
        js_setproperty(J, -2, "WIDTH");
        js_pushnumber(J, window_height);
        js_setproperty(J, -2, "HEIGHT");
        for (const Enumerant& e : enumerants) {
            js_pushnumber(J, e.value);
            js_setproperty(J, -2, e.name);
        }
        js_setglobal(J, "GL");
    });
}

} // namespace kaxo::gl
