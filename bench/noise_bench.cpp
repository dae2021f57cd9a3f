// The cost of a three-dimensional `Noise` call against a native call that does nothing with its
// three numbers, both made from a script loop in one run; the loop itself is measured too and
// taken off both.
#include "noise.dxelib/noise_api.h"
#include "script/define.h"
#include "script/interpreter.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

void empty3(script::Call& call) {
    (void)call.number(1);
    (void)call.number(2);
    (void)call.number(3);
}

constexpr script::Function functions[] = {{"Empty", 3, script::native<empty3>}};

constexpr int calls = 3'000'000;
constexpr int repeats = 5;

double best_ms(js_State* J, const std::string& body) {
    const std::string code =
        "for (var i = 0; i < " + std::to_string(calls) + "; i++) { " + body + " }";
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (js_dostring(J, code.c_str()) != 0) std::fprintf(stderr, "script failed\n");
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main() {
    script::State state = script::create_state({});
    js_State* J = state.get();
    kaxo::init_noise(J);
    script::define_functions(J, functions);
    const double loop = best_ms(J, "var x = i * 0.001;");
    const double empty = best_ms(J, "Empty(i * 0.001, 0.5, 0.25);");
    const double noise = best_ms(J, "Noise(i * 0.001, 0.5, 0.25);");
    std::printf(
        "noise: loop %.1f ms, empty native call %.1f ms, Noise(x, y, z) %.1f ms for %d calls\n",
        loop, empty, noise, calls);
    std::printf("noise: ratio %.2f with the loop, %.2f without it (target <= 1.5)\n", noise / empty,
                (noise - loop) / (empty - loop));
    std::printf("RATIO noise %.3f\n", (noise - loop) / (empty - loop));
}
