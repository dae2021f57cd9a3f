// A joystick calibration file loaded as `JoystickLoadData` loads it.
#include "harness.h"

#include "media/joystick_data.h"

#include <allegro.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_media();
    const std::string path = fuzz::as_file({data, size}, "cfg");
    (void)kaxo::media::load_joystick_file(path.c_str());
    remove_joystick();
    return 0;
}
