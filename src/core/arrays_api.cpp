// The script classes `ByteArray` and `IntArray`, written once over their element traits.
#include "core/arrays.h"

#include "core/array_class.h"

#include <new>
#include <string>

namespace kaxo {

namespace {

using namespace array_class;

// Elements are cut to their low 8 bits: storing 300 gives 44 and storing -1 gives 255.
struct ByteTraits {
    using Element = std::uint8_t;
    static constexpr const char* name = "ByteArray";
    static constexpr std::uint32_t initial_capacity = 32768;
    static constexpr bool takes_text = true;
    static Element from_string_element(const std::string& text) {
        // An empty string has no first byte and counts as 0.
        return static_cast<Element>(text.empty() ? 0 : text[0]);
    }
    static Element from_number(script::Call& call, int i) {
        return static_cast<Element>(call.int32(i));
    }
    static Element from_text_byte(unsigned char byte) { return byte; }
    static double to_number(Element e) { return e; }
    static char to_char(Element e) { return static_cast<char>(e); }
};

// Keeps full 32-bit values. Bytes of a text are taken as unsigned but the first byte of a string
// element as signed, so 0xC3 becomes 195 in the first case and -61 in the second.
struct IntTraits {
    using Element = std::int32_t;
    static constexpr const char* name = "IntArray";
    static constexpr std::uint32_t initial_capacity = 1024;
    static constexpr bool takes_text = true;
    static Element from_string_element(const std::string& text) {
        return text.empty() ? 0 : static_cast<signed char>(text[0]);
    }
    static Element from_number(script::Call& call, int i) { return call.int32(i); }
    static Element from_text_byte(unsigned char byte) { return byte; }
    static double to_number(Element e) { return e; }
    // Only the low 8 bits reach the text: 321 gives 65, the letter A.
    static char to_char(Element e) { return static_cast<char>(e & 0xFF); }
};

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

// `Traits::name` is also the tag under which `push_array` stores a record and `self` asks for it,
// so a method of one class does not accept a record of the other.
template <class Traits> void define(js_State* J) {
    script::define_class(
        J, {Traits::name, Traits::name, 0, script::native<construct<Traits>>, methods<Traits>});
}

} // namespace

// Takes the record over without copying; afterwards the finalizer of the script object frees it.
void push_bytearray(js_State* J, ByteArrayPtr array) {
    push_array<ByteTraits>(J, std::move(array), script::Prototype::registry);
}

// Copies the bytes, so the caller's memory need not outlive the call.
void push_bytearray(js_State* J, std::span<const std::uint8_t> bytes) {
    push_copy<ByteTraits>(J, bytes.data(), bytes.size());
}

void push_intarray(js_State* J, IntArrayPtr array) {
    push_array<IntTraits>(J, std::move(array), script::Prototype::registry);
}

ByteArray* to_bytearray(js_State* J, int index) {
    // The tag is tested first because js_touserdata throws a script error for a value with another
    // tag. The record found still belongs to the script object: it must not be destroyed, and it
    // is valid only while that object lives.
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
using namespace kaxo::array_class;

extern "C" {

// Gives nullptr when memory runs out. The caller owns the record until it goes to
// `ByteArray_fromStruct` or `ByteArray_destroy`.
ByteArray* ByteArray_create() {
    return create_array<std::uint8_t>(ByteTraits::initial_capacity);
}
// Stores the low 8 bits of `value`, so 256 is stored as 0. A negative result means that the
// element was not added.
int ByteArray_push(ByteArray* array, int value) {
    return push_element(*array, static_cast<std::uint8_t>(value));
}
// For records that were not handed to a script. One that was is freed by its finalizer, and
// destroying it here too would free it twice.
void ByteArray_destroy(ByteArray* array) {
    destroy_array(array);
}
// A module that hands on what a failed create call gave gets a script error.
void ByteArray_fromStruct(js_State* J, ByteArray* array) {
    c_entry(J, [&] {
        if (!array) throw std::bad_alloc();
        // Ownership passes at this point even if the push fails: the ArrayPtr then frees the
        // record, so the caller must not touch it after a script error.
        push_bytearray(J, ByteArrayPtr(array));
    });
}
void ByteArray_fromBytes(js_State* J, const std::uint8_t* bytes, std::size_t size) {
    // `c_entry` keeps C++ exceptions from crossing the C interface; the bytes are copied and
    // remain the caller's.
    c_entry(J, [&] { push_copy<ByteTraits>(J, bytes, size); });
}

// The ownership rules are those of `ByteArray_create`.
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
    c_entry(J, [&] {
        if (!array) throw std::bad_alloc();
        // As with a ByteArray, the record is given away here, whether or not the push succeeds.
        push_intarray(J, IntArrayPtr(array));
    });
}
void IntArray_fromBytes(js_State* J, const std::uint8_t* bytes, std::size_t count) {
    // `count` is the number of bytes and of elements alike: every byte becomes one integer from 0
    // to 255. The bytes 1, 2, 3, 4 give four elements, not one 32-bit value.
    c_entry(J, [&] { push_copy<IntTraits>(J, bytes, count); });
}
}
