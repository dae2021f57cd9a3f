// The script class shared by the growable arrays (`ByteArray`, `IntArray` and the module's
// `DoubleArray`), written once over a traits type that names the element, the class, the
// initial capacity and the element conversions. Each array instantiates the methods it offers.
#pragma once

#include "core/growable.h"
#include "script/define.h"
#include "script/text.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace kaxo::array_class {

template <class Traits> using Array = GrowableArray<typename Traits::Element>;
template <class Traits>
using ArrayPtr = std::unique_ptr<Array<Traits>, ArrayDeleter<typename Traits::Element>>;

// Runs when the interpreter collects the script object. A pushed record is freed here, so nobody
// else may destroy it.
template <class Traits> void finalize_array(js_State*, void* data) {
    destroy_array(static_cast<Array<Traits>*>(data));
}

// Keeps the script-visible `length` and `alloc_size` equal to the record's.
template <class Traits> void update_properties(js_State* J, int object, const Array<Traits>& a) {
    // Called after a method has changed the record, with `object` 0 for `this`. The properties are
    // copies: without this call a script would go on seeing the old length.
    script::push(J, static_cast<double>(a.alloc_size));
    script::set_property(J, object, "alloc_size");
    script::push(J, static_cast<double>(a.length));
    script::set_property(J, object, "length");
}

// Hands the record to a new script object, left on top of the stack. The ArrayPtr gives up
// ownership only after `push_userdata` has returned, so an exception from that call still finds an
// owner.
template <class Traits>
void push_array(js_State* J, ArrayPtr<Traits> array, script::Prototype prototype) {
    script::push_userdata(J, Traits::name, array.get(), finalize_array<Traits>, prototype);
    Array<Traits>& record = *array.release();
    script::push(J, static_cast<double>(record.alloc_size));
    // JS_DONTCONF keeps a script from deleting the property but leaves it writable, which
    // `update_properties` depends on. The object is at -2 because the value lies above it.
    script::define_property(J, -2, "alloc_size", JS_DONTCONF);
    script::push(J, static_cast<double>(record.length));
    script::define_property(J, -2, "length", JS_DONTCONF);
}

// A negative result of `push_element` means that the element was not stored. Turning it into an
// exception lets the loops of `append_from` go without a test of their own.
template <class Traits> void push_or_throw(Array<Traits>& array, typename Traits::Element value) {
    if (push_element(array, value) < 0) throw std::bad_alloc();
}

// Appends the text's bytes (where the array takes text) or the array's elements; false for any
// other kind of value.
template <class Traits> bool append_from(script::Call& call, int i, Array<Traits>& array) {
    js_State* J = call.state();
    // Decided at compile time, so a traits type that takes no text needs neither `from_text_byte`
    // nor `from_string_element`.
    if constexpr (Traits::takes_text) {
        if (call.is_string(i)) {
            const std::string text = call.string(i);
            // Read as unsigned, so that a byte 0xC3 arrives as 195 and not as -61, which matters
            // for elements wider than a byte.
            for (unsigned char byte : text)
                push_or_throw<Traits>(array, Traits::from_text_byte(byte));
            return true;
        }
    }
    if (!call.is_array(i)) return false;
    // Read once, before any element is converted, so elements that a conversion adds to the source
    // meanwhile are not appended.
    const std::uint32_t count = call.length(i);
    for (std::uint32_t k = 0; k < count; ++k) {
        script::get_index(J, i, static_cast<int>(k));
        typename Traits::Element value;
        if constexpr (Traits::takes_text) {
            // A string element gives one value, made from its first byte: ["A", 66] appends 65 and
            // 66.
            value = js_isstring(J, -1) ? Traits::from_string_element(call.string(-1))
                                       : Traits::from_number(call, -1);
        } else {
            value = Traits::from_number(call, -1);
        }
        // Popped within the loop, so the stack stays at the same height however long the source
        // is.
        script::pop(J, 1);
        push_or_throw<Traits>(array, value);
    }
    return true;
}

template <class Traits> Array<Traits>& self(script::Call& call) {
    return *static_cast<Array<Traits>*>(call.userdata(0, Traits::name));
}

