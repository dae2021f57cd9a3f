// A plug-in module that calls Glide through the names that the program exports.
#include "module.h"

#include <mujs.h>

#include <cstdint>

extern "C" const char* grGetString(std::uint32_t query);
extern "C" std::uint32_t grGet(std::uint32_t query, std::uint32_t bytes, std::int32_t* values);

namespace {

constexpr std::uint32_t vendor = 0xA3, boards = 0x0F;

void glide_vendor(js_State* J) {
    js_pushstring(J, grGetString(vendor));
}

void glide_boards(js_State* J) {
    // Stays -1 if `grGet` writes nothing, so a script can tell that from a count of 0.
    std::int32_t count = -1;
    grGet(boards, sizeof count, &count);
    js_pushnumber(J, count);
}

} // namespace

// Makes both functions globals of the interpreter passed in; a new interpreter needs this call
// again, since globals belong to one state.
DXE_EXPORT void init_glideuser(js_State* J) {
    js_newcfunction(J, glide_vendor, "GlideVendor", 0);
    js_setglobal(J, "GlideVendor");
    js_newcfunction(J, glide_boards, "GlideBoards", 0);
    js_setglobal(J, "GlideBoards");
}
