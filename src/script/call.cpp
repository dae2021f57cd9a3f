/*
 * Turns script arguments into C++ values and pushes C++ values for the script. Conversions and
 * pushes that may raise an interpreter error run inside guard, so C++ destructors still run when
 * the error leaves as Raised. The guarded lambdas just call the interpreter and assign; copying
 * and clamping wait until guard has returned.
 */
#include "script/call.h"

namespace script {

double Call::number(int i) const {
    if (js_isnumber(J_, i)) return js_tonumber(J_, i);
    double value = 0;
    // When the conversion jumps, guard throws and value is not returned, so a result of 0 is a
    // real conversion and not a sign of failure.
    guard(J_, [&] { value = js_tonumber(J_, i); });
    return value;
}

std::int32_t Call::int32(int i) const {
    if (js_isnumber(J_, i)) return js_toint32(J_, i);
    std::int32_t value = 0;
    guard(J_, [&] { value = js_toint32(J_, i); });
    return value;
}

std::uint32_t Call::uint32(int i) const {
    if (js_isnumber(J_, i)) return js_touint32(J_, i);
    std::uint32_t value = 0;
    guard(J_, [&] { value = js_touint32(J_, i); });
    return value;
}

std::int16_t Call::int16(int i) const {
    if (js_isnumber(J_, i)) return js_toint16(J_, i);
    std::int16_t value = 0;
    guard(J_, [&] { value = js_toint16(J_, i); });
    return value;
}

std::uint16_t Call::uint16(int i) const {
    if (js_isnumber(J_, i)) return js_touint16(J_, i);
    std::uint16_t value = 0;
    guard(J_, [&] { value = js_touint16(J_, i); });
    return value;
}

int Call::integer(int i) const {
    if (js_isnumber(J_, i)) return js_tointeger(J_, i);
    int value = 0;
    guard(J_, [&] { value = js_tointeger(J_, i); });
    return value;
}

std::string Call::string(int i) const {
    const char* text = nullptr;
    guard(J_, [&] { text = js_tostring(J_, i); });
    // Copied outside guard because the allocation may throw, and an exception leaving the lambda
    // would skip js_endtry.
    return text;
}

std::uint32_t Call::length(int i) const {
    int value = 0;
    guard(J_, [&] { value = js_getlength(J_, i); });
    // A negative length counts as empty; the cast alone would turn -1 into 4294967295.
    return value < 0 ? 0 : static_cast<std::uint32_t>(value);
}

void* Call::userdata(int i, const char* tag) const {
    void* data = nullptr;
    guard(J_, [&] { data = js_touserdata(J_, i, tag); });
    return data;
}

void Call::result(std::string_view text) {
    // Pushed before it is recorded, so a failed push leaves result_ as it was.
    push(J_, text);
    result_pushed();
}

void push(js_State* J, double value) {
    guard(J, [&] { js_pushnumber(J, value); });
}

void push(js_State* J, bool value) {
    guard(J, [&] { js_pushboolean(J, value); });
}

void push(js_State* J, std::string_view text) {
    guard(J, [&] { js_pushlstring(J, text.data(), static_cast<int>(text.size())); });
}

void push_null(js_State* J) {
    guard(J, [&] { js_pushnull(J); });
}

void push_new_object(js_State* J) {
    guard(J, [&] { js_newobject(J); });
}

void push_new_array(js_State* J) {
    guard(J, [&] { js_newarray(J); });
}

void set_property(js_State* J, int object, const char* name) {
    // The index is resolved while the value is still on top, so an object directly beneath it is
    // -2.
    guard(J, [&] { js_setproperty(J, object, name); });
}

void define_property(js_State* J, int object, const char* name, int attributes) {
    guard(J, [&] { js_defproperty(J, object, name, attributes); });
}

void set_index(js_State* J, int array, int index) {
    guard(J, [&] { js_setindex(J, array, index); });
}

void get_index(js_State* J, int array, int index) {
    guard(J, [&] { js_getindex(J, array, index); });
}

void pop(js_State* J, int count) {
    js_pop(J, count);
}

} // namespace script
