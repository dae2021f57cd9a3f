// Joystick calibration files as `JoystickLoadData` reads them and `JoystickSaveData` writes them.
// The media library's reader of configuration text walks it in UTF-8 and, at bytes that no UTF-8
// sequence has, never ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kaxo::media {

// True when the bytes are whole UTF-8 sequences of one to four bytes, with no NUL among them.
bool is_utf8_text(std::span<const std::uint8_t> bytes);

// The media library's load_joystick_data for a file that passes the check above: its result,
// 0 on success; non-zero also for a file that cannot be read or fails the check.
int load_joystick_file(const char* path);

// What the media library's save_joystick_data writes into a file of its own, made in memory:
// every section and entry of the configuration that it sets, as its configuration text has them.
std::string joystick_data_text();

} // namespace kaxo::media
