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

// What the check lets through and what it stops: whole sequences of one to four bytes pass,
// cut or stray ones and a NUL don't.
TEST(JoystickData, Utf8TextIsTold) {
    const struct {
        const char* what;
        std::string text;
        bool passes;
    } cases[] = {
        {"plain text", "[joystick]\njoytype = 0\n", true},
        {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE", true},
        {"nothing", "", true},
        {"a NUL", std::string("a\0b", 3), false},
        {"a lone continuation byte", "a\x80", false},
        {"a sequence cut at the end", "a\xE2\x82", false},
        {"a byte no sequence has", "\xFF", false},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.text.data());
        EXPECT_EQ(kaxo::media::is_utf8_text({bytes, c.text.size()}), c.passes) << c.what;
    }
}

} // namespace