// Accepts 0 to length - 1, so an empty array refuses every index. The sign is tested before the
// cast, which would turn -1 into 4294967295.
template <class Traits> std::uint32_t checked_index(Array<Traits>& array, std::int32_t index) {
    if (index < 0 || static_cast<std::uint32_t>(index) >= array.length)
        script::fail("Index out of bound (%ld)", static_cast<long>(index));
    return static_cast<std::uint32_t>(index);
}

template <class Traits> void construct(script::Call& call) {
    js_State* J = call.state();
    // Runs the finalizers of arrays that no script reaches any more, so their blocks are freed
    // before a new one is requested.
    script::collect_garbage(J);
    ArrayPtr<Traits> array(create_array<typename Traits::Element>(Traits::initial_capacity));
    if (!array) throw std::bad_alloc();
    // The result is ignored on purpose of the call form: without an argument, or with one that is
    // neither text nor array, the new array stays empty. A number is no size either, so 100 gives
    // length 0, not 100.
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
    // The arguments are converted before the index is checked. Converting an object can run its
    // `valueOf`, and that script code could shrink this same array; a check made earlier would no
    // longer hold at the store.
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
    // An empty array leaves the result unset and the record untouched.
    if (array.length == 0) return;
    const double value = Traits::to_number(array.data[--array.length]);
    update_properties<Traits>(call.state(), 0, array);
    call.result(value);
}

template <class Traits> void shift(script::Call& call) {
    Array<Traits>& array = self<Traits>(call);
    if (array.length == 0) return;
    const double value = Traits::to_number(array.data[0]);
    // Moves the remaining elements down by one place, so the cost grows with the length. The
    // ranges overlap, which memcpy does not allow. With 5 elements of 4 bytes it moves 16 bytes,
    // with a single element none.
    std::memmove(array.data, array.data + 1, (array.length - 1) * sizeof(array.data[0]));
    --array.length;
    update_properties<Traits>(call.state(), 0, array);
    call.result(value);
}

// Builds a plain script array with copies of the numbers; later changes to either one do not show
// in the other.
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
    // Only the length changes: the block and `alloc_size` stay, so refilling the array can reuse
    // the capacity.
    array.length = 0;
    update_properties<Traits>(call.state(), 0, array);
}

// Every byte reaches the text, zeros too, in the form that the interpreter holds them in.
template <class Traits> void to_string(script::Call& call) {
    Array<Traits>& array = self<Traits>(call);
    std::string bytes;
    bytes.reserve(array.length);
    for (std::uint32_t k = 0; k < array.length; ++k)
        bytes += Traits::to_char(array.data[k]);
    call.result(std::string_view(script::held_text(bytes)));
}

template <class Traits> void append(script::Call& call) {
    Array<Traits>& array = self<Traits>(call);
    try {
        if (!append_from<Traits>(call, 1, array)) script::fail("Array expected");
    } catch (...) {
        // A failure can come halfway. If the third element cannot be converted, the first two are
        // already in the record and stay there, so the script's `length` has to follow before the
        // exception goes on.
        update_properties<Traits>(call.state(), 0, array);
        throw;
    }
    update_properties<Traits>(call.state(), 0, array);
}

// A new registry-prototype object holding a copy of `count` source values.
template <class Traits, class Source>
void push_copy(js_State* J, const Source* values, std::size_t count) {
    // Lengths are 32-bit. Without this test a count of 4294967297 would be cut to 1 and the rest
    // silently lost.
    if (count > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    const auto size = static_cast<std::uint32_t>(count);
    ArrayPtr<Traits> array(create_array<typename Traits::Element>(size));
    if (!array) throw std::bad_alloc();
    // Converts value by value instead of copying memory, because the source type may be narrower
    // than the element.
    for (std::uint32_t k = 0; k < size; ++k)
        array->data[k] = static_cast<typename Traits::Element>(values[k]);
    // Set only after the elements are filled in; until then the record has the capacity but counts
    // no elements.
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
    // js_throw leaves by longjmp, which runs no destructors. It therefore waits until the handlers
    // have ended and the locals of `body` are gone.
    if (failed) js_throw(J);
}

} // namespace kaxo::array_class
