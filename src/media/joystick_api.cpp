// Joysticks through the media library's driver: polling, calibration and calibration files.
#include "core/kaxo.h"
#include "core/log.h"
#include "core/save.h"
#include "media/joystick_data.h"
#include "media/media.h"
#include "script/define.h"

#include <allegro.h>

#include <string>

namespace kaxo::media {

namespace {

struct Flag {
    const char* name;
    int bit;
};
// set_flags walks this table for the joystick and for each stick, so a row added here becomes a
// property on both.
constexpr Flag flags[] = {
    {"digital", JOYFLAG_DIGITAL},
    {"analogue", JOYFLAG_ANALOGUE},
    {"calib_digital", JOYFLAG_CALIB_DIGITAL},
    {"calib_analogue", JOYFLAG_CALIB_ANALOGUE},
    {"calibrate", JOYFLAG_CALIBRATE},
    {"signed", JOYFLAG_SIGNED},
    {"unsigned", JOYFLAG_UNSIGNED},
};

// Needs the target object on top of the script stack and leaves it there. Clear bits are stored as
// false, so a script finds each name whatever the flags are.
void set_flags(js_State* J, int bits) {
    for (const Flag& f : flags) {
        script::push(J, (bits & f.bit) != 0);
        script::set_property(J, -2, f.name);
    }
}

// Null text becomes an empty string, because a string_view must not be built from a null pointer.
void set_text(js_State* J, const char* name, const char* text) {
    script::push(J, std::string_view(text ? text : ""));
    script::set_property(J, -2, name);
}

void set_number(js_State* J, const char* name, double value) {
    script::push(J, value);
    script::set_property(J, -2, name);
}

// Valid numbers run from 0 to num_joysticks - 1: with two joysticks, 0 and 1 pass and 2 fails.
// Callers test joystick_available first, so without a joystick the number isn't examined.
int checked_number(script::Call& call) {
    const int n = call.int32(1);
    if (n < 0 || n >= num_joysticks)
        script::fail("Joystick number out of range (%d > %d).", n, num_joysticks);
    return n;
}

// Builds the result on the script stack: each child is pushed, filled, then attached to its parent
// just below it, at -2. A push without its matching set_property or set_index would put later
// values into the wrong container. The outermost object stays on top for result_pushed.
void poll(script::Call& call) {
    if (!Kaxo.joystick_available) return;
    js_State* J = call.state();
    const int n = checked_number(call);
    // The library refreshes joy only when polled, so this must come before the state is read.
    poll_joystick();
    const JOYSTICK_INFO& info = joy[n];
    script::push_new_object(J);
    set_flags(J, info.flags);
    script::push_new_array(J);
    for (int b = 0; b < info.num_buttons; ++b) {
        script::push_new_object(J);
        set_text(J, "name", info.button[b].name);
        script::push(J, info.button[b].b != 0);
        script::set_property(J, -2, "state");
        script::set_index(J, -2, b);
    }
    script::set_property(J, -2, "buttons");
    script::push_new_array(J);
    for (int s = 0; s < info.num_sticks; ++s) {
        const JOYSTICK_STICK_INFO& stick = info.stick[s];
        script::push_new_object(J);
        set_flags(J, stick.flags);
        set_text(J, "name", stick.name);
        script::push_new_array(J);
        for (int a = 0; a < stick.num_axis; ++a) {
            const JOYSTICK_AXIS_INFO& axis = stick.axis[a];
            script::push_new_object(J);
            // pos is the analogue position, -128 to 127 on a signed stick and 0 to 255 on an
            // unsigned one; d1 and d2 are the digital states of the axis's two directions.
            set_number(J, "pos", axis.pos);
            set_number(J, "d1", axis.d1);
            set_number(J, "d2", axis.d2);
            set_text(J, "name", axis.name);
            script::set_index(J, -2, a);
        }
        script::set_property(J, -2, "axis");
        script::set_index(J, -2, s);
    }
    script::set_property(J, -2, "sticks");
    call.result_pushed();
}

// Performs one calibration step per call. A script asks JoystickCalibrateName before each step
// what the user has to do, and is done when that gives null.
void calibrate(script::Call& call) {
    if (!Kaxo.joystick_available) return;
    if (calibrate_joystick(checked_number(call)) != 0) script::fail("Can't calibrate joystick");
}

void calibrate_name(script::Call& call) {
    if (!Kaxo.joystick_available) return;
    const char* text = calibrate_joystick_name(checked_number(call));
    if (!text) {
        call.result_null();
        return;
    }
    call.result(text);
}

void load_data(script::Call& call) {
    // Read before the availability test, so the argument is fetched even when there is no
    // joystick.
    const std::string path = call.string(1);
    if (!Kaxo.joystick_available) return;
    if (load_joystick_file(path.c_str()) != 0)
        script::fail("Can't load joystick data from '%s'", path.c_str());
}

void save_data(script::Call& call) {
    const std::string path = call.string(1);
    if (!Kaxo.joystick_available) return;
    const std::string text = joystick_data_text();
    const Saved saved =
        save_file(path.c_str(), {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    if (!saved)
        script::fail("Can't save joystick data to '%s': %s", path.c_str(), saved.message().c_str());
}

constexpr script::Function functions[] = {
    {"JoystickSaveData", 1, script::native<save_data>},
    {"JoystickLoadData", 1, script::native<load_data>},
    {"JoystickPoll", 1, script::native<poll>},
    {"JoystickCalibrateName", 1, script::native<calibrate_name>},
    {"JoystickCalibrate", 1, script::native<calibrate>},
};

} // namespace

void init_joystick(js_State* J) {
    script::define_functions(J, functions);
    // Cleared first, so that both failure branches below leave it at 0.
    Kaxo.joystick_available = 0;
    if (install_joystick(JOY_TYPE_AUTODETECT) != 0) {
        message(">>> No joystick found: %s\n", allegro_error);
    } else if (num_joysticks == 0) {
        // The driver installs without any joystick attached; for a script that is none.
        remove_joystick();
        message(">>> No joystick found: %s\n", "none attached");
    } else {
        Kaxo.joystick_available = 1;
        message(">>> Joystick found.\n");
    }
    script::define_boolean_object(J, "JOYSTICK_AVAILABLE", Kaxo.joystick_available);
    script::define_number_object(J, "NUM_JOYSTICKS", Kaxo.joystick_available ? num_joysticks : 0);
}

// The flag is 1 only while the driver is installed, so a second call, or one after a failed init,
// removes nothing.
void shutdown_joystick() {
    if (Kaxo.joystick_available) remove_joystick();
    Kaxo.joystick_available = 0;
}

} // namespace kaxo::media
