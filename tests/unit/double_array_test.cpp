// DoubleArray objects made by native code take their methods from the registry prototype and
// own the record they are handed.
#include "neural.dxelib/double_array.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs `code` and returns its value as text.
std::string evaluate(js_State* J, const std::string& code) {
    if (js_ploadstring(J, "[test]", code.c_str()) != 0) return "load error";
    js_pushundefined(J);
    if (js_pcall(J, 0) != 0) {
        std::string error = js_trystring(J, -1, "error");
        js_pop(J, 1);
        return "error: " + error;
    }
    std::string text = js_trystring(J, -1, "?");
    js_pop(J, 1);
    return text;
}

} // namespace

TEST(DoubleArray, NativeObjectsOfferTheSameMethods) {
    script::State state = script::create_state({});
    js_State* J = state.get();
    DoubleArray_register(J);

    const double values[] = {1.5, -2.25, 3};
    DoubleArray_fromDoubles(J, values, 3);
    js_setglobal(J, "copy");
    EXPECT_EQ(evaluate(J, "copy.length + ' ' + copy.alloc_size + ' ' + copy.ToArray()"),
              "3 3 1.5,-2.25,3");
    // Full from the start: appending must still grow it.
    EXPECT_EQ(evaluate(J, "copy.Push(4); copy.Push(5); copy.alloc_size > 3 && copy.Get(4)"), "5");
    EXPECT_EQ(evaluate(J, "Object.getOwnPropertyNames(Object.getPrototypeOf(copy)).sort().join()"),
              "Append,Clear,Get,Pop,Push,Set,Shift,ToArray");

    DoubleArray* record = DoubleArray_create();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->alloc_size, 1024u);
    for (int i = 0; i < 1025; ++i)
        EXPECT_GE(DoubleArray_push(record, i * 0.5), 0);
    EXPECT_EQ(record->alloc_size, 1331u);
    DoubleArray_fromStruct(J, record);
    js_setglobal(J, "owned");
    EXPECT_EQ(
        evaluate(J, "owned.length + ' ' + owned.Get(1024) + ' ' + (owned instanceof DoubleArray)"),
        "1025 512 false");
    EXPECT_EQ(evaluate(J, "owned.Get(1025)"), "error: Error: Index out of bound (1025)");
    DoubleArray_destroy(nullptr);
}
