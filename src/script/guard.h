// The meeting point of the interpreter's longjmp errors and C++ exceptions.
//
// The interpreter reports errors by jumping, which would skip C++ destructors. Every interpreter
// call that may throw therefore runs under `guard`, which catches the jump in a frame of its own
// and turns it into the C++ exception `Raised`. The error value itself waits in the registry
// until the native entry point (`native.h`) throws it on into the script.
#pragma once

#include <mujs.h>

#include <csetjmp>
#include <cstdarg>
#include <exception>
#include <string>
#include <utility>

namespace script {

// An interpreter error is pending; its value is kept in the registry slot `raised_slot`.
class Raised : public std::exception {
  public:
    const char* what() const noexcept override { return "script error"; }
};

// An error that native code raises towards the script; the text becomes an Error object.
class Error : public std::exception {
  public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// printf-style formatting into a std::string of any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

// Throws `Error` with a printf-style message.
[[noreturn]] void fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The registry key under which a pending error value waits.
inline constexpr const char* raised_slot = "kaxo:raised";

namespace detail {
// Moves the error value on top of the stack into the registry slot and throws `Raised`.
[[noreturn]] void raise_pending(js_State* J);

inline void* try_buffer(js_State* J) {
    return js_savetry(J);
}
} // namespace detail

// Runs `body`, which may only make interpreter calls and plain assignments: a jump out of the
// interpreter lands here and leaves as `Raised`. Never inlined, so that the jump target frame
// stays alive for as long as `body` runs.
template <class Body> [[gnu::noinline]] void guard(js_State* J, Body&& body) {
    if (setjmp(*static_cast<std::jmp_buf*>(detail::try_buffer(J)))) detail::raise_pending(J);
    body();
    js_endtry(J);
}

// Runs `body` like `guard`, but reports a jump by returning false with the error value left on
// top of the stack; for code that must not throw (finalisers, the entry points' own error path).
template <class Body> [[gnu::noinline]] bool protect(js_State* J, Body&& body) noexcept {
    if (setjmp(*static_cast<std::jmp_buf*>(detail::try_buffer(J)))) return false;
    body();
    js_endtry(J);
    return true;
}

// Pushes a new Error object with the whole message (the interpreter's own formatting would cut
// it). When even that fails, the interpreter's error about it is pushed instead.
void push_error(js_State* J, const char* message) noexcept;

// Pushes the pending error value kept by `Raised`.
void push_raised(js_State* J) noexcept;

// The text of the value on top of the stack as a report shows it: its string form and, for
// errors, the interpreter's stack trace. `fallback` when the conversion itself fails.
std::string error_text(js_State* J, int index, const char* fallback = "Error") noexcept;

} // namespace script
