/*
 * Runs a binding and turns whatever it throws into an error value on the interpreter's stack plus
 * a failed outcome, which `native` throws after this frame has ended.
 */
#include "script/native.h"

#include <new>

namespace script::detail {

Result run(js_State* J, Binding binding) noexcept {
    try {
        Call call(J);
        binding(call);
        return call.outcome();
    } catch (const Raised&) {
        push_raised(J);
    } catch (const Error& e) {
        push_error(J, e.what());
    } catch (const std::bad_alloc&) {
        push_error(J, "Out of memory");
    } catch (const std::exception& e) {
        push_error(J, e.what());
    } catch (...) {
        push_error(J, "Unknown native error");
    }
    return {Outcome::failed, 0};
}

} // namespace script::detail
