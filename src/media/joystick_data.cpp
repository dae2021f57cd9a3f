/*
 * Screens a calibration file's bytes before the media library parses it, and renders the current
 * calibration as text in memory. Loading reads the file for the check, then hands the library the
 * path. Rendering borrows the library's configuration stack, so its push and pop must stay paired.
 */
#include "media/joystick_data.h"

#include "core/util.h"

#include <allegro.h>

namespace kaxo::media {

// The lead byte fixes a sequence's length: 0xC3 0xA9 passes as a pair, while a lone 0xA9 gets
// length 0 and fails. Empty input passes.
bool is_utf8_text(std::span<const std::uint8_t> bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::uint8_t lead = bytes[at];
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        if (lead == 0 || length == 0 || bytes.size() - at < length) return false;
        for (std::size_t i = 1; i < length; ++i)
            if ((bytes[at + i] & 0xC0) != 0x80) return false;
        at += length;
    }
    return true;
}

int load_joystick_file(const char* path) {
    const Buffer file = read_file(path);
    if (!file || !is_utf8_text(file.bytes())) return -1;
    return load_joystick_data(path);
}

std::string joystick_data_text() {
    // A configuration of its own, which has no file and is never written anywhere.
    push_config_state();
    set_config_data("", 0);
    // A null path makes the library write into the current configuration, the one pushed above.
    save_joystick_data(nullptr);
    std::string text;
    const char** sections = nullptr;
    const int section_count = list_config_sections(&sections);
    for (int s = 0; s < section_count; ++s) {
        const char** names = nullptr;
        const int count = list_config_entries(sections[s], &names);
        // Section names come in their brackets, and the file has an empty line between two.
        if (s > 0) text += '\n';
        text += sections[s];
        text += '\n';
        for (int i = 0; i < count; ++i) {
            text += names[i];
            text += " = ";
            text += get_config_string(sections[s], names[i], "");
            text += '\n';
        }
        free_config_entries(&names);
    }
    free_config_entries(&sections);
    // Entries must be read before this, since it brings back the program's own configuration.
    pop_config_state();
    return text;
}

} // namespace kaxo::media
