#include "core/startup.h"

#include "core/kaxo.h"
#include "core/util.h"
#include "core/zip_names.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace kaxo {

namespace {

std::optional<IniFile> ini_file;
std::vector<std::string> arguments;
// Texts that `Kaxo` points to and that start-up made.
std::string chosen_script;
std::string chosen_boot_zip;

[[noreturn]] void usage(const CommandLine& line) {
    std::fputs("Usage: Kaxo.EXE [<flags>] <script> [script parameters]\n"
               "    -r             : Do not invoke the editor, just run the script.\n"
               "    -l             : Use 50-line mode in the editor.\n"
               "    -w <width>     : Screen width: 320 or 640, Default: 640.\n"
               "    -b <bpp>       : Bit per pixel:8, 16, 24, 32. Default: 32.\n"
               "    -s             : No wave sound.\n"
               "    -f             : No FM sound.\n"
               "    -a             : Disable alpha (speeds up rendering).\n"
               "    -x             : Allow raw disk write (CAUTION!).\n"
               "    -t             : Disable TCP-stack.\n"
               "    -n             : Disable JSLOG.TXT.\n"
               "    -j <file>      : Redirect JSLOG.TXT to <file>.\n",
               stderr);
    if (line.fullscreen)
        std::fputs("    -u             : Use fullscreen instead of window.\n", stderr);
    std::fprintf(stderr,
                 "\nThis is Kaxo %s\n"
                 "Kaxo is free software: scripts run with all the rights of the user.\n"
                 "It comes without any warranty.\n\n",
                 line.version);
    std::exit(1);
}

[[noreturn]] void refuse(const CommandLine& line, const char* fmt, int value = 0) {
    std::fprintf(stderr, fmt, value);
    usage(line);
}

int decimal(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

void apply_ini() {
    ini_file = IniFile::read("kaxo.ini");
    if (!ini_file) return;
    const IniFile& ini = *ini_file;
    if (const char* w = ini.lookup(nullptr, "w")) Kaxo.width = decimal(w);
    if (const char* b = ini.lookup(nullptr, "b")) Kaxo.bpp = decimal(b);
    struct Flag {
        const char* key;
        std::uint8_t& field;
    };
    const Flag flags[] = {{"r", Kaxo.run},      {"l", Kaxo.lines50}, {"s", Kaxo.no_wave},
                          {"t", Kaxo.no_tcpip}, {"f", Kaxo.no_fm},   {"a", Kaxo.no_alpha},
                          {"x", Kaxo.raw_write}};
    for (const Flag& flag : flags) {
        if (ini.lookup(nullptr, flag.key)) flag.field = 1;
    }
    if (ini.lookup(nullptr, "n")) Kaxo.log_enabled = 0;
    if (const char* j = ini.lookup(nullptr, "j")) Kaxo.logfile_name = const_cast<char*>(j);
}

void parse_flags(int argc, char** argv, const CommandLine& line) {
    // A leading "+" stops at the first word that is no flag: what follows belongs to the script.
    const std::string options = std::string("+") + line.options;
    opterr = 1;
    int option;
    while ((option = getopt(argc, argv, options.c_str())) != -1) {
        switch (option) {
        case 'r': Kaxo.run = 1; break;
        case 'l': Kaxo.lines50 = 1; break;
        case 'w': Kaxo.width = decimal(optarg); break;
        case 'b': Kaxo.bpp = decimal(optarg); break;
        case 's': Kaxo.no_wave = 1; break;
        case 'f': Kaxo.no_fm = 1; break;
        case 'a': Kaxo.no_alpha = 1; break;
        case 'x': Kaxo.raw_write = 1; break;
        case 't': Kaxo.no_tcpip = 1; break;
        case 'n': Kaxo.log_enabled = 0; break;
        case 'j': Kaxo.logfile_name = optarg; break;
        case 'u':
            if (!line.fullscreen) usage(line);
            *line.fullscreen = 1;
            break;
        default: usage(line);
        }
    }
    if (!Kaxo.log_enabled) Kaxo.logfile_name = nullptr;
}

void take_zip_script(std::string script, std::string boot_zip) {
    chosen_script = std::move(script);
    chosen_boot_zip = std::move(boot_zip);
    Kaxo.script_name = chosen_script.data();
    Kaxo.boot_zip = chosen_boot_zip.data();
    Kaxo.run = 1;
}

void choose_script(const char* name, const char* program, const CommandLine& line) {
    if (name) {
        if (check_zipfile1(name)) {
            take_zip_script(name, std::string(name, std::strchr(name, '=')));
        } else if (const std::string main = std::string(name) + "=MAIN.JS";
                   check_zipfile1(main.c_str())) {
            take_zip_script(main, name);
        } else {
            chosen_script = name;
            Kaxo.script_name = chosen_script.data();
        }
        return;
    }
    if (ut_ends_with(program, "KAXO.EXE")) {
        if (check_zipfile1("JSBOOT.ZIP=MAIN.JS")) {
            chosen_script = "JSBOOT.ZIP=MAIN.JS";
            Kaxo.script_name = chosen_script.data();
            Kaxo.run = 1;
        }
    } else if (program && std::strlen(program) >= 3) {
        // The archive named like the program, its last three characters replaced by "ZIP".
        std::string archive(program);
        archive.replace(archive.size() - 3, 3, "ZIP");
        if (const std::string main = archive + "=MAIN.JS"; check_zipfile1(main.c_str()))
            take_zip_script(main, archive);
    }
    if (!Kaxo.script_name) refuse(line, "Script name missing.\n\n");
}

} // namespace

void configure(int argc, char** argv, const CommandLine& line) {
    std::memset(&Kaxo, 0, sizeof Kaxo);
    Kaxo.log_enabled = 1;
    Kaxo.width = 640;
    Kaxo.bpp = 32;
    static char default_log[] = "JSLOG.TXT";
    static char default_boot[] = "JSBOOT.ZIP";
    Kaxo.logfile_name = default_log;
    Kaxo.boot_zip = default_boot;

    try {
        apply_ini();
        parse_flags(argc, argv, line);
        const char* name = optind < argc ? argv[optind] : nullptr;
        if (!name && ini_file) name = ini_file->lookup(nullptr, "script");
        for (int i = optind; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        choose_script(name, argc > 0 ? argv[0] : nullptr, line);
    } catch (const std::bad_alloc&) {
        std::fputs("Out of memory.\n\n", stderr);
        std::exit(1);
    }

    if (!Kaxo.run && std::strchr(Kaxo.script_name, '='))
        refuse(line, "ZIP-Scripts are only supported with option '-r'.\n\n");
    if (Kaxo.width != 640 && Kaxo.width != 320)
        refuse(line, "Screen width must be 640 or 320 pixel, not %d.\n\n", Kaxo.width);
    if (Kaxo.bpp != 8 && Kaxo.bpp != 16 && Kaxo.bpp != 24 && Kaxo.bpp != 32)
        refuse(line, "Bits per pixel must be 8, 16, 24 or 32 pixel, not %d.\n\n", Kaxo.bpp);
}

std::span<const std::string> script_arguments() {
    return arguments;
}

void release_settings() {
    ini_file.reset();
    arguments.clear();
}

} // namespace kaxo
