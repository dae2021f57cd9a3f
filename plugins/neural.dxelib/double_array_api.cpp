// The script class `DoubleArray` over the shared growable-array class.
#include "double_array.h"

#include "core/array_class.h"

namespace kaxo {

namespace {

using namespace array_class;

// The compile-time description that the array_class templates take as their parameter: element
// type, script name, starting capacity and the conversions to and from script numbers. Behaviour
// lives in those shared templates, so a change there reaches this class too.
struct DoubleTraits {
    using Element = double;
    static constexpr const char* name = doublearray_tag;
    static constexpr std::uint32_t initial_capacity = 1024;
    // Texts are neither arrays of numbers nor elements: they convert like any other value.
    static constexpr bool takes_text = false;
    static Element from_number(script::Call& call, int i) { return call.number(i); }
    static double to_number(Element e) { return e; }
};

constexpr script::Function methods[] = {
    {"Get", 1, script::native<get<DoubleTraits>>},
    {"Set", 2, script::native<set<DoubleTraits>>},
    {"Push", 1, script::native<push_method<DoubleTraits>>},
    {"Pop", 0, script::native<pop_method<DoubleTraits>>},
    {"Shift", 0, script::native<shift<DoubleTraits>>},
    {"ToArray", 0, script::native<to_array<DoubleTraits>>},
    {"Clear", 0, script::native<clear<DoubleTraits>>},
    {"Append", 1, script::native<append<DoubleTraits>>},
};

using DoubleArrayPtr = ArrayPtr<DoubleTraits>;

} // namespace

// The tag is tested first because js_touserdata throws a script error on a mismatch. Returning
// nullptr instead lets a caller go on to try another type, as read_vector does with script arrays.
DoubleArray* to_doublearray(js_State* J, int index) {
    if (!js_isuserdata(J, index, doublearray_tag)) return nullptr;
    return static_cast<DoubleArray*>(js_touserdata(J, index, doublearray_tag));
}

} // namespace kaxo

using namespace kaxo;
using namespace kaxo::array_class;

extern "C" {

DoubleArray* DoubleArray_create() {
    return create_array<double>(DoubleTraits::initial_capacity);
}
// Dereferences the pointer unchecked, so array must not be null.
int DoubleArray_push(DoubleArray* array, double value) {
    return push_element(*array, value);
}
void DoubleArray_destroy(DoubleArray* array) {
    destroy_array(array);
}
void DoubleArray_finalize(js_State* J, void* data) {
    finalize_array<DoubleTraits>(J, data);
}
// Passes the given record on inside a DoubleArrayPtr, whereas DoubleArray_fromDoubles starts from
// a bare run of values and a count. Both do their work inside c_entry, as they are called through
// the C interface.
void DoubleArray_fromStruct(js_State* J, DoubleArray* array) {
    c_entry(J, [&] {
        push_array<DoubleTraits>(J, DoubleArrayPtr(array), script::Prototype::registry);
    });
}
void DoubleArray_fromDoubles(js_State* J, const double* values, std::size_t count) {
    c_entry(J, [&] { push_copy<DoubleTraits>(J, values, count); });
}
// Has to run before DoubleArray_fromStruct is used, since that asks for the prototype in the
// registry.
void DoubleArray_register(js_State* J) {
    script::define_class(J, {DoubleTraits::name, DoubleTraits::name, 0,
                             script::native<construct<DoubleTraits>>, methods});
}
}
