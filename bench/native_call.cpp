// How much the guarded entry point costs: a native function taking three numbers, called from a
// script loop, against a bare interpreter function that does the same. Prints the ratio.
#include "script/define.h"
#include "script/interpreter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

void bare_sum(js_State* J) {
    js_pushnumber(J, js_tonumber(J, 1) + js_tonumber(J, 2) + js_tonumber(J, 3));
}

void sum(script::Call& call) {
    call.result(call.number(1) + call.number(2) + call.number(3));
}

constexpr script::Function functions[] = {
    {"Sum", 3, script::native<sum>},
};

double seconds_for(js_State* J, const char* loop) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        js_dostring(J, loop);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main() {
    script::State state = script::create_state({});
    js_State* J = state.get();
    js_newcfunction(J, bare_sum, "BareSum", 3);
    js_setglobal(J, "BareSum");
    script::define_functions(J, functions);

    const double bare =
        seconds_for(J, "for (var i = 0, s = 0; i < 2000000; i++) s += BareSum(i, 2, 3);");
    const double guarded =
        seconds_for(J, "for (var i = 0, s = 0; i < 2000000; i++) s += Sum(i, 2, 3);");
    std::printf("native call with three numbers: %.3f times a bare interpreter function "
                "(%.1f ns against %.1f ns per call)\n",
                guarded / bare, guarded / 2e6 * 1e9, bare / 2e6 * 1e9);
    std::printf("RATIO native_call %.3f\n", guarded / bare);
}
