// The Linux program: its command line, its module lists and how it shows a frame.
#include "core/arrays.h"
#include "core/file.h"
#include "core/ini.h"
#include "core/kaxo.h"
#include "core/run.h"
#include "core/startup.h"
#include "edit/editor.h"
#include "linux/linux_funcs.h"
#include "linux/screen.h"
#include "linux/window_console.h"

namespace {

using namespace kaxo;

constexpr ModuleInit modules[] = {
    linux_program::init_funcs, init_file, init_zip, init_intarray, init_bytearray, init_inifile,
};

constexpr const char* boot_scripts[] = {
    "JSBOOT/func.js",
    "JSBOOT/color.js",
    "JSBOOT/file.js",
    "JSBOOT/socket.js",
};

linux_program::WindowConsole console;
const edit::Terminal terminal{console, edit::linux_look, edit::linux_keys, edit::linux_viewer_keys};

int edit_script(const char* script, bool lines50, const char* last_error) {
    return edit::edi_edit(terminal, script, lines50, last_error);
}

// The editor comes back after every run, so its window opens again at once.
void reopen_console() {
    console.init(Kaxo.lines50);
}

} // namespace

int main(int argc, char** argv) {
    configure(argc, argv, {linux_program::version, "utnxlrsfahw:b:j:", &Kaxo.fullscreen});
    Platform platform{};
    platform.version = linux_program::version;
    platform.modules = modules;
    platform.boot_scripts = boot_scripts;
    platform.graphics_driver = linux_program::graphics_driver;
    platform.present = linux_program::present;
    platform.remap_ctrl_enter = true;
    platform.echo_messages = true;
    platform.edit = edit_script;
    platform.before_editor = reopen_console;
    run_program(platform);
}
