// Media functions seen from a script in an interpreter of their own: joystick polling through a
// driver that the test hands to the media library, and bitmaps that native code makes.
#include "core/kaxo.h"
#include "media/bitmap.h"
#include "media/media.h"
#include "script/guard.h"
#include "script/interpreter.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int fake_joystick_id = AL_ID('T', 'E', 'S', 'T');
// Counts the calls of fake_poll. The test asks only for more than 0, so it does not fix how often
// the library polls.
int polls = 0;

// Reached through fake_joystick_driver when the joystick starts. It describes one pad in Allegro's
// global joy array, and its 0 reports success. No calibration flag is set, so the script later
// reads p.calibrate as false.
int fake_init() {
    num_joysticks = 1;
    JOYSTICK_INFO& pad = joy[0];
    pad.flags = JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
    pad.num_sticks = 2;
    pad.num_buttons = 4;
    static const char* const stick_names[] = {"Left", "Right"};
    static const char* const axis_names[] = {"X", "Y"};
    static const char* const button_names[] = {"A", "B", "X", "Y"};
    for (int s = 0; s < 2; ++s) {
        pad.stick[s].flags = JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
        pad.stick[s].num_axis = 2;
        pad.stick[s].name = stick_names[s];
        for (int a = 0; a < 2; ++a)
            pad.stick[s].axis[a].name = axis_names[a];
    }
    for (int b = 0; b < 4; ++b)
        pad.button[b].name = button_names[b];
    return 0;
}

void fake_exit() {}

// Each poll moves the left stick fully right and presses button B.
int fake_poll() {
    // The positions suit the range of -128 to 127 that the signed flag announces. What is not set
    // here, such as button A, stays 0 and reads as false in the script.
    ++polls;
    joy[0].stick[0].axis[0].pos = 127;
    joy[0].stick[0].axis[0].d2 = 1;
    joy[0].stick[1].axis[1].pos = -64;
    joy[0].button[1].b = 1;
    return 0;
}

int no_data() {
    return 0;
}

const char* fake_calibrate_name(int) {
    return nullptr;
}

int fake_calibrate(int) {
    return -1;
}

// The fields go by position: the two no_data entries are the hooks that save and load calibration
// data, and the last two are the calibration hooks, whose null and -1 reach the script as null and
// as a thrown error.
JOYSTICK_DRIVER fake_joystick_driver = {
    fake_joystick_id, "",      "",      "Test pad",          fake_init,     fake_exit,
    fake_poll,        no_data, no_data, fake_calibrate_name, fake_calibrate};

// TRUE lets autodetection try the driver, and the entry with a null driver ends the list.
_DRIVER_INFO fake_joystick_list[] = {
    {fake_joystick_id, &fake_joystick_driver, TRUE},
    {0, nullptr, 0},
};

class Script : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { install_allegro(SYSTEM_NONE, &errno, atexit); }
    void SetUp() override { state_ = script::create_state({}); }
    void TearDown() override { state_.reset(); }
    // The text of `expression`, or the error it threw.
    std::string eval(const std::string& expression) {
        // String() uses only its first argument, so an expression with commas needs parentheses of
        // its own. Loading and running each leave one value on failure, the error, and success
        // leaves the result, so a single pop balances the stack on every path.
        js_State* J = state_.get();
        std::string out;
        if (js_ploadstring(J, "[test]", ("String(" + expression + ")").c_str()) != 0 ||
            (js_pushundefined(J), js_pcall(J, 0)) != 0)
            out = "error: ";
        out += js_trystring(J, -1, "?");
        js_pop(J, 1);
        return out;
    }
    script::State state_;
};

