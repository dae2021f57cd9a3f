// The script classes `ByteArray` and `IntArray`, written once over their element traits.
#include "core/arrays.h"

#include "script/define.h"

#include <new>
#include <string>

namespace kaxo {

namespace {

struct ByteTraits {
    using Element = std::uint8_t;
    static constexpr const char* name = "ByteArray";
    static constexpr std::uint32_t initial_capacity = 32768;
    static Element from_string_element(const std::string& text) {
        return static_cast<Element>(text.empty() ? 0 : text[0]);
    }
    static Element from_number(script::Call& call, int i) {
        return static_cast<Element>(call.int32(i));
    }
    static Element from_text_byte(unsigned char byte) { return byte; }
    static double to_number(Element e) { return e; }
    static char to_char(Element e) { return static_cast<char>(e); }
};

struct IntTraits {
    using Element = std::int32_t;
    static constexpr const char* name = "IntArray";
    static constexpr std::uint32_t initial_capacity = 1024;
    static Element from_string_element(const std::string& text) {
        return text.empty() ? 0 : static_cast<signed char>(text[0]);
    }
    static Element from_number(script::Call& call, int i) { return call.int32(i); }
    static Element from_text_byte(unsigned char byte) { return byte; }
    static double to_number(Element e) { return e; }
    static char to_char(Element e) { return static_cast<char>(e & 0xFF); }
};

template <class Traits> using Array = GrowableArray<typename Traits::Element>;
template <class Traits>
using ArrayPtr = std::unique_ptr<Array<Traits>, ArrayDeleter<typename Traits::Element>>;

template <class Traits> void finalize_array(js_State*, void* data) {
    destroy_array(static_cast<Array<Traits>*>(data));
}

// Keeps the script-visible `length` and `alloc_size` equal to the record's.
template <class Traits> void update_properties(js_State* J, int object, const Array<Traits>& a) {
    script::push(J, static_cast<double>(a.alloc_size));
    script::set_property(J, object, "alloc_size");
    script::push(J, static_cast<double>(a.length));
    script::set_property(J, object, "length");
}

template <class Traits>
void push_array(js_State* J, ArrayPtr<Traits> array, script::Prototype prototype) {
    script::push_userdata(J, Traits::name, array.get(), finalize_array<Traits>, prototype);
    Array<Traits>& record = *array.release();
    script::push(J, static_cast<double>(record.alloc_size));
    script::define_property(J, -2, "alloc_size", JS_DONTCONF);
    script::push(J, static_cast<double>(record.length));
    script::define_property(J, -2, "length", JS_DONTCONF);
}

template <class Traits> void push_or_throw(Array<Traits>& array, typename Traits::Element value) {
    if (push_element(array, value) < 0) throw std::bad_alloc();
}

// Appends the text's bytes or the array's elements; false for any other kind of value.
template <class Traits> bool append_from(script::Call& call, int i, Array<Traits>& array) {
    js_State* J = call.state();
    if (call.is_string(i)) {
        const std::string text = call.string(i);
        for (unsigned char byte : text)
            push_or_throw<Traits>(array, Traits::from_text_byte(byte));
        return true;
    }
    if (!call.is_array(i)) return false;
    const std::uint32_t count = call.length(i);
    for (std::uint32_t k = 0; k < count; ++k) {
        script::get_index(J, i, static_cast<int>(k));
        typename Traits::Element value;
        if (js_isstring(J, -1)) {
            value = Traits::from_string_element(call.string(-1));
        } else {
            value = Traits::from_number(call, -1);
        }
        script::pop(J, 1);
        push_or_throw<Traits>(array, value);
    }
    return true;
}

template <class Traits> Array<Traits>& self(script::Call& call) {
    return *static_cast<Array<Traits>*>(call.userdata(0, Traits::name));
}

template <class Traits> std::uint32_t checked_index(Array<Traits>& array, std::int32_t index) {
    if (index < 0 || static_cast<std::uint32_t>(index) >= array.length)
        script::fail("Index out of bound (%ld)", static_cast<long>(index));
    return static_cast<std::uint32_t>(index);
}

template <class Traits> void construct(script::Call& call) {
    js_State* J = call.state();
    script::collect_garbage(J);
    ArrayPtr<Traits> array(create_array<typename Traits::Element>(Traits::initial_capacity));
    if (!array) throw std::bad_alloc();
    append_from<Traits>(call, 1, *array);
    push_array<Traits>(J, std::move(array), script::Prototype::constructor);
    call.result_pushed();
}

template <class Traits> void get(script::Call& call) {
    const std::int32_t index = call.int32(1);
    Array<Traits>& array = self<Traits>(call);
    call.result(Traits::to_number(array.data[checked_index<Traits>(array, index)]));
}

template <class Traits> void set(script::Call& call) {
    const std::int32_t index = call.int32(1);
    const typename Traits::Element value = Traits::from_number(call, 2);
    Array<Traits>& array = self<Traits>(call);
    array.data[checked_index<Traits>(array, index)] = value;
}

template <class Traits> void push_method(script::Call& call) {
    const typename Traits::Element value = Traits::from_number(call, 1);
    Array<Traits>& array = self<Traits>(call);
    push_or_throw<Traits>(array, value);
    update_properties<Traits>(call.state(), 0, array);
}

template <class Traits> void pop_method(script::Call& call) {
    Array<Traits>& array = self<Traits>(call);
    if (array.length == 0) return;
    const double value = Traits::to_number(array.data[--array.length]);
    update_properties<Traits>(call.state(), 0, array);
    call.result(value);
}

template <class Traits> void shift(script::Call& call) {
    Array<Traits>& array = self<Traits>(call);
    if (array.length == 0) return;
    const double value = Traits::to_number(array.data[0]);
    std::memmove(array.data, array.data + 1, (array.length - 1) * sizeof(array.data[0]));
    --array.length;
    update_properties<Traits>(call.state(), 0, array);
    call.result(value);
}

template <class Traits> void to_array(script::Call& call) {
    js_State* J = call.state();
    Array<Traits>& array = self<Traits>(call);
    script::push_new_array(J);
    for (std::uint32_t k = 0; k < array.length; ++k) {
        script::push(J, Traits::to_number(array.data[k]));
        script::set_index(J, -2, static_cast<int>(k));
    }
    call.result_pushed();
}

template <class Traits> void clear(script::Call& call) {
    Array<Traits>& array = self<Traits>(call);
    array.length = 0;
    update_properties<Traits>(call.state(), 0, array);
}

template <class Traits> void to_string(script::Call& call) {
    Array<Traits>& array = self<Traits>(call);
    std::string text(array.length, '\0');
    for (std::uint32_t k = 0; k < array.length; ++k)
        text[k] = Traits::to_char(array.data[k]);
    call.result(std::string_view(text));
}

template <class Traits> void append(script::Call& call) {
    Array<Traits>& array = self<Traits>(call);
    try {
        if (!append_from<Traits>(call, 1, array)) script::fail("Array expected");
    } catch (...) {
        update_properties<Traits>(call.state(), 0, array);
        throw;
    }
    update_properties<Traits>(call.state(), 0, array);
}

template <class Traits>
constexpr script::Function methods[] = {
    {"Get", 1, script::native<get<Traits>>},
    {"Set", 2, script::native<set<Traits>>},
    {"Push", 1, script::native<push_method<Traits>>},
    {"Pop", 0, script::native<pop_method<Traits>>},
    {"Shift", 0, script::native<shift<Traits>>},
    {"ToArray", 0, script::native<to_array<Traits>>},
    {"Clear", 0, script::native<clear<Traits>>},
    {"ToString", 0, script::native<to_string<Traits>>},
    {"Append", 1, script::native<append<Traits>>},
};

template <class Traits> void define(js_State* J) {
    script::define_class(
        J, {Traits::name, Traits::name, 0, script::native<construct<Traits>>, methods<Traits>});
}

template <class Traits> void push_copy(js_State* J, const std::uint8_t* bytes, std::size_t count) {
    if (count > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    const auto size = static_cast<std::uint32_t>(count);
    ArrayPtr<Traits> array(create_array<typename Traits::Element>(size));
    if (!array) throw std::bad_alloc();
    for (std::uint32_t k = 0; k < size; ++k)
        array->data[k] = bytes[k];
    array->length = size;
    push_array<Traits>(J, std::move(array), script::Prototype::registry);
}

// Entry for C callers: a failure becomes an interpreter throw once no C++ object is alive.
template <class Body> void c_entry(js_State* J, Body&& body) {
    bool failed = false;
    try {
        body();
    } catch (const script::Raised&) {
        script::push_raised(J);
        failed = true;
    } catch (const std::exception&) {
        script::push_error(J, "Out of memory");
        failed = true;
    }
    if (failed) js_throw(J);
}

} // namespace

void push_bytearray(js_State* J, ByteArrayPtr array) {
    push_array<ByteTraits>(J, std::move(array), script::Prototype::registry);
}

void push_bytearray(js_State* J, std::span<const std::uint8_t> bytes) {
    push_copy<ByteTraits>(J, bytes.data(), bytes.size());
}

void push_intarray(js_State* J, IntArrayPtr array) {
    push_array<IntTraits>(J, std::move(array), script::Prototype::registry);
}

ByteArray* to_bytearray(js_State* J, int index) {
    if (!js_isuserdata(J, index, bytearray_tag)) return nullptr;
    return static_cast<ByteArray*>(js_touserdata(J, index, bytearray_tag));
}

void init_bytearray(js_State* J) {
    define<ByteTraits>(J);
}
void init_intarray(js_State* J) {
    define<IntTraits>(J);
}

} // namespace kaxo

using namespace kaxo;

extern "C" {

ByteArray* ByteArray_create() {
    return create_array<std::uint8_t>(ByteTraits::initial_capacity);
}
int ByteArray_push(ByteArray* array, int value) {
    return push_element(*array, static_cast<std::uint8_t>(value));
}
void ByteArray_destroy(ByteArray* array) {
    destroy_array(array);
}
void ByteArray_fromStruct(js_State* J, ByteArray* array) {
    c_entry(J, [&] { push_bytearray(J, ByteArrayPtr(array)); });
}
void ByteArray_fromBytes(js_State* J, const std::uint8_t* bytes, std::size_t size) {
    c_entry(J, [&] { push_copy<ByteTraits>(J, bytes, size); });
}

IntArray* IntArray_create() {
    return create_array<std::int32_t>(IntTraits::initial_capacity);
}
int IntArray_push(IntArray* array, int value) {
    return push_element(*array, value);
}
void IntArray_destroy(IntArray* array) {
    destroy_array(array);
}
void IntArray_fromStruct(js_State* J, IntArray* array) {
    c_entry(J, [&] { push_intarray(J, IntArrayPtr(array)); });
}
void IntArray_fromBytes(js_State* J, const std::uint8_t* bytes, std::size_t count) {
    c_entry(J, [&] { push_copy<IntTraits>(J, bytes, count); });
}
}
