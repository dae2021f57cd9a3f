// Runtime messages and the log file. A message is written to the log (when it is open), flushed
// at once, and, where the program echoes them, to standard output with the same text.
#pragma once

#include <string_view>

namespace kaxo {

// Whether messages and script output also go to standard output (the Linux program) or to the
// log alone (the DOS program).
void set_console_echo(bool echo) noexcept;

// Opens `Kaxo.logfile_name` for appending, unbuffered; no name means no log. On failure prints
// "Could not open/create logfile %s." on standard error and ends the program with status 1.
void open_log();
// Closes the log and opens it again, when it is open.
void reopen_logfile();
void close_log() noexcept;

// Writes text as it stands to the log and the console.
void write_output(std::string_view text) noexcept;

// A formatted runtime message; the format carries its own ">>> " and line feed.
void message(const char* fmt, ...) noexcept __attribute__((format(printf, 1, 2)));

// A runtime message without arguments: the console gets one more line feed than the log.
void message_spaced(const char* text) noexcept;

// Replaces `Kaxo.last_error` with a copy of `text`.
void set_last_error(const char* text) noexcept;

} // namespace kaxo
