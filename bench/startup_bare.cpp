// The yardstick for starting Kaxo: the plainest program over the same media library that opens
// the same 640 x 480 window at 32 bits with the same input and sound drivers, shows one frame
// and ends. bench/run times it against Kaxo running a script that does the same.
#include <allegro.h>

#include <cstdio>

namespace {
constexpr int width = 640;
constexpr int height = 480;
constexpr int depth = 32;
constexpr int box = 100;
} // namespace

int main() {
    if (allegro_init() != 0) return 1;
    install_timer();
    install_keyboard();
    install_mouse();
    set_color_depth(depth);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, width, height, 0, 0) != 0) {
        std::fprintf(stderr, "no %d x %d window: %s\n", width, height, allegro_error);
        return 1;
    }
    install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr);
    BITMAP* frame = create_bitmap(SCREEN_W, SCREEN_H);
    clear_to_color(frame, 0);
    rectfill(frame, box / 10, box / 10, box, box, makecol(255, 0, 0));
    blit(frame, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    destroy_bitmap(frame);
    return 0;
}
END_OF_MAIN()
