// `Call`: what a native function sees of its invocation. Conversions that can run script code
// (valueOf, toString, getters) are guarded; primitive numbers take a fast path without a guard.
// Results are kept as plain values where possible and pushed by the entry point after every C++
// object of the binding is gone.
#pragma once

#include "script/guard.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace script {

// What a native function leaves for its caller.
enum class Outcome : std::uint8_t { undefined, number, boolean, null, pushed, failed };

struct Result {
    Outcome outcome = Outcome::undefined;
    double number = 0;
};

class Call {
  public:
    explicit Call(js_State* J) : J_(J), top_(js_gettop(J)) {}
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    js_State* state() const { return J_; }
    // Number of arguments, `this` not counted.
    int count() const { return top_ - 1; }

    // Type tests; none of them runs script code.
    bool is_number(int i) const { return js_isnumber(J_, i); }
    bool is_string(int i) const { return js_isstring(J_, i); }
    bool is_array(int i) const { return js_isarray(J_, i); }
    bool is_undefined(int i) const { return js_isundefined(J_, i); }
    bool is_null(int i) const { return js_isnull(J_, i); }
    bool is_userdata(int i, const char* tag) const { return js_isuserdata(J_, i, tag); }

    // Conversions with the interpreter's rules.
    double number(int i) const;
    std::int32_t int32(int i) const;
    std::uint32_t uint32(int i) const;
    std::int16_t int16(int i) const;
    std::uint16_t uint16(int i) const;
    int integer(int i) const;
    bool boolean(int i) const { return js_toboolean(J_, i); }
    std::string string(int i) const;
    std::uint32_t length(int i) const;

    // The native record of an argument (0 is `this`); throws the interpreter's type error when
    // the value is not an object of that class. Take it after converting the other arguments:
    // a conversion may run script code that closes or collects.
    template <class Record> Record& arg(int i) const {
        return *static_cast<Record*>(userdata(i, Record::tag));
    }
    void* userdata(int i, const char* tag) const;
    template <class Record> Record& self() const { return arg<Record>(0); }

    // Results.
    void result(double value) { result_ = {Outcome::number, value}; }
    void result(int value) { result(static_cast<double>(value)); }
    void result(std::uint32_t value) { result(static_cast<double>(value)); }
    void result(std::int64_t value) { result(static_cast<double>(value)); }
    void result(std::uint64_t value) { result(static_cast<double>(value)); }
    void result(bool value) { result_ = {Outcome::boolean, value ? 1.0 : 0.0}; }
    void result(std::string_view text);
    void result(const char* text) { result(std::string_view(text)); }
    void result_null() { result_ = {Outcome::null, 0}; }
    // The value that the binding left on top of the stack is the result.
    void result_pushed() { result_ = {Outcome::pushed, 0}; }

    const Result& outcome() const { return result_; }

  private:
    js_State* J_;
    int top_;
    Result result_;
};

// Stack helpers for bindings that build values; each is guarded.
void push(js_State* J, double value);
void push(js_State* J, bool value);
void push(js_State* J, std::string_view text);
void push_null(js_State* J);
void push_new_object(js_State* J);
void push_new_array(js_State* J);
// Pops the value on top and stores it as property `name` of the object at `object`.
void set_property(js_State* J, int object, const char* name);
// Pops the value on top and defines it as property `name` with the given attributes.
void define_property(js_State* J, int object, const char* name, int attributes);
// Pops the value on top and stores it at `index` of the array at `array`.
void set_index(js_State* J, int array, int index);
// Pushes element `index` of the array-like at `array`.
void get_index(js_State* J, int array, int index);
void pop(js_State* J, int count);

} // namespace script
