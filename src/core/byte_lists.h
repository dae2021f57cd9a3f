// Bytes as plain script arrays of numbers, the form that `ReadBytes`, `WriteBytes`,
// `StringToBytes` and `BytesToString` take and give.
#pragma once

#include "script/call.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kaxo {

// How a byte reads as a number: 0 to 255, or -128 to 127.
enum class ByteSign : bool { unsigned_bytes, signed_bytes };

// Pushes a new array holding one number for each byte.
void push_byte_list(js_State* J, std::span<const std::uint8_t> bytes,
                    ByteSign sign = ByteSign::unsigned_bytes);

// Element `i` of the array at `array`, converted to a 16-bit integer and cut to its low 8 bits.
std::uint8_t byte_of_list(script::Call& call, int array, std::uint32_t i);

// The first `count` elements of the array at `array`, each converted by `byte_of_list`.
std::vector<std::uint8_t> byte_list(script::Call& call, int array, std::uint32_t count);

} // namespace kaxo
