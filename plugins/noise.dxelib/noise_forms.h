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

// A coordinate in single precision.
template <class Args> float coordinate(const Args& args, int i) {
    return static_cast<float>(args.number(i));
}

// `Noise` and `SNoise` pick their dimension from the leading numbers; the one-coordinate form
// converts whatever is given. The result is mapped into 0 to 1. Each declaration converts its
// arguments in the order that it names them.
template <float (*f1)(float), float (*f2)(float, float), float (*f3)(float, float, float),
          float (*f4)(float, float, float, float), class Args>
double coordinates_only(const Args& args) {
    switch (leading_numbers(args, 4)) {
    case 4: {
        const float x = coordinate(args, 1), y = coordinate(args, 2), z = coordinate(args, 3),
                    w = coordinate(args, 4);
        return noise_to_unit(f4(x, y, z, w));
    }
    case 3: {
        const float x = coordinate(args, 1), y = coordinate(args, 2), z = coordinate(args, 3);
        return noise_to_unit(f3(x, y, z));
    }
    case 2: {
        const float x = coordinate(args, 1), y = coordinate(args, 2);
        return noise_to_unit(f2(x, y));
    }
    default: return noise_to_unit(f1(coordinate(args, 1)));
    }
}

// `PNoise`: the coordinates, then one period for each of them.
template <class Args> double periodic(const Args& args) {
    const auto period = [&](int i) { return period_of(args.number(i)); };
    const int numbers = leading_numbers(args, 8);
    if (numbers == 8) {
        const float x = coordinate(args, 1), y = coordinate(args, 2), z = coordinate(args, 3),
                    w = coordinate(args, 4);
        const std::int32_t px = period(5), py = period(6), pz = period(7), pw = period(8);
        return noise_to_unit(noise_perlin_periodic4(x, y, z, w, px, py, pz, pw));
    }
    if (numbers >= 6) {
        const float x = coordinate(args, 1), y = coordinate(args, 2), z = coordinate(args, 3);
        const std::int32_t px = period(4), py = period(5), pz = period(6);
        return noise_to_unit(noise_perlin_periodic3(x, y, z, px, py, pz));
    }
    if (numbers >= 4) {
        const float x = coordinate(args, 1), y = coordinate(args, 2);
        const std::int32_t px = period(3), py = period(4);
        return noise_to_unit(noise_perlin_periodic2(x, y, px, py));
    }
    const float x = coordinate(args, 1);
    return noise_to_unit(noise_perlin_periodic1(x, period(2)));
}

} // namespace kaxo::noise
