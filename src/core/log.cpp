/*
 * Sends runtime text to the log file and, while echo is on, to standard output. Opening sets
 * `Kaxo.logfile`, which is tested at each write, so without a log the text can still reach the
 * console. Plain output, formatted messages and spaced messages all end in `write_both`.
 */
#include "core/log.h"

#include "core/kaxo.h"
#include "script/guard.h"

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

// The text to the log and, where the program echoes, to standard output, with one more line
// feed there when `console_line_feed` is set.
void write_both(std::string_view text, bool console_line_feed) noexcept {
    if (Kaxo.logfile) {
        std::fwrite(text.data(), 1, text.size(), Kaxo.logfile);
        std::fflush(Kaxo.logfile);
    }
    if (console_echo) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (console_line_feed) std::fputc('\n', stdout);
        std::fflush(stdout);
    }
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
    // Cleared so that later writes skip the closed stream and a second close does nothing.
    Kaxo.logfile = nullptr;
}

void write_output(std::string_view text) noexcept {
    write_both(text, false);
}

void message(const char* fmt, ...) noexcept {
    va_list args;
    va_start(args, fmt);
    // Formatting can throw, for example when memory runs out, and an exception leaving a
    // `noexcept` function would end the program; the message is dropped instead and `va_end` still
    // runs.
    try {
        write_output(script::vformat(fmt, args));
    } catch (...) {
    }
    va_end(args);
}

void message_spaced(const char* text) noexcept {
    write_both(text, true);
}

void set_last_error(const char* text) noexcept {
    set_owned_text(Kaxo.last_error, text);
}

} // namespace kaxo
