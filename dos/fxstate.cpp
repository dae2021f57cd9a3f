// `FxState`: a snapshot of the whole Glide rendering state, an opaque block that only the
// driver understands, taken by the constructor and made current again by `Set()`.
#include "dos/fx.h"

#include <cstdlib>
#include <new>

namespace kaxo::dos_program {

namespace {

constexpr const char* tag = "FxState";

void finalize(js_State*, void* block) {
    std::free(block);
}

void construct(script::Call& call) {
    require_fx_driver();
    const FxI32 size = fx_query(GR_GLIDE_STATE_SIZE);
    if (size <= 0) script::fail("Can't determine value.");
    void* block = std::malloc(static_cast<std::size_t>(size));
    if (!block) throw std::bad_alloc();
    grGlideGetState(block);
    try {
        script::push_userdata(call.state(), tag, block, finalize, script::Prototype::constructor);
    } catch (...) {
        std::free(block);
        throw;
    }
    call.result_pushed();
}

void set(script::Call& call) {
    void* block = call.userdata(0, tag);
    require_fx_driver();
    grGlideSetState(block);
}

constexpr script::Function methods[] = {{"Set", 0, script::native<set>}};

} // namespace

void init_fxstate(js_State* J) {
    script::define_class(J, {tag, tag, 0, script::native<construct>, methods});
}

} // namespace kaxo::dos_program
