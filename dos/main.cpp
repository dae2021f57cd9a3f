// The DOS program: its command line, its module lists, its plug-in modules, and how it shows a
// frame and leaves the screen.
#include "core/arrays.h"
#include "core/file.h"
#include "core/ini.h"
#include "core/kaxo.h"
#include "core/run.h"
#include "core/startup.h"
#include "dos/dos_funcs.h"
#include "dos/fx.h"
#include "dos/libraries.h"
#include "dos/lowlevel.h"
#include "dos/network.h"
#include "dos/screen.h"
#include "dos/text_console.h"
#include "dos/vgm.h"
#include "edit/editor.h"
#include "media/media.h"
#include "media/picture_formats.h"
#include "media/session.h"
#include "net/net.h"
#include "program/modules.h"

#include <csignal>

namespace {

using namespace kaxo;

constexpr auto& modules =
    program::run_modules<dos_program::init_funcs, dos_program::init_network, dos_program::init_vgm,
                         dos_program::init_lowlevel, dos_program::init_fx,
                         dos_program::init_texinfo, dos_program::init_fxstate>;

// Loaded plug-in modules take the place of built-in ones.
constexpr ModuleInit late_modules[] = {dos_program::init_loaded_libraries};

constexpr Routine shutdown[] = {
    dos_program::shutdown_loaded_libraries,
    dos_program::shutdown_fx,
    dos_program::shutdown_vgm,
    media::shutdown_flic,
    media::shutdown_midi,
    media::shutdown_sound,
    media::shutdown_joystick,
};

dos_program::TextConsole console;
// Every byte above 127 is a character of the code page that the keyboard types.
const edit::Terminal terminal{console, dos_program::dos_look, dos_program::dos_keys,
                              dos_program::dos_viewer_keys, 255};

int edit_script(const char* script, bool lines50, const char* last_error) {
    return edit::edi_edit(terminal, script, lines50, last_error);
}

constexpr const char* boot_scripts[] = {
    "JSBOOT/func.js", "JSBOOT/color.js", "JSBOOT/file.js", "JSBOOT/3dfx.js", "JSBOOT/socket.js",
};

} // namespace

int main(int argc, char** argv) {
    configure(argc, argv, {dos_program::version, "tnxlrsfahw:b:j:", nullptr});
    // Ctrl+C ends neither a run nor the editor.
    std::signal(SIGINT, SIG_IGN);
    media::install_sound_input_drivers();
    // The media layer's picture formats alone: the DOS program saves no PNG files, and has
    // neither the QOI nor the WEBP module, so it reads and writes no such files either.
    media::set_picture_formats(media::media_picture_formats);
    Platform platform{};
    platform.version = dos_program::version;
    platform.media = &media::session;
    platform.modules = modules;
    platform.late_modules = late_modules;
    platform.shutdown = shutdown;
    platform.boot_scripts = boot_scripts;
    platform.graphics_driver = dos_program::graphics_driver;
    platform.present = dos_program::present_frame;
    platform.timer_started = dos_program::timer_started;
    platform.media_closed = dos_program::text_mode;
    platform.service = socket_tick;
    platform.edit = edit_script;
    platform.remap_ctrl_enter = false;
    platform.echo_messages = false;
    run_program(platform);
}
