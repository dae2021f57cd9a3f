// Joystick calibration files that are no UTF-8 text are refused before the media library's
// configuration reader, which never ends on them, sees them.
#include "media/joystick_data.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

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

// The calibration text made in memory is what the media library's own saver writes to a file,
// and making it leaves the program's configuration as it was.
TEST(JoystickData, TextInMemoryIsWhatTheLibraryWrites) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_config_string("kaxo_test", "kept", "yes");
    char folder[] = "/tmp/kaxo-joystick-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/joy.cfg";
    ASSERT_EQ(save_joystick_data(file.c_str()), 0);
    std::ifstream in(file);
    const std::string written(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(written.find("[joystick]"), std::string::npos) << written;
    EXPECT_EQ(kaxo::media::joystick_data_text(), written);
    EXPECT_STREQ(get_config_string("kaxo_test", "kept", ""), "yes");
    std::remove(file.c_str());
    rmdir(folder);
}
