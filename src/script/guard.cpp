/*
 * Carries errors between the interpreter and C++. A jump caught by guard ends in raise_pending,
 * which parks the value in one registry slot, and push_raised brings it back; a later error
 * overwrites an earlier one.
 */
#include "script/guard.h"

#include <cstdarg>
#include <cstdio>

namespace script {

std::string vformat(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // Measuring uses up an argument list, hence the copy; args is kept for the real write.
    const int size = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    return text;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    return text;
}

void fail(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    throw Error(std::move(text));
}

namespace detail {
void raise_pending(js_State* J) {
    // The slot exists from the interpreter's creation on, so this assignment does not allocate.
    if (!protect(J, [&] { js_setregistry(J, raised_slot); })) js_setregistry(J, raised_slot);
    throw Raised();
}
} // namespace detail

void push_error(js_State* J, const char* message) noexcept {
    protect(J, [&] { js_newerror(J, message); });
}

void push_raised(js_State* J) noexcept {
    protect(J, [&] { js_getregistry(J, raised_slot); });
}

std::string error_text(js_State* J, int index, const char* fallback) noexcept {
    const char* text = nullptr;
    const char* trace = nullptr;
    int pushed = 0;
    // Made absolute because the pushes below would shift a negative index: with three values, -1
    // becomes 2.
    if (index < 0) index += js_gettop(J);
    const bool ok = protect(J, [&] {
        js_copy(J, index);
        pushed = 1;
        text = js_tostring(J, -1);
        if (js_iserror(J, index) && js_hasproperty(J, index, "stackTrace")) {
            pushed = 2;
            if (js_isstring(J, -1)) trace = js_tostring(J, -1);
        }
    });
    if (!ok) {
        // The jump has already dropped whatever the body pushed, leaving just the new error to
        // pop, whatever pushed says.
        js_pop(J, 1);
        return fallback;
    }
    try {
        std::string result = text;
        if (trace) result += trace;
        // Popped after copying, since text and trace point into values that the stack keeps alive.
        js_pop(J, pushed);
        return result;
    } catch (...) {
        js_pop(J, pushed);
        return fallback;
    }
}

} // namespace script
