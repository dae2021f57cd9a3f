// A joystick calibration file loaded as `JoystickLoadData` loads it.
#include "harness.h"

#include <allegro.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_media();
    const std::string path = fuzz::as_file({data, size}, "cfg");
    (void)load_joystick_data(path.c_str());
    remove_joystick();
    return 0;
}
