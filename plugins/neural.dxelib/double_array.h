// `DoubleArray`: the growable array of 64-bit floating-point numbers, the double-precision
// sister of `ByteArray` with the same record, growth rule and script class. The native interface
// keeps plain C linkage because run-time modules import it.
#pragma once

#include "core/growable.h"

#include <mujs.h>

#include <cstddef>
#include <memory>

using DoubleArray = GrowableArray<double>;

extern "C" {
DoubleArray* DoubleArray_create();
int DoubleArray_push(DoubleArray* array, double value);
void DoubleArray_destroy(DoubleArray* array);
void DoubleArray_finalize(js_State* J, void* data);
// These push a script object; failures throw into the script the interpreter's way.
void DoubleArray_fromStruct(js_State* J, DoubleArray* array);
void DoubleArray_fromDoubles(js_State* J, const double* values, std::size_t count);
// Defines the class and its registry prototype.
void DoubleArray_register(js_State* J);
}

namespace kaxo {

inline constexpr const char* doublearray_tag = "DoubleArray";

// The record of the DoubleArray at `index`, or nullptr when the value is none.
DoubleArray* to_doublearray(js_State* J, int index);

} // namespace kaxo
