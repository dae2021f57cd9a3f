// noise.dxe: the noise functions as a plug-in module of the DOS program. The mathematics is the
// Linux module's own; this binding reaches the interpreter, the runtime library and the log only
// through the names that the program exports, because a module has no libraries of its own.
#include "core/kaxo.h"
#include "noise.h"

#include <mujs.h>

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

using namespace kaxo::noise;

constexpr int noise_length = 4;

float coordinate(js_State* J, int i) {
    return static_cast<float>(js_tonumber(J, i));
}

// Truncated toward zero; values outside 32 bits are held at its limits and NaN gives 0.
std::int32_t period(js_State* J, int i) {
    const double value = js_tonumber(J, i);
    if (value != value) return 0;
    const double p = value < 0 ? -std::floor(-value) : std::floor(value);
    if (p <= INT32_MIN) return INT32_MIN;
    if (p >= INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(p);
}

// How many leading arguments are all primitive numbers, up to `limit`.
int leading_numbers(js_State* J, int limit) {
    int n = 0;
    while (n < limit && js_isnumber(J, n + 1))
        ++n;
    return n;
}

void push_unit(js_State* J, float n) {
    js_pushnumber(J, static_cast<double>(noise_to_unit(n)));
}

// `Noise` and `SNoise` pick their dimension from the leading numbers; the one-coordinate form
// converts whatever is given.
template <float (*f1)(float), float (*f2)(float, float), float (*f3)(float, float, float),
          float (*f4)(float, float, float, float)>
void coordinates_only(js_State* J) {
    switch (leading_numbers(J, 4)) {
    case 4:
        return push_unit(
            J, f4(coordinate(J, 1), coordinate(J, 2), coordinate(J, 3), coordinate(J, 4)));
    case 3: return push_unit(J, f3(coordinate(J, 1), coordinate(J, 2), coordinate(J, 3)));
    case 2: return push_unit(J, f2(coordinate(J, 1), coordinate(J, 2)));
    default: return push_unit(J, f1(coordinate(J, 1)));
    }
}

void pnoise(js_State* J) {
    const int numbers = leading_numbers(J, 8);
    if (numbers == 8) {
        return push_unit(J, noise_perlin_periodic4(coordinate(J, 1), coordinate(J, 2),
                                                   coordinate(J, 3), coordinate(J, 4), period(J, 5),
                                                   period(J, 6), period(J, 7), period(J, 8)));
    }
    if (numbers >= 6) {
        return push_unit(J, noise_perlin_periodic3(coordinate(J, 1), coordinate(J, 2),
                                                   coordinate(J, 3), period(J, 4), period(J, 5),
                                                   period(J, 6)));
    }
    if (numbers >= 4) {
        return push_unit(J, noise_perlin_periodic2(coordinate(J, 1), coordinate(J, 2), period(J, 3),
                                                   period(J, 4)));
    }
    push_unit(J, noise_perlin_periodic1(coordinate(J, 1), period(J, 2)));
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
    define(J, coordinates_only<noise_perlin1, noise_perlin2, noise_perlin3, noise_perlin4>,
           "Noise");
    define(J, pnoise, "PNoise");
    define(J, coordinates_only<noise_simplex1, noise_simplex2, noise_simplex3, noise_simplex4>,
           "SNoise");
}
