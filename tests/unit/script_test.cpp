// The bridge between interpreter jumps and C++ exceptions, in both directions.
#include "script/define.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

// Number of Tracked objects now living, shared by the tests. It must return to 0, or a destructor
// was skipped.
int alive = 0;

// Counts in the default constructor only, so it must not be copied: a copy would count down
// without having counted up.
struct Tracked {
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
};

// The conversion in number(1) can run a script's valueOf, which may throw while both locals are
// alive. A plain interpreter jump would skip their destructors.
void convert_while_holding(script::Call& call) {
    const Tracked held;
    const std::string text(1000, 'x'); // a heap owner too
    call.result(call.number(1) + static_cast<double>(text.size()));
}

void long_message(script::Call&) {
    // The temporary string lives until the end of the full expression, so its pointer stays valid
    // while the message is formatted.
    script::fail("%s", std::string(1000, 'm').c_str());
}

void no_memory(script::Call&) {
    const Tracked held;
    throw std::bad_alloc();
}

void returns_text(script::Call& call) {
    // The length is given because a view made from the bare literal would stop at the NUL.
    call.result(std::string_view("a\0b", 3));
}

struct Record {
    static constexpr const char* tag = "Record";
    Tracked tracked;
};

void make_record(script::Call& call) {
    // The unique_ptr hands the record over to the interpreter. The new object is then already on
    // the stack, so result_pushed is called instead of result.
    script::push_record(call.state(), std::make_unique<Record>(), script::Prototype::constructor);
    call.result_pushed();
}

void record_get(script::Call& call) {
    // Called for its check of the receiver; the record itself is not needed.
    call.self<Record>();
    call.result(1);
}

constexpr script::Function functions[] = {
    {"Convert", 1, script::native<convert_while_holding>},
    {"LongMessage", 0, script::native<long_message>},
    {"NoMemory", 0, script::native<no_memory>},
    {"Text", 0, script::native<returns_text>},
};

class Bridge : public ::testing::Test {
  protected:
    void SetUp() override {
        state_ = script::create_state({});
        ASSERT_TRUE(state_);
        script::define_functions(J(), functions);
    }
    js_State* J() { return state_.get(); }

    // Runs `source`; the error text, or "" when it ran.
    std::string run(const char* source) {
        if (js_ploadstring(J(), "[test]", source)) return script::error_text(J(), -1);
        // js_pcall expects the function with its this value above it; undefined is passed here,
        // with no arguments.
        js_pushundefined(J());
        if (js_pcall(J(), 0)) {
            std::string text = script::error_text(J(), -1);
            js_pop(J(), 1);
            return text;
        }
        // A successful call leaves its result on the stack, which must go to keep the stack level
        // between runs.
        js_pop(J(), 1);
        return "";
    }

    std::string value_of(const char* expression) {
        // run drops the script's value, so it is carried out through a global variable.
        const std::string source = std::string("result = String(") + expression + ")";
        EXPECT_EQ(run(source.c_str()), "");
        js_getglobal(J(), "result");
        // The characters belong to the interpreter, so they are copied before the value is popped.
        std::string text = js_tostring(J(), -1);
        js_pop(J(), 1);
        return text;
    }

    script::State state_;
};

TEST_F(Bridge, AScriptErrorInAConversionRunsEveryDestructorAndKeepsItsValue) {
    // The script rethrows anything but its own RangeError, which would then appear as error text
    // from run.
    EXPECT_EQ(run("try { Convert({ valueOf: function () { throw new RangeError('own'); } }); }"
                  "catch (e) { if (!(e instanceof RangeError) || e.message !== 'own') throw e; }"),
              "");
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(value_of("Convert(5)"), "1005");
}

TEST_F(Bridge, MessagesAreNotCut) {
    const std::string text = run("LongMessage()");
    EXPECT_NE(text.find(std::string(1000, 'm')), std::string::npos) << text.size();
}

TEST_F(Bridge, OutOfMemoryIsAScriptError) {
    EXPECT_EQ(run("try { NoMemory(); } catch (e) { if (e.message !== 'Out of memory') throw e; }"),
              "");
    EXPECT_EQ(alive, 0);
}

TEST_F(Bridge, ResultsArePushedAfterTheBinding) {
    EXPECT_EQ(value_of("Text().length"), "1"); // the interpreter's strings end at a NUL
}

TEST_F(Bridge, ClassesHaveTheirAttributesAndBothPrototypes) {
    constexpr script::Function methods[] = {{"Get", 2, script::native<record_get>}};
    script::define_class(J(), {"Thing", "Word", 1, script::native<make_record>, methods});
    EXPECT_EQ(value_of("Thing.length"), "1");
    EXPECT_EQ(value_of("Thing.prototype.Get.length"), "2");
    // The assignment inside the argument yields the global object, whose property Thing is
    // examined.
    EXPECT_EQ(value_of("Object.getOwnPropertyDescriptor(global_ = this, 'Thing').enumerable"),
              "false");
    EXPECT_EQ(value_of("(function(){ var d = Object.getOwnPropertyDescriptor(Thing.prototype,"
                       "'Get'); return d.writable || d.enumerable || d.configurable; })()"),
              "false");
    EXPECT_EQ(value_of("new Thing() instanceof Thing"), "true");
    js_getregistry(J(), "Thing");
    EXPECT_TRUE(js_hasproperty(J(), -1, "Get"));
    // js_hasproperty pushes the value it finds, so both that and the prototype are popped.
    js_pop(J(), 2);
    const std::string wrong = run("Thing.prototype.Get.call({})");
    EXPECT_NE(wrong.find("TypeError"), std::string::npos) << wrong;
}

TEST_F(Bridge, RecordsAreFreedWithTheirObjects) {
    constexpr script::Function none[] = {{"Get", 0, script::native<returns_text>}};
    script::define_class(J(), {"Thing", "Thing", 0, script::native<make_record>, none});
    EXPECT_EQ(run("for (var i = 0; i < 100; i++) new Thing();"), "");
    // No variable keeps the objects, so a forced collection has to finalize them and free their
    // records.
    js_gc(J(), 0);
    EXPECT_EQ(alive, 0);
}

} // namespace
