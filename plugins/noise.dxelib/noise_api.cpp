// The script functions `Noise`, `PNoise` and `SNoise`.
#include "noise_forms.h"

#include "core/log.h"
#include "script/define.h"

namespace kaxo {

namespace {

using namespace noise;

// The arguments of a call as the argument forms read them.
struct Args {
    script::Call& call;
    bool is_number(int i) const { return call.is_number(i); }
    double number(int i) const { return call.number(i); }
};

template <double (*form)(const Args&)> void binding(script::Call& call) {
    call.result(form(Args{call}));
}

constexpr int noise_length = 4;

constexpr script::Function functions[] = {
    {"Noise", noise_length,
     script::native<binding<
         coordinates_only<noise_perlin1, noise_perlin2, noise_perlin3, noise_perlin4, Args>>>},
    {"PNoise", noise_length, script::native<binding<periodic<Args>>>},
    {"SNoise", noise_length,
     script::native<binding<
         coordinates_only<noise_simplex1, noise_simplex2, noise_simplex3, noise_simplex4, Args>>>},
};

} // namespace

void init_noise(js_State* J) {
    message(">>> %s\n", "init_noise");
    script::define_functions(J, functions);
}

} // namespace kaxo
