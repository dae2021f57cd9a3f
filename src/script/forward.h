// The one forwarding template for bindings that only convert and call, such as the GL and the
// Glide functions: script argument n becomes parameter n of a C function, each converted by the
// kind that its table row names, and the result goes back to the script.
//
// A binding supplies `Conversions` with
//   template <auto Kind> static auto convert(const Call&, int index);
//   template <class T> static void give(Call&, T result);
#pragma once

#include "script/call.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace script {

template <class F> struct Signature;
template <class R, class... P> struct Signature<R (*)(P...)> {
    using result = R;
    using parameters = std::tuple<P...>;
};

// The first parameters of F, one for each kind; braced initialisation keeps the script's
// argument order, because a conversion may run script code.
template <class Conversions, auto F, auto... Kinds> auto forwarded_arguments(const Call& call) {
    using Parameters = typename Signature<decltype(F)>::parameters;
    static_assert(std::tuple_size_v<Parameters> >= sizeof...(Kinds));
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::tuple<std::tuple_element_t<I, Parameters>...>{
            static_cast<std::tuple_element_t<I, Parameters>>(
                Conversions::template convert<Kinds>(call, static_cast<int>(I) + 1))...};
    }
    (std::make_index_sequence<sizeof...(Kinds)>{});
}

template <class Conversions, auto F, auto... Kinds> void forward(Call& call) {
    static_assert(std::tuple_size_v<typename Signature<decltype(F)>::parameters> ==
                  sizeof...(Kinds));
    const auto args = forwarded_arguments<Conversions, F, Kinds...>(call);
    if constexpr (std::is_void_v<typename Signature<decltype(F)>::result>) {
        std::apply(F, args);
    } else {
        Conversions::give(call, std::apply(F, args));
    }
}

} // namespace script
