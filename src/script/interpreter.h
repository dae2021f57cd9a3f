// Ownership of one interpreter state for one run.
#pragma once

#include <mujs.h>

#include <memory>

namespace script {

struct StateDeleter {
    void operator()(js_State* J) const noexcept { js_freestate(J); }
};
using State = std::unique_ptr<js_State, StateDeleter>;

struct Hooks {
    js_Alloc alloc = nullptr;
    js_Panic panic = nullptr;
    js_Report report = nullptr;
};

// A new state with the given hooks and the registry slot that pending errors use; empty when
// the interpreter could not be created.
State create_state(const Hooks& hooks);

} // namespace script
