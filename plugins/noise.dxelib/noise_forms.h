// The argument forms of `Noise`, `PNoise` and `SNoise`, shared by the Linux binding and the DOS
// program's plug-in module: each reads its arguments through `Args`, which has
// `bool is_number(int i)` (a primitive number, running no script code) and `double number(int i)`
// (the interpreter's conversion). Arguments are converted left to right, as the script wrote
// them, since a conversion may run the script's own `valueOf`. Plain code without a runtime
// library, so that the module, which has none, can use it.
#pragma once

#include "noise.h"

#include <cstdint>

namespace kaxo::noise {

// Truncated toward zero, so that a negative period acts as its absolute value; values outside
// 32 bits are held at its limits and NaN gives 0.
inline std::int32_t period_of(double value) {
    if (value != value) return 0;
    if (value <= INT32_MIN) return INT32_MIN;
    if (value >= INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

// How many leading arguments are all primitive numbers, up to `limit`.
template <class Args> int leading_numbers(const Args& args, int limit) {
    int n = 0;
    while (n < limit && args.is_number(n + 1))
        ++n;
    return n;
}

// `Noise` and `SNoise` pick their dimension from the leading numbers; the one-coordinate form
// converts whatever is given. The result is mapped into 0 to 1.
template <float (*f1)(float), float (*f2)(float, float), float (*f3)(float, float, float),
          float (*f4)(float, float, float, float), class Args>
double coordinates_only(const Args& args) {
    const int dimensions = leading_numbers(args, 4);
    float c[4] = {};
    for (int i = 0; i < (dimensions > 0 ? dimensions : 1); ++i)
        c[i] = static_cast<float>(args.number(i + 1));
    float n;
    switch (dimensions) {
    case 4: n = f4(c[0], c[1], c[2], c[3]); break;
    case 3: n = f3(c[0], c[1], c[2]); break;
    case 2: n = f2(c[0], c[1]); break;
    default: n = f1(c[0]); break;
    }
    return noise_to_unit(n);
}

// `PNoise`: the coordinates, then one period for each of them.
template <class Args> double periodic(const Args& args) {
    const int numbers = leading_numbers(args, 8);
    const int dimensions = numbers == 8 ? 4 : numbers >= 6 ? 3 : numbers >= 4 ? 2 : 1;
    float c[4] = {};
    std::int32_t p[4] = {};
    for (int i = 0; i < dimensions; ++i)
        c[i] = static_cast<float>(args.number(i + 1));
    for (int i = 0; i < dimensions; ++i)
        p[i] = period_of(args.number(dimensions + i + 1));
    float n;
    switch (dimensions) {
    case 4: n = noise_perlin_periodic4(c[0], c[1], c[2], c[3], p[0], p[1], p[2], p[3]); break;
    case 3: n = noise_perlin_periodic3(c[0], c[1], c[2], p[0], p[1], p[2]); break;
    case 2: n = noise_perlin_periodic2(c[0], c[1], p[0], p[1]); break;
    default: n = noise_perlin_periodic1(c[0], p[0]); break;
    }
    return noise_to_unit(n);
}

} // namespace kaxo::noise
