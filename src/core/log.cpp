#include "core/log.h"

#include "core/kaxo.h"

#include <cstdarg>
#include <cstdlib>
#include <string>

namespace kaxo {

namespace {
bool console_echo = true;

void open_or_exit() {
    Kaxo.logfile = std::fopen(Kaxo.logfile_name, "a");
    if (!Kaxo.logfile) {
        std::fprintf(stderr, "Could not open/create logfile %s.\n", Kaxo.logfile_name);
        std::exit(1);
    }
    std::setvbuf(Kaxo.logfile, nullptr, _IONBF, 0);
}
} // namespace

void set_console_echo(bool echo) noexcept {
    console_echo = echo;
}

void open_log() {
    Kaxo.logfile = nullptr;
    if (Kaxo.logfile_name) open_or_exit();
}

void reopen_logfile() {
    if (!Kaxo.logfile) return;
    std::fclose(Kaxo.logfile);
    open_or_exit();
}

void close_log() noexcept {
    if (Kaxo.logfile) std::fclose(Kaxo.logfile);
    Kaxo.logfile = nullptr;
}

void write_output(std::string_view text) noexcept {
    if (Kaxo.logfile) {
        std::fwrite(text.data(), 1, text.size(), Kaxo.logfile);
        std::fflush(Kaxo.logfile);
    }
    if (console_echo) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

void message(const char* fmt, ...) noexcept {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (size > 0) {
        try {
            std::string text(static_cast<std::size_t>(size), '\0');
            std::vsnprintf(text.data(), text.size() + 1, fmt, args);
            write_output(text);
        } catch (...) {
        }
    }
    va_end(args);
}

void message_spaced(const char* text) noexcept {
    const std::string_view line(text);
    if (Kaxo.logfile) {
        std::fwrite(line.data(), 1, line.size(), Kaxo.logfile);
        std::fflush(Kaxo.logfile);
    }
    if (console_echo) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void set_last_error(const char* text) noexcept {
    set_owned_text(Kaxo.last_error, text);
}

} // namespace kaxo
