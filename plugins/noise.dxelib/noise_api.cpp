// The script functions `Noise`, `PNoise` and `SNoise`.
#include "noise.h"

#include "core/log.h"
#include "script/define.h"

#include <cmath>
#include <limits>

namespace kaxo {

namespace {

using namespace noise;

float coordinate(script::Call& call, int i) {
    return static_cast<float>(call.number(i));
}

// Truncated toward zero; values outside 32 bits are held at its limits and NaN gives 0.
std::int32_t period(script::Call& call, int i) {
    const double p = std::trunc(call.number(i));
    if (std::isnan(p)) return 0;
    if (p <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (p >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(p);
}

// How many leading arguments are all primitive numbers, up to `limit`.
int leading_numbers(const script::Call& call, int limit) {
    int n = 0;
    while (n < limit && call.is_number(n + 1))
        ++n;
    return n;
}

// `Noise` and `SNoise` pick their dimension from the leading numbers; the one-coordinate form
// converts whatever is given.
template <float (*f1)(float), float (*f2)(float, float), float (*f3)(float, float, float),
          float (*f4)(float, float, float, float)>
void coordinates_only(script::Call& call) {
    float n;
    switch (leading_numbers(call, 4)) {
    case 4:
        n = f4(coordinate(call, 1), coordinate(call, 2), coordinate(call, 3), coordinate(call, 4));
        break;
    case 3: n = f3(coordinate(call, 1), coordinate(call, 2), coordinate(call, 3)); break;
    case 2: n = f2(coordinate(call, 1), coordinate(call, 2)); break;
    default: n = f1(coordinate(call, 1)); break;
    }
    call.result(static_cast<double>(noise_to_unit(n)));
}

void pnoise(script::Call& call) {
    float n;
    const int numbers = leading_numbers(call, 8);
    if (numbers == 8) {
        n = noise_perlin_periodic4(coordinate(call, 1), coordinate(call, 2), coordinate(call, 3),
                                   coordinate(call, 4), period(call, 5), period(call, 6),
                                   period(call, 7), period(call, 8));
    } else if (numbers >= 6) {
        n = noise_perlin_periodic3(coordinate(call, 1), coordinate(call, 2), coordinate(call, 3),
                                   period(call, 4), period(call, 5), period(call, 6));
    } else if (numbers >= 4) {
        n = noise_perlin_periodic2(coordinate(call, 1), coordinate(call, 2), period(call, 3),
                                   period(call, 4));
    } else {
        n = noise_perlin_periodic1(coordinate(call, 1), period(call, 2));
    }
    call.result(static_cast<double>(noise_to_unit(n)));
}

constexpr int noise_length = 4;

constexpr script::Function functions[] = {
    {"Noise", noise_length,
     script::native<coordinates_only<noise_perlin1, noise_perlin2, noise_perlin3, noise_perlin4>>},
    {"PNoise", noise_length, script::native<pnoise>},
    {"SNoise", noise_length,
     script::native<
         coordinates_only<noise_simplex1, noise_simplex2, noise_simplex3, noise_simplex4>>},
};

} // namespace

void init_noise(js_State* J) {
    message(">>> %s\n", "init_noise");
    script::define_functions(J, functions);
}

} // namespace kaxo
