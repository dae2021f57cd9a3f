// The Linux program: its command line, its module lists and how it shows a frame.
#include "core/arrays.h"
#include "core/file.h"
#include "core/ini.h"
#include "core/kaxo.h"
#include "core/run.h"
#include "core/startup.h"
#include "curl.dxelib/curl_module.h"
#include "edit/editor.h"
#include "genpdf.dxelib/pdf_api.h"
#include "gifanim.dxelib/gifanim_api.h"
#include "gl_module.h"
#include "linux/alsa_cleanup.h"
#include "linux/linux_funcs.h"
#include "linux/linux_keys.h"
#include "linux/network.h"
#include "linux/screen.h"
#include "linux/window_console.h"
#include "media/bitmap.h"
#include "media/media.h"
#include "media/picture_formats.h"
#include "media/screen.h"
#include "media/session.h"
#include "mpeg1_module.h"
#include "nanosvg.dxelib/svg_api.h"
#include "net/net.h"
#include "neural.dxelib/neural_api.h"
#include "noise.dxelib/noise_api.h"
#include "png_module.h"
#include "program/modules.h"
#include "qoi.h"
#include "qoi_module.h"
#include "sqlite.dxelib/sqlite_module.h"
#include "vorbis.dxelib/vorbis_api.h"
#include "webp.h"

#include <X11/Xlib.h>
#include <csignal>
#include <unistd.h>

namespace {

using namespace kaxo;

constexpr auto& modules =
    program::run_modules<linux_program::init_funcs, linux_program::init_network>;

// Started just before `Setup()`, in the order of the built-in module list.
constexpr ModuleInit late_modules[] = {
    media::register_jpeg_type,
    media::register_png_type,
    png::init_png,
    qoi::init_qoi,
    webp::init_webp,
    init_sqlite,
    init_curl,
    init_noise,
    init_neural,
    init_nanosvg,
    init_mpeg1,
    init_genpdf,
    init_vorbis,
    init_gifanim,
    init_gl,
};

constexpr Routine shutdown[] = {
    shutdown_gl,           media::shutdown_flic,     media::shutdown_midi,
    media::shutdown_sound, media::shutdown_joystick, linux_program::free_alsa_configuration,
};

// The picture formats: those of the media layer, and QOI and WEBP, which the modules read.
constexpr const char* qoi_types[] = {"qoi"};
constexpr const char* webp_types[] = {"wep", "web", "webp"};
constexpr media::PictureFormat picture_formats[] = {
    media::bmp_format,
    media::pcx_format,
    media::tga_format,
    media::jpeg_format,
    media::with_saver(media::png_format, "SavePngImage", media::save_png_file),
    {qoi_types, "QOI", qoi::load_pf, "SaveQoiImage", qoi::save_bitmap},
    {webp_types, "WEBP", webp::load_pf, "SaveWebpImage", webp::save_bitmap},
};

constexpr const char* boot_scripts[] = {
    "JSBOOT/func.js",
    "JSBOOT/color.js",
    "JSBOOT/file.js",
    "JSBOOT/socket.js",
};

linux_program::WindowConsole console;
const edit::Terminal terminal{console, linux_program::linux_look, linux_program::linux_keys,
                              linux_program::linux_viewer_keys};

int edit_script(const char* script, bool lines50, const char* last_error) {
    return edit::edi_edit(terminal, script, lines50, last_error);
}

// The editor comes back after every run, so its window opens again at once.
void reopen_console() {
    console.init(Kaxo.lines50);
}

// Xlib's own handler for a lost display calls exit(), on whichever thread noticed: the media
// library's event thread then runs the shutdown handlers while the main thread still draws into
// the screen they tear down, and the program crashes. Without its display it cannot go on, so it
// ends at once, with no exit handler run.
[[noreturn]] int display_lost(Display*) {
    constexpr char text[] = "Kaxo: the connection to the display was lost\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    _exit(1);
}

} // namespace

int main(int argc, char** argv) {
    XSetIOErrorHandler(display_lost);
    linux_program::silence_alsa_errors();
    // A file size limit would end the program in the middle of a save: a write beyond it fails
    // instead, as on a full disk, and the save reports it and leaves the old file.
    std::signal(SIGXFSZ, SIG_IGN);
    configure(argc, argv, {linux_program::version, "utnxlrsfahw:b:j:", &Kaxo.fullscreen});
    media::set_picture_formats(picture_formats);
    Platform platform{};
    platform.version = linux_program::version;
    platform.media = &media::session;
    platform.modules = modules;
    platform.late_modules = late_modules;
    platform.shutdown = shutdown;
    platform.boot_scripts = boot_scripts;
    platform.graphics_driver = linux_program::graphics_driver;
    platform.present = media::present;
    platform.media_failure = linux_program::media_failure;
    platform.service = socket_tick;
    platform.remap_ctrl_enter = true;
    platform.echo_messages = true;
    platform.edit = edit_script;
    platform.before_editor = reopen_console;
    run_program(platform);
}
