// The whole life of a plug-in module across runs: loaded in one interpreter, shut down after
// the run, started again in the next interpreter before `Setup()`, never loaded twice.
#include "core/kaxo.h"
#include "dos/libraries.h"
#include "script/define.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using kaxo::dos_program::init_loaded_libraries;
using kaxo::dos_program::library_functions;
using kaxo::dos_program::shutdown_loaded_libraries;

class ModuleLife : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(KAXO_TEST_MODULES);
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    // A new run's interpreter with the module functions.
    static script::State new_run() {
        script::State state = script::create_state({});
        script::define_functions(state.get(), library_functions());
        return state;
    }

    // The number that `code` gives, or -1 when it fails.
    static double evaluate(js_State* J, const char* code) {
        if (js_ploadstring(J, "[test]", code) != 0) return -1;
        js_pushundefined(J);
        if (js_pcall(J, 0) != 0) {
            js_pop(J, 1);
            return -1;
        }
        const double value = js_isnumber(J, -1) ? js_tonumber(J, -1) : -2;
        js_pop(J, 1);
        return value;
    }

    std::filesystem::path previous_;
};

TEST_F(ModuleLife, StartsAgainInEveryRunAndIsNeverLoadedTwice) {
    script::State run1 = new_run();
    ASSERT_EQ(evaluate(run1.get(), "LoadLibrary('counter'); LoadLibrary('adder'); 0"), 0);
    EXPECT_EQ(evaluate(run1.get(), "CounterInits()"), 1);
    ASSERT_NE(Kaxo.loaded_libraries, nullptr);
    EXPECT_STREQ(Kaxo.loaded_libraries->name, "adder");
    EXPECT_EQ(Kaxo.loaded_libraries->shutdown, nullptr);
    EXPECT_TRUE(Kaxo.loaded_libraries->initialised);

    run1.reset();
    shutdown_loaded_libraries();
    for (const LoadedLibrary* l = Kaxo.loaded_libraries; l; l = l->next)
        EXPECT_FALSE(l->initialised) << l->name;

    script::State run2 = new_run();
    // Before the plug-in step the new interpreter has no module API.
    EXPECT_EQ(evaluate(run2.get(), "typeof CounterInits == 'undefined' ? 0 : 1"), 0);
    init_loaded_libraries(run2.get());
    EXPECT_EQ(evaluate(run2.get(), "CounterInits()"), 2);
    EXPECT_EQ(evaluate(run2.get(), "CounterShutdowns()"), 1);
    EXPECT_EQ(evaluate(run2.get(), "AdderInits()"), 2) << "started again without a shutdown";
    EXPECT_EQ(evaluate(run2.get(), "LoadLibrary('counter'); CounterInits()"), 2);
    init_loaded_libraries(run2.get());
    EXPECT_EQ(evaluate(run2.get(), "CounterInits()"), 2) << "started once per run";
    EXPECT_EQ(evaluate(run2.get(), "GetLoadedLibraries().length"), 2);
    run2.reset();
    shutdown_loaded_libraries();
}

} // namespace
