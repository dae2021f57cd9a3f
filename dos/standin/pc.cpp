/*
 * Builds the simulated machine from "key = value" text. The built-in defaults and then the user's
 * text pass through the same parser, so a later line overrides an earlier one, except for folders
 * and failures, which add up. Only after both are read does power_on derive the BIOS data area and
 * the floppy drives from the final counts. The shared machine is built this way once, on first
 * use, from the configuration file.
 */
#include "dos/standin/pc.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace standin {

namespace {

constexpr std::uint32_t bda_com = 0x400;
constexpr std::uint32_t bda_lpt = 0x408;
constexpr std::uint32_t bda_equipment = 0x410;
constexpr std::uint32_t bda_video_mode = 0x449;
constexpr std::uint32_t bda_harddisks = 0x475;
// Stands for a figure given as the word "unknown"; the keys that clamp a signed count see it as -1
// and take their lower limit.
constexpr std::uint32_t unknown = 0xFFFFFFFF;

std::string trimmed(std::string text) {
    // The carriage return is stripped as well, so files with DOS line endings read the same.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::uint32_t hex(const std::string& value) {
    return static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 16));
}

std::uint32_t count(const std::string& value) {
    if (value == "unknown") return unknown;
    return static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
}

// Values keep their case, unlike keys, so "Yes" or "on" counts as no.
bool yes(const std::string& value) {
    return value == "yes" || value == "1" || value == "true";
}

// Only the first character counts, in either case: "c:" gives 2. Anything but a letter gives -1,
// which callers take as "leave the setting alone".
int drive_letter(const std::string& value) {
    if (value.empty()) return -1;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

void apply(Pc& machine, const std::string& key, const std::string& value) {
    // "floppyN" and "diskNN" name BIOS drive numbers, NN in hex.
    auto disk_key = [&](const std::string& prefix) -> Disk* {
        if (key.compare(0, prefix.size(), prefix) != 0) return nullptr;
        // The number ends at the first character that is not a hex digit, so "disk80.readonly"
        // gives 0x80, entry 128. The mask keeps the index inside the 256 entries.
        const long unit = std::strtol(key.c_str() + prefix.size(), nullptr, 16);
        return &machine.disks[static_cast<std::size_t>(unit & 0xFF)];
    };
    const auto dot = key.find('.');
    const std::string head = key.substr(0, dot);
    const std::string field = dot == std::string::npos ? "" : key.substr(dot + 1);

    if (head.size() == 4 && (head.compare(0, 3, "com") == 0 || head.compare(0, 3, "lpt") == 0)) {
        // Ports count from 1 and each takes a 16-bit word: com2 gives n = 1 and address 0x402,
        // lpt1 gives 0x408. Four com words fill the space up to the first lpt word.
        const int n = head[3] - '1';
        const bool com = head[0] == 'c';
        if (n >= 0 && n < (com ? 4 : 3))
            machine.poke16((com ? bda_com : bda_lpt) + 2 * static_cast<std::uint32_t>(n),
                           static_cast<std::uint16_t>(hex(value)));
    } else if (key == "floppies") {
        // At least one floppy, since power_on stores the count minus one in two bits.
        machine.floppies = std::clamp(static_cast<int>(count(value)), 1, 4);
    } else if (key == "harddisks") {
        machine.harddisks = std::clamp(static_cast<int>(count(value)), 0, 255);
    } else if (Disk* disk = disk_key("floppy") ? disk_key("floppy") : disk_key("disk")) {
        if (field.empty()) {
            disk->image = value;
        } else if (field == "extensions") {
            disk->extensions = yes(value);
        } else if (field == "readonly") {
            disk->read_only = yes(value);
        } else if (field == "geometry") {
            unsigned c = 0, h = 0, s = 0;
            // Without all three numbers the geometry stays as it was.
            if (std::sscanf(value.c_str(), "%u/%u/%u", &c, &h, &s) == 3) {
                disk->cylinders = c;
                disk->heads = h;
                disk->sectors = s;
            }
        }
    } else if (head.compare(0, 7, "printer") == 0 && head.size() == 8) {
        // Printers count from 0 here, while the lpt keys count from 1.
        const int n = head[7] - '0';
        if (n < 0 || n > 2) return;
        Printer& printer = machine.printers[static_cast<std::size_t>(n)];
        if (field.empty()) printer.file = value;
        if (field == "status") printer.status = static_cast<std::uint8_t>(hex(value));
    } else if (key == "memory.physical_pages") {
        machine.dpmi.physical_pages = count(value);
    } else if (key == "memory.free_pages") {
        machine.dpmi.free_pages = count(value);
    } else if (key == "memory.largest_block") {
        machine.dpmi.largest_block = count(value);
    } else if (key == "packetdriver") {
        machine.network.packet_driver = yes(value);
    } else if (key == "net.address" || key == "net.netmask") {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(value.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4)
            (key == "net.address" ? machine.network.address : machine.network.netmask) =
                (a & 0xFF) << 24 | (b & 0xFF) << 16 | (c & 0xFF) << 8 | (d & 0xFF);
    } else if (key == "net.domain") {
        machine.network.domain = value;
    } else if (key == "net.timeout") {
        machine.network.timeout = std::clamp(static_cast<int>(count(value)), 1, 3600);
    } else if (key == "soundin") {
        machine.sound_input.present = yes(value);
    } else if (key == "soundin.tone") {
        machine.sound_input.tone = count(value);
    } else if (key == "soundin.block") {
        machine.sound_input.block_samples = std::clamp<std::uint32_t>(count(value), 1, 65536);
    } else if (key == "opl2") {
        machine.opl2 = yes(value);
    } else if (key == "drive") {
        if (const int d = drive_letter(value); d >= 0) machine.current_drive = d;
    } else if (key == "lastdrive") {
        // The letter becomes a count: E is drive 4, so there are 5 logical drives.
        if (const int d = drive_letter(value); d >= 0) machine.logical_drives = d + 1;
    } else if (key == "drives") {
        // The list replaces the earlier set: "C D" gives 0b1100. power_on adds the floppy drives
        // afterwards, so with one floppy it ends as 0b1101.
        machine.existing_drives = 0;
        std::istringstream words(value);
        for (std::string word; words >> word;)
            if (const int d = drive_letter(word); d >= 0) machine.existing_drives |= 1u << d;
    } else if (head == "folder" && !field.empty()) {
        if (const int d = drive_letter(field); d >= 0) machine.drive_folders.emplace_back(d, value);
    } else if (key == "fail") {
        std::istringstream words(value);
        for (std::string word; words >> word;) {
            // The function stays -1 when the word names only a vector: "int13" gives {0x13, -1},
            // "int13.42" gives {0x13, 0x42}. Both numbers are hex.
            int vector = 0, function = -1;
            if (word == "meminfo") {
                vector = 0x31, function = 0x0500;
            } else if (word == "dosmem") {
                vector = 0x31, function = 0x0100;
            } else if (std::sscanf(word.c_str(), "int%x.%x", &vector, &function) < 1) {
                continue;
            }
            machine.failures.push_back({vector, function});
        }
    }
}

void read_into(Pc& machine, std::istream& in) {
    for (std::string line; std::getline(in, line);) {
        // A comment may start anywhere in the line, so no value can contain '#'.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        // Only the first '=' divides, so a value may contain more of them. Lines without one are
        // skipped.
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = trimmed(line.substr(0, equals));
        // apply compares against lower-case names only; the value keeps its case, as file names
        // need.
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        apply(machine, key, trimmed(line.substr(equals + 1)));
    }
}

// The firmware's part: what the BIOS data area says once the configuration is known.
void power_on(Pc& machine) {
    // Bit 0 says that floppies are fitted and bits 6 and 7 hold their number minus one. Those
    // three are cleared first and the others kept; two floppies give 0x41.
    std::uint16_t equipment = machine.peek16(bda_equipment) & ~0x00C1;
    equipment |= 0x0001 | static_cast<std::uint16_t>((machine.floppies - 1) << 6);
    machine.poke16(bda_equipment, equipment);
    // The count was clamped to 0 through 255, so it fits the byte.
    machine.memory[bda_harddisks] = static_cast<std::uint8_t>(machine.harddisks);
    machine.memory[bda_video_mode] = machine.video_mode;
    for (int d = 0; d < machine.floppies; ++d)
        machine.existing_drives |= 1u << d;
}

Pc with_defaults() {
    Pc machine;
    const char* defaults = "com1 = 3F8\ncom2 = 2F8\nlpt1 = 378\n"
                           "floppy0 = A.IMG\nfloppy0.geometry = 80/2/18\n"
                           "disk80 = C.IMG\nprinter0 = LPT1.PRN\n";
    std::istringstream in(defaults);
    read_into(machine, in);
    return machine;
}

} // namespace

