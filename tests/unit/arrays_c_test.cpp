// The arrays' C interface, as a run-time module calls it: records made and filled by native
// code reach scripts through the registry prototype, and a record that could not be made is a
// script error, not a crash.
#include "core/arrays.h"
#include "script/guard.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

void make_bytes(js_State* J) {
    ByteArray* array = ByteArray_create();
    for (int value : {1, 2, 259})
        ByteArray_push(array, value);
    ByteArray_fromStruct(J, array);
}

void make_ints(js_State* J) {
    IntArray* array = IntArray_create();
    for (int value : {-5, 70000})
        IntArray_push(array, value);
    IntArray_fromStruct(J, array);
}

// What a module hands on when its create call ran out of memory.
void no_bytes(js_State* J) {
    ByteArray_fromStruct(J, nullptr);
}
void no_ints(js_State* J) {
    IntArray_fromStruct(J, nullptr);
}

class ArraysFromC : public ::testing::Test {
  protected:
    void SetUp() override {
        state_ = script::create_state({});
        ASSERT_TRUE(state_);
        kaxo::init_bytearray(J());
        kaxo::init_intarray(J());
        const std::pair<const char*, js_CFunction> functions[] = {{"MakeBytes", make_bytes},
                                                                  {"MakeInts", make_ints},
                                                                  {"NoBytes", no_bytes},
                                                                  {"NoInts", no_ints}};
        for (const auto& [name, function] : functions) {
            js_newcfunction(J(), function, name, 0);
            js_setglobal(J(), name);
        }
    }
    js_State* J() { return state_.get(); }

    // The script's result as text, or its error's text.
    std::string run(const char* source) {
        if (js_ploadstring(J(), "[test]", source)) return script::error_text(J(), -1);
        js_pushundefined(J());
        std::string text = js_pcall(J(), 0) ? script::error_text(J(), -1) : js_tostring(J(), -1);
        js_pop(J(), 1);
        return text;
    }

    script::State state_;
};

TEST_F(ArraysFromC, FilledRecordsReachTheScript) {
    EXPECT_EQ(run("var b = MakeBytes(); [b.length, b.alloc_size, b.ToArray(),"
                  " b instanceof ByteArray].join(' ')"),
              "3 32768 1,2,3 false");
    EXPECT_EQ(run("var i = MakeInts(); [i.length, i.alloc_size, i.ToArray()].join(' ')"),
              "2 1024 -5,70000");
}

TEST_F(ArraysFromC, AMissingRecordIsAnError) {
    for (const char* call : {"NoBytes()", "NoInts()"}) {
        const std::string source =
            std::string("try { ") + call + "; 'ran' } catch (e) { e.message }";
        EXPECT_EQ(run(source.c_str()), "Out of memory") << call;
    }
}

} // namespace
