// The 3dfx Glide binding: whether the fx functions exist (the driver file is there or not),
// opening and closing the Glide screen, the error callback handed to Glide, and the frame's
// end while a Glide screen is in use. The script functions over Glide are `fx_api.cpp`, the
// state snapshots `fxstate.cpp`, the textures and frame-buffer writes `texinfo.cpp`.
#pragma once

#include "script/call.h"
#include "script/define.h"

#include <glide.h>
#include <mujs.h>

#include <span>

namespace kaxo::dos_program {

// The text of every fx call that needs the driver when its file is missing.
inline constexpr const char* missing_driver_text =
    "GLIDE3X.DXE missing, please run one of the V_x.BAT scripts to get the driver matching your "
    "hardware! All 3dfx functions are disabled!";

// Whether this run found the driver file; the classes that exist without it throw
// `missing_driver_text` instead of calling Glide.
bool fx_driver_present();
void require_fx_driver();

// `grGet` of a query with one 4-byte answer; throws "Can't determine value." when the driver
// gives none.
FxI32 fx_query(FxU32 query);

// `fxInit` and `fxShutdown`, the first two rows of the function table.
void fx_init(script::Call& call);
void fx_shutdown(script::Call& call);
// All 76 functions in their order of registration.
std::span<const script::Function> fx_functions();

void init_fx(js_State* J);
void shutdown_fx();

// The frame's end: the Glide buffer swap while a Glide screen is in use, else the copy of the
// default render bitmap.
void present_frame();

// For tests: the Glide screen that is open, 0 for none.
GrContext_t fx_context();

void init_fxstate(js_State* J);
void init_texinfo(js_State* J);

} // namespace kaxo::dos_program
