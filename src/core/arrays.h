// `ByteArray` and `IntArray`: the records, their native interface (plain C linkage, because
// run-time modules import it) and the registration of their script classes.
#pragma once

#include "core/growable.h"

#include <mujs.h>

#include <cstddef>
#include <memory>
#include <span>

using ByteArray = GrowableArray<std::uint8_t>;
using IntArray = GrowableArray<std::int32_t>;

extern "C" {
ByteArray* ByteArray_create();
int ByteArray_push(ByteArray* array, int value);
void ByteArray_destroy(ByteArray* array);
// These push a script object; failures throw into the script the interpreter's way.
void ByteArray_fromStruct(js_State* J, ByteArray* array);
void ByteArray_fromBytes(js_State* J, const std::uint8_t* bytes, std::size_t size);

IntArray* IntArray_create();
int IntArray_push(IntArray* array, int value);
void IntArray_destroy(IntArray* array);
void IntArray_fromStruct(js_State* J, IntArray* array);
void IntArray_fromBytes(js_State* J, const std::uint8_t* bytes, std::size_t count);
}

namespace kaxo {

using ByteArrayPtr = std::unique_ptr<ByteArray, ArrayDeleter<std::uint8_t>>;
using IntArrayPtr = std::unique_ptr<IntArray, ArrayDeleter<std::int32_t>>;

inline constexpr const char* bytearray_tag = "ByteArray";
inline constexpr const char* intarray_tag = "IntArray";

// The same operations for C++ callers: they throw `script::Raised` or `std::bad_alloc`.
void push_bytearray(js_State* J, ByteArrayPtr array);
void push_bytearray(js_State* J, std::span<const std::uint8_t> bytes);
void push_intarray(js_State* J, IntArrayPtr array);

// The record of the ByteArray at `index`, or nullptr when the value is none.
ByteArray* to_bytearray(js_State* J, int index);

void init_bytearray(js_State* J);
void init_intarray(js_State* J);

} // namespace kaxo
