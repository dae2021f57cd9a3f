// The script functions of the VGM player: `VgmLoad`, `VgmPlay`, `VgmStop`, `VgmDiscard`,
// `VgmPos`.
#include "dos/vgm.h"

#include "core/kaxo.h"
#include "core/util.h"
#include "core/zip_names.h"
#include "dos/screen.h"
#include "script/define.h"

#include <allegro.h>

#include <cstdio>
#include <string>

namespace kaxo::dos_program {

namespace {

using std::memory_order_relaxed;

// Whether the callback is installed; only the script's thread reads and writes it.
bool playing = false;

void install() {
    if (install_int_ex(vgm_timer_handler, vgm_timer_period) != 0) {
        playing = false;
        script::fail("Failed to install VGM timer");
    }
    playing = true;
}

// Removing the callback waits for a call that is running: afterwards the chip and the song
// belong to the script's thread alone.
void stop() {
    remove_int(vgm_timer_handler);
    playing = false;
    vgm_silence();
}

void vgm_pos(script::Call& call) {
    call.result(vgm_state.position.load(memory_order_relaxed));
}

void vgm_play(script::Call&) {
    if (!vgm_state.data.load(memory_order_relaxed)) return;
    remove_int(vgm_timer_handler);
    vgm_state.position.store(0, memory_order_relaxed);
    vgm_state.wait.store(0, memory_order_relaxed);
    install();
}

void vgm_stop(script::Call&) {
    stop();
}

void vgm_discard(script::Call&) {
    stop();
    vgm_release_song();
}

// The probe writes the chip's timer registers, so a song that plays holds still meanwhile and
// goes on from where it was when the chip is not found.
bool probe_between_calls() {
    const bool was_playing = playing;
    if (was_playing) remove_int(vgm_timer_handler);
    const bool present = vgm_probe_chip();
    if (was_playing && !present) install();
    return present;
}

void vgm_load(script::Call& call) {
    const std::string name = call.string(1);
    if (Kaxo.midi_available)
        script::fail("VGM OPL2 does only work when Allegro FM sound is disabled (-f on command "
                     "line or in Kaxo.INI)");
    if (!probe_between_calls()) script::fail("OPL2 not detected!");
    stop();
    vgm_release_song();

    std::uint8_t* file = nullptr;
    std::size_t size = 0;
    const bool read = name.find('=') != std::string::npos
                          ? read_zipfile1(name.c_str(), &file, &size)
                          : ut_read_file(name.c_str(), &file, &size);
    if (!read) script::fail("Could not read VGM '%s'", name.c_str());
    if (const char* error = vgm_take_song(file, size)) script::fail("%s", error);
}

constexpr script::Function functions[] = {
    {"VgmPos", 0, script::native<vgm_pos>},         {"VgmPlay", 0, script::native<vgm_play>},
    {"VgmStop", 0, script::native<vgm_stop>},       {"VgmLoad", 1, script::native<vgm_load>},
    {"VgmDiscard", 0, script::native<vgm_discard>},
};

} // namespace

void init_vgm(js_State* J) {
    if (Kaxo.logfile) {
        std::fprintf(Kaxo.logfile, ">>> VGM playback resolution is %dHz\n", vgm_calls_per_second);
        std::fflush(Kaxo.logfile);
    }
    lock_resident();
    script::define_functions(J, functions);
}

void shutdown_vgm() {
    stop();
}

} // namespace kaxo::dos_program
