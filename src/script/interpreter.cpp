/*
 * Creates an interpreter, installs the hooks given, then makes the registry slot for raised errors
 * under `protect`; if that step fails, the new state is freed.
 */
#include "script/interpreter.h"

#include "script/guard.h"

namespace script {

State create_state(const Hooks& hooks) {
    State state(js_newstate(hooks.alloc, nullptr, 0));
    if (!state) return state;
    js_State* J = state.get();
    if (hooks.panic) js_atpanic(J, hooks.panic);
    if (hooks.report) js_setreport(J, hooks.report);
    const bool made = protect(J, [&] {
        js_pushundefined(J);
        js_setregistry(J, raised_slot);
    });
    if (!made) state.reset();
    return state;
}

} // namespace script