TEST_F(Script, JoystickPollsThroughTheInstalledDriver) {
    js_State* J = state_.get();
    // The platform's list of joystick drivers is the test's while the joystick starts.
    _DRIVER_INFO* (*platform_list)() = system_driver->joystick_drivers;
    // The system driver is shared by the whole program, so its own list goes back as soon as
    // init_joystick has returned.
    system_driver->joystick_drivers = [] { return fake_joystick_list; };
    kaxo::media::init_joystick(J);
    system_driver->joystick_drivers = platform_list;
    EXPECT_EQ(eval("JOYSTICK_AVAILABLE.valueOf()"), "true");
    EXPECT_EQ(eval("NUM_JOYSTICKS.valueOf()"), "1");
    // The undeclared p becomes a global of the interpreter, so the later eval calls read this same
    // poll result.
    EXPECT_EQ(eval("(p = JoystickPoll(0), [p.sticks.length, p.sticks[0].axis.length, "
                   "p.sticks[1].axis.length, p.buttons.length])"),
              "2,2,2,4");
    EXPECT_GT(polls, 0);
    EXPECT_EQ(eval("[p.digital, p.analogue, p.signed, p.unsigned, p.calibrate]"),
              "true,true,true,false,false");
    EXPECT_EQ(eval("[p.sticks[0].name, p.sticks[0].axis[0].name, p.sticks[0].axis[0].pos, "
                   "p.sticks[0].axis[0].d2, p.sticks[1].axis[1].pos]"),
              "Left,X,127,1,-64");
    EXPECT_EQ(eval("[p.buttons[0].state, p.buttons[1].state, p.buttons[1].name]"), "false,true,B");
    EXPECT_EQ(eval("JoystickPoll(1)"), "error: Error: Joystick number out of range (1 > 1).");
    EXPECT_EQ(eval("JoystickPoll(-1)"), "error: Error: Joystick number out of range (-1 > 1).");
    EXPECT_EQ(eval("JoystickCalibrateName(0)"), "null");
    EXPECT_EQ(eval("JoystickCalibrate(0)"), "error: Error: Can't calibrate joystick");
    kaxo::media::shutdown_joystick();
    EXPECT_EQ(Kaxo.joystick_available, 0);
}

TEST_F(Script, NativeCodeMakesBitmapsFromRgbaBytes) {
    js_State* J = state_.get();
    // The colour layout of a 32-bit screen mode.
    _rgb_r_shift_32 = 16;
    _rgb_g_shift_32 = 8;
    _rgb_b_shift_32 = 0;
    _rgb_a_shift_32 = 24;
    BITMAP* screen_bitmap = create_bitmap_ex(32, 20, 10);
    Kaxo.render_bm = Kaxo.current_bm = screen_bitmap;
    kaxo::media::init_bitmap(J);
    kaxo::media::init_gfx(J);
    const std::uint8_t rgba[] = {255, 0, 0, 255, 1, 2, 3, 4, 9, 8, 7, 6};
    // Native code may throw a script error, which protect turns into false with the error left on
    // the stack. On success js_setglobal takes the new bitmap off the stack.
    ASSERT_TRUE(script::protect(J, [&] {
        Bitmap_fromRGBA(J, rgba, 3, 1);
        js_setglobal(J, "made");
    }));
    EXPECT_EQ(eval("[made.width, made.height, made.filename]"), "3,1,<<buffer>>");
    EXPECT_EQ(eval("made.GetPixel(0, 0).toString(16)"), "ffff0000");
    EXPECT_EQ(eval("made.GetPixel(1, 0).toString(16)"), "ff010203") << "alpha forced on";
    // The global keeps the object alive, so the pointer stays valid after the pop. Reading the
    // pixel natively shows the stored alpha, which the script's GetPixel replaces with 255.
    js_getglobal(J, "made");
    BITMAP* made = kaxo::media::to_bitmap(J, -1);
    js_pop(J, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(getpixel(made, 2, 0)), 0x06090807u) << "its own alpha";
    EXPECT_EQ(eval("(SetRenderBitmap(made), SizeX())"), "3") << "a render target";
    EXPECT_EQ(eval("(SetRenderBitmap(null), SizeX())"), "20");
    EXPECT_EQ(eval("typeof made.DrawTrans"), "function");
    // This asks for 40000 × 40000 × 4 = 6.4 billion bytes while rgba holds just 3 pixels, so the
    // call has to fail before it copies them.
    EXPECT_FALSE(script::protect(J, [&] { Bitmap_fromRGBA(J, rgba, 40000, 40000); }))
        << "a bitmap too large for memory was made";
    EXPECT_STREQ(js_trystring(J, -1, "?"), "Error: Out of memory");
    js_pop(J, 1);
    // The order matters: the interpreter goes first, then the pointers in Kaxo, and the bitmap
    // last, so nothing is left pointing at a freed bitmap.
    state_.reset();
    Kaxo.render_bm = Kaxo.current_bm = nullptr;
    destroy_bitmap(screen_bitmap);
}

TEST_F(Script, EveryRunStartsWithTheDefaultMissingCharacter) {
    kaxo::media::init_font(state_.get());
    EXPECT_EQ(eval("(SetMissingCharacter('?'), 0)"), "0");
    EXPECT_EQ(allegro_404_char, '?');
    // The next run: a new interpreter, the media library still the same.
    state_ = script::create_state({});
    // The character is a global of Allegro that outlives the interpreter, so init_font has to set
    // it again; a new state alone would leave '?' in place.
    kaxo::media::init_font(state_.get());
    EXPECT_EQ(allegro_404_char, '^') << "the last run's replacement character was kept";
}

} // namespace
