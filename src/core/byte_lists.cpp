/*
 * Converts between bytes and script arrays of numbers, one element at a time over the
 * interpreter's stack.
 */
#include "core/byte_lists.h"

namespace kaxo {

void push_byte_list(js_State* J, std::span<const std::uint8_t> bytes, ByteSign sign) {
    script::push_new_array(J);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A byte 200 reads as 200 when unsigned and as -56 when signed.
        const double value = sign == ByteSign::signed_bytes
                                 ? static_cast<double>(static_cast<std::int8_t>(bytes[i]))
                                 : static_cast<double>(bytes[i]);
        script::push(J, value);
        script::set_index(J, -2, static_cast<int>(i));
    }
}

std::uint8_t byte_of_list(script::Call& call, int array, std::uint32_t i) {
    js_State* J = call.state();
    script::get_index(J, array, static_cast<int>(i));
    // Wraps instead of refusing: 300 becomes 44 and -1 becomes 255.
    const auto byte = static_cast<std::uint8_t>(call.int16(-1) & 0xFF);
    // Restores the stack height, so an `array` index counted from the top stays right from one
    // call to the next.
    script::pop(J, 1);
    return byte;
}

std::vector<std::uint8_t> byte_list(script::Call& call, int array, std::uint32_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::uint32_t i = 0; i < count; ++i)
        bytes[i] = byte_of_list(call, array, i);
    return bytes;
}

} // namespace kaxo
