// The modules that both programs register at every run, before the graphics mode is set, in
// this order: the media API, the core's files, archives, arrays and ini files, and sockets. Each
// program brings its own global functions and network functions, and may add modules of its own
// after the others.
#pragma once

#include "core/arrays.h"
#include "core/file.h"
#include "core/ini.h"
#include "core/run.h"
#include "media/media.h"
#include "net/net.h"

#include <array>

namespace kaxo::program {

template <ModuleInit funcs, ModuleInit network, ModuleInit... own>
inline constexpr std::array<ModuleInit, 16 + sizeof...(own)> run_modules = {
    media::init_sound,  media::init_midi, funcs,         media::init_gfx,      media::init_color,
    media::init_bitmap, media::init_font, init_file,     media::init_joystick, network,
    init_socket,        init_zip,         init_intarray, init_bytearray,       media::init_flic,
    init_inifile,       own...,
};

} // namespace kaxo::program
