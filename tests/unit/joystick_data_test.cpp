// Joystick calibration files that are no UTF-8 text are refused before the media library's
// configuration reader, which never ends on them, sees them.
#include "media/joystick_data.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JoystickData, TextThatIsNoUtf8IsRefusedAtOnce) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // Found by the fuzz harness: 35 bytes of broken sequences that the reader loops on.
    const std::string damaged = std::string(KAXO_TEST_FIXTURES) + "/damaged/joystick.cfg";
    EXPECT_NE(kaxo::media::load_joystick_file(damaged.c_str()), 0);
    EXPECT_NE(kaxo::media::load_joystick_file("no/such/file.cfg"), 0);
}

} // namespace