// Both numbers must match exactly: a configured "int13.42" does not make fails(0x13) true, and
// "int13" does not make fails(0x13, 0x42) true.
bool Pc::fails(int vector, int function) const {
    return std::any_of(failures.begin(), failures.end(), [&](const Failure& f) {
        return f.vector == vector && f.function == function;
    });
}

// Low byte first, as the x86 stores words. Each byte's address wraps at the end of memory, so no
// address reaches outside the vector; poke16 mirrors this.
std::uint16_t Pc::peek16(std::uint32_t linear) const {
    return static_cast<std::uint16_t>(memory[linear % memory_size] |
                                      memory[(linear + 1) % memory_size] << 8);
}

void Pc::poke16(std::uint32_t linear, std::uint16_t value) {
    memory[linear % memory_size] = static_cast<std::uint8_t>(value);
    memory[(linear + 1) % memory_size] = static_cast<std::uint8_t>(value >> 8);
}

Pc configured(const std::string& text) {
    Pc machine = with_defaults();
    std::istringstream in(text);
    read_into(machine, in);
    // Must come last, because it reads the floppy and hard disk counts that the text may have
    // changed.
    power_on(machine);
    return machine;
}

Pc& pc() {
    static Pc machine = [] {
        const char* name = std::getenv("KAXO_PC");
        // A variable that is set but empty counts as unset. If the file cannot be opened, the text
        // stays empty and the defaults alone apply.
        std::ifstream file(name && *name ? name : "PC.CFG");
        std::ostringstream text;
        if (file) text << file.rdbuf();
        return configured(text.str());
    }();
    return machine;
}

} // namespace standin
