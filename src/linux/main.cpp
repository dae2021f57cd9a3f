// The Linux program: its command line, its module lists and how it shows a frame.
#include "core/arrays.h"
#include "core/file.h"
#include "core/ini.h"
#include "core/kaxo.h"
#include "core/run.h"
#include "core/startup.h"
#include "linux/linux_funcs.h"
#include "linux/screen.h"
#include "mpeg1_module.h"

namespace {

using namespace kaxo;

constexpr ModuleInit modules[] = {
    linux_program::init_funcs, init_file, init_zip, init_intarray, init_bytearray, init_inifile,
};

// Started just before `Setup()`, in this order.
constexpr ModuleInit late_modules[] = {
    init_mpeg1,
};

constexpr const char* boot_scripts[] = {
    "JSBOOT/func.js",
    "JSBOOT/color.js",
    "JSBOOT/file.js",
    "JSBOOT/socket.js",
};

} // namespace

int main(int argc, char** argv) {
    configure(argc, argv, {linux_program::version, "utnxlrsfahw:b:j:", &Kaxo.fullscreen});
    Platform platform{};
    platform.version = linux_program::version;
    platform.modules = modules;
    platform.late_modules = late_modules;
    platform.boot_scripts = boot_scripts;
    platform.graphics_driver = linux_program::graphics_driver;
    platform.present = linux_program::present;
    platform.remap_ctrl_enter = true;
    platform.echo_messages = true;
    run_program(platform);
}
