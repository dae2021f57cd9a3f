// noise.dxe: the noise functions as a plug-in module of the DOS program. The mathematics is the
// Linux module's own; this binding reaches the interpreter, the runtime library and the log only
// through the names that the program exports, because a module has no libraries of its own.
#include "core/kaxo.h"
#include "noise_forms.h"

#include <mujs.h>

#include <cstdio>

namespace {

using namespace kaxo::noise;

constexpr int noise_length = 4;

// The arguments of a call as the argument forms read them.
struct Args {
    js_State* J;
    bool is_number(int i) const { return js_isnumber(J, i); }
    double number(int i) const { return js_tonumber(J, i); }
};

template <double (*form)(const Args&)> void binding(js_State* J) {
    js_pushnumber(J, form(Args{J}));
}

void define(js_State* J, js_CFunction function, const char* name) {
    js_newcfunction(J, function, name, noise_length);
    js_setglobal(J, name);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void init_noise(js_State* J) {
    if (Kaxo.logfile) {
        std::fprintf(Kaxo.logfile, ">>> %s\n", "init_noise");
        std::fflush(Kaxo.logfile);
    }
    define(
        J,
        binding<coordinates_only<noise_perlin1, noise_perlin2, noise_perlin3, noise_perlin4, Args>>,
        "Noise");
    define(J, binding<periodic<Args>>, "PNoise");
    define(
        J,
        binding<
            coordinates_only<noise_simplex1, noise_simplex2, noise_simplex3, noise_simplex4, Args>>,
        "SNoise");
}
