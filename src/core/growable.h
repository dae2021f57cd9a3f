// The growable arrays that carry binary data between native code and scripts: `ByteArray`
// (bytes), `IntArray` (32-bit integers) and, in a module, `DoubleArray`. One record layout and
// one growth rule serve all three; the record keeps a plain C layout for run-time modules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

template <class Element> struct GrowableArray {
    std::uint32_t alloc_size; // elements allocated
    std::uint32_t length;     // elements in use
    Element* data;            // `alloc_size` elements, zero-filled when allocated
};

namespace kaxo {

// The capacity after `capacity` when the array is full: × 13 / 10, at least one more, and never
// more elements than a 32-bit count or the address space can hold. 0 means no growth is possible.
template <class Element> constexpr std::uint32_t grown_capacity(std::uint32_t capacity) {
    constexpr std::uint64_t limit =
        std::min<std::uint64_t>(std::numeric_limits<std::uint32_t>::max(),
                                std::numeric_limits<std::size_t>::max() / sizeof(Element));
    if (capacity >= limit) return 0;
    std::uint64_t next = static_cast<std::uint64_t>(capacity) * 13 / 10;
    if (next <= capacity) next = capacity + 1;
    if (next > limit) next = limit;
    return static_cast<std::uint32_t>(next);
}

// A new record of `capacity` zeroed elements and length 0, or nullptr when memory runs out.
template <class Element> GrowableArray<Element>* create_array(std::uint32_t capacity) noexcept {
    auto* array = static_cast<GrowableArray<Element>*>(std::malloc(sizeof(GrowableArray<Element>)));
    if (!array) return nullptr;
    array->data = static_cast<Element*>(std::calloc(capacity ? capacity : 1, sizeof(Element)));
    if (!array->data) {
        std::free(array);
        return nullptr;
    }
    array->alloc_size = capacity;
    array->length = 0;
    return array;
}

template <class Element> void destroy_array(GrowableArray<Element>* array) noexcept {
    if (!array) return;
    std::free(array->data);
    std::free(array);
}

// Appends `value`: 0 when it fitted, 1 when the buffer grew first, -1 (unchanged) when it could
// not grow.
template <class Element> int push_element(GrowableArray<Element>& array, Element value) noexcept {
    int grew = 0;
    if (array.length >= array.alloc_size) {
        const std::uint32_t capacity = grown_capacity<Element>(array.alloc_size);
        if (capacity == 0) return -1;
        auto* data = static_cast<Element*>(std::calloc(capacity, sizeof(Element)));
        if (!data) return -1;
        if (array.length) std::memcpy(data, array.data, array.length * sizeof(Element));
        std::free(array.data);
        array.data = data;
        array.alloc_size = capacity;
        grew = 1;
    }
    array.data[array.length++] = value;
    return grew;
}

// Owner for a record that has not reached a script object yet.
template <class Element> struct ArrayDeleter {
    void operator()(GrowableArray<Element>* array) const noexcept { destroy_array(array); }
};

} // namespace kaxo
