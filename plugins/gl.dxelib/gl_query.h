// Buffers and results shared by the GL binding's conversion families, and the state queries
// (`glGetIntegerv` and its kin), whose value count the GL decides for a few names.
#pragma once

#include "script/call.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace kaxo::gl {

// Larger transfers are refused as "Out of memory" rather than attempted.
inline constexpr std::uint64_t max_buffer_bytes = std::uint64_t{1} << 30;

// The interpreter makes no array longer than this; a result that would be longer is refused as
// "Out of memory" before the GL is asked for it.
inline constexpr std::uint64_t max_result_length = std::uint64_t{1} << 26;

// The most values that a fixed-size query writes: a 4 x 4 matrix.
inline constexpr int query_capacity = 16;

template <class T> std::vector<T> zeroed(std::uint64_t count) {
    if (count > max_buffer_bytes / sizeof(T)) throw std::bad_alloc();
    return std::vector<T>(static_cast<std::size_t>(count));
}

// The GL's booleans and bytes share one C type, so the caller says which these are.
enum class Values { numbers, booleans };

template <class T>
void push_values(js_State* J, std::span<const T> values, Values kind = Values::numbers) {
    script::guard(J, [&] {
        js_newarray(J);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (kind == Values::booleans) {
                js_pushboolean(J, values[i] != 0);
            } else {
                js_pushnumber(J, static_cast<double>(values[i]));
            }
            js_setindex(J, -2, static_cast<int>(i));
        }
    });
}

// The state queries whose value count the GL decides, with the query that gives the count.
struct CountedQuery {
    GLenum name;
    GLenum count;
};
inline constexpr CountedQuery counted_queries[] = {
    {GL_COMPRESSED_TEXTURE_FORMATS, GL_NUM_COMPRESSED_TEXTURE_FORMATS},
    {GL_PROGRAM_BINARY_FORMATS, GL_NUM_PROGRAM_BINARY_FORMATS},
    {GL_SHADER_BINARY_FORMATS, GL_NUM_SHADER_BINARY_FORMATS},
};

// Names that drivers are known to end the program on when a state query asks for them: of
// every name up to 0x1FFFF, Mesa crashes on these two in all four queries. They are answered as
// the GL answers a name that it does not know.
inline constexpr GLenum unsafe_state_names[] = {GL_DEVICE_LUID_EXT, GL_DEVICE_NODE_MASK_EXT};

// A name that no GL knows as a state: asking for it sets GL_INVALID_ENUM and writes nothing.
inline constexpr GLenum unknown_state_name = 0;

inline bool is_unsafe_state_name(GLenum name) {
    for (const GLenum unsafe : unsafe_state_names)
        if (unsafe == name) return true;
    return false;
}

using IntegerQuery = void (*)(GLenum, GLint*);

template <IntegerQuery GetInteger> std::uint64_t values_written(GLenum name) {
    for (const CountedQuery& q : counted_queries) {
        if (q.name != name) continue;
        GLint count = 0;
        GetInteger(q.count, &count);
        return count > 0 ? static_cast<std::uint64_t>(count) : 0;
    }
    return 0;
}

// `glGetIntegerv` and its kin: always 16 values, however many the GL writes.
template <class T, void (*F)(GLenum, T*), Values kind = Values::numbers,
          IntegerQuery GetInteger = glGetIntegerv>
void state_query(script::Call& call) {
    GLenum name = call.int32(1);
    if (is_unsafe_state_name(name)) name = unknown_state_name;
    std::array<T, query_capacity> fixed{};
    std::vector<T> counted;
    T* buffer = fixed.data();
    if (const std::uint64_t count = values_written<GetInteger>(name); count > query_capacity) {
        counted = zeroed<T>(count);
        buffer = counted.data();
    }
    F(name, buffer);
    push_values<T>(call.state(), std::span<const T>(buffer, query_capacity), kind);
    call.result_pushed();
}

} // namespace kaxo::gl
