// The one entry point of every native function. It runs the binding under a C++ try, lets every
// destructor run, and only then pushes the result or throws the error into the script, so that
// no interpreter jump ever crosses a C++ frame. `std::bad_alloc` becomes "Out of memory".
#pragma once

#include "script/call.h"

namespace script {

using Binding = void (*)(Call&);

namespace detail {
Result run(js_State* J, Binding binding) noexcept;
} // namespace detail

template <Binding F> void native(js_State* J) {
    const Result r = detail::run(J, F);
    switch (r.outcome) {
    case Outcome::undefined: js_pushundefined(J); break;
    case Outcome::number: js_pushnumber(J, r.number); break;
    case Outcome::boolean: js_pushboolean(J, r.number != 0); break;
    case Outcome::null: js_pushnull(J); break;
    case Outcome::pushed: break;
    case Outcome::failed: js_throw(J);
    }
}

} // namespace script
