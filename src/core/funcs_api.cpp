// The general global functions and constants that every run registers.
#include "core/funcs.h"

#include "core/byte_lists.h"
#include "core/kaxo.h"
#include "core/log.h"
#include "core/pacing.h"
#include "core/run.h"
#include "core/startup.h"
#include "script/define.h"
#include "script/text.h"

#include <allegro.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kaxo {

namespace {

// Joins the arguments' texts with one blank.
std::string joined_arguments(script::Call& call) {
    std::string text;
    for (int i = 1; i <= call.count(); ++i) {
        if (i > 1) text += ' ';
        text += call.string(i);
    }
    return text;
}

void print(script::Call& call) {
    write_output(joined_arguments(call));
}

void println(script::Call& call) {
    write_output(joined_arguments(call) + '\n');
}

void stop(script::Call&) {
    Kaxo.keep_running = 0;
}

void gc(script::Call& call) {
    const bool report = call.boolean(1);
    js_State* J = call.state();
    script::guard(J, [&] { js_gc(J, report); });
}

void sleep(script::Call& call) {
    const std::uint32_t ms = call.uint32(1);
    rest_callback(ms, [] { service_network(); });
}

void msec_time(script::Call& call) {
    call.result(static_cast<double>(ticks()));
}

void set_framerate(script::Call& call) {
    Kaxo.wanted_fps = usable_rate(static_cast<float>(call.number(1)));
}

void get_framerate(script::Call& call) {
    call.result(static_cast<double>(Kaxo.current_fps));
}

void string_to_bytes(script::Call& call) {
    const std::string text = script::outside_text(call.string(1));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    push_byte_list(call.state(), {bytes, text.size()}, ByteSign::signed_bytes);
    call.result_pushed();
}

void bytes_to_string(script::Call& call) {
    if (!call.is_array(1)) script::fail("Array expected");
    const std::uint32_t count = call.length(1);
    std::string text;
    text.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint8_t byte = byte_of_list(call, 1, k);
        if (byte == 0) break;
        text += static_cast<char>(byte);
    }
    call.result(std::string_view(text));
}

// The parameter text on one line. A parameter list holds only names, commas, blanks and
// comments, so the comments can go and line ends can become blanks: then a line comment cannot
// swallow the rest of the wrapper, and the body starts on the wrapper's first line. An
// unterminated block comment is kept for the compiler to report.
std::string one_line_parameters(std::string_view params) {
    constexpr std::string_view line_ends[] = {"\n", "\r", "\u2028", "\u2029"};
    auto line_end_at = [&](std::size_t i) -> std::size_t {
        for (std::string_view end : line_ends)
            if (params.substr(i, end.size()) == end) return end.size();
        return 0;
    };
    std::string line;
    std::size_t i = 0;
    while (i < params.size()) {
        if (params.substr(i, 2) == "//") {
            while (i < params.size() && !line_end_at(i))
                ++i;
            line += ' ';
        } else if (params.substr(i, 2) == "/*") {
            const std::size_t close = params.find("*/", i + 2);
            if (close == std::string_view::npos) {
                line += params.substr(i);
                break;
            }
            i = close + 2;
            line += ' ';
        } else if (const std::size_t end = line_end_at(i)) {
            i += end;
            line += ' ';
        } else {
            line += params[i++];
        }
    }
    return line;
}

// The registry key of the interpreter's own Function constructor, kept at registration so
// that a script that replaces the global does not change what NamedFunction accepts.
constexpr const char* function_constructor_key = "kaxo:Function";

// A parameter list holds only names, commas and blanks once its comments are gone (a name may
// carry escapes and letters beyond ASCII, which the compiler judges). Anything else, such as a
// parenthesis that would close the wrapper's list, is refused before compiling.
void check_parameters(js_State* J, const std::string& params, const std::string& name) {
    for (const char c : params) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || std::isalnum(byte) || std::strchr("_$\\, \t\v\f", c)) continue;
        script::guard(J, [&] {
            js_syntaxerror(J, "%s:1: unexpected character in parameter list: '%c'", name.c_str(),
                           c);
        });
    }
}

// The body alone must be a whole function body: the interpreter's Function constructor parses
// it on its own, to its end, so a body that would close the wrapper and go on outside it fails
// there. Its error names the given source, whose first line is the body's first line too.
void check_body(js_State* J, const std::string& body, const std::string& name) {
    const bool whole = script::protect(J, [&] {
        js_getregistry(J, function_constructor_key);
        js_pushstring(J, body.c_str());
        js_construct(J, 1);
    });
    if (whole) {
        script::pop(J, 1);
        return;
    }
    const int top = js_gettop(J);
    const char* text = nullptr;
    script::protect(J, [&] {
        js_getproperty(J, -1, "message");
        text = js_tostring(J, -1);
    });
    std::string message = text ? text : "syntax error";
    script::pop(J, js_gettop(J) - top + 1);
    constexpr std::string_view own_source = "[string]:";
    if (message.starts_with(own_source)) message.replace(0, own_source.size(), name + ":");
    script::guard(J, [&] { js_syntaxerror(J, "%s", message.c_str()); });
}

// Compiles a function from its parameter text and body under the given source name, like the
// Function constructor: neither text can end the other or the function. Compiling the wrapper
// runs nothing; it comes between the checks so that ordinary syntax errors carry the source's
// own line numbers. Evaluating it, which makes the function, comes after both checks.
void named_function(script::Call& call) {
    js_State* J = call.state();
    const std::string params = one_line_parameters(call.string(1));
    const std::string body = call.is_undefined(2) ? std::string() : call.string(2);
    const std::string name = call.is_undefined(3) ? std::string("[string]") : call.string(3);
    check_parameters(J, params, name);
    // The body keeps its own line numbers: it starts on the wrapper's first line.
    const std::string source = "(function(" + params + "){" + body + "\n})";
    script::guard(J, [&] { js_loadstring(J, name.c_str(), source.c_str()); });
    check_body(J, body, name);
    script::guard(J, [&] {
        js_pushundefined(J);
        js_call(J, 0);
    });
    call.result_pushed();
}

void get_env(script::Call& call) {
    const std::string name = call.string(1);
    if (const char* value = std::getenv(name.c_str())) {
        call.result(value);
    } else {
        call.result_null();
    }
}

void mouse_set_speed(script::Call& call) {
    set_mouse_speed(call.int16(1), call.int16(2));
}

void mouse_set_limits(script::Call& call) {
    set_mouse_range(call.int16(1), call.int16(2), call.int16(3), call.int16(4));
}

void mouse_warp(script::Call& call) {
    position_mouse(call.int16(1), call.int16(2));
}

void mouse_show_cursor(script::Call& call) {
    Kaxo.mouse_visible = call.boolean(1);
}

void mouse_set_cursor_mode(script::Call& call) {
    select_mouse_cursor(call.int16(1));
}

void set_exit_key(script::Call& call) {
    Kaxo.exit_key = call.int32(1);
}

void set_exit_message(script::Call& call) {
    const std::string text = call.string(1);
    set_owned_text(Kaxo.exit_message, text.c_str());
}

void flush_log(script::Call&) {
    reopen_logfile();
}

// Converts between UTF-8 and the media library's text format; no conversion needed hands the
// argument back as it is.
void convert_text(script::Call& call, int from, int to) {
    if (from == to) {
        js_State* J = call.state();
        script::guard(J, [&] { js_copy(J, 1); });
        call.result_pushed();
        return;
    }
    const std::string text = call.string(1);
    const int size = uconvert_size(text.c_str(), from, to);
    std::vector<char> converted(static_cast<std::size_t>(size > 0 ? size : 1));
    uconvert(text.c_str(), from, converted.data(), to, static_cast<int>(converted.size()));
    call.result(converted.data());
}

void to_utf8(script::Call& call) {
    convert_text(call, get_uformat(), U_UTF8);
}
void from_utf8(script::Call& call) {
    convert_text(call, U_UTF8, get_uformat());
}

const char* encoding_name() {
    switch (get_uformat()) {
    case U_UNICODE: return "UNICODE";
    case U_UTF8: return "UTF8";
    case U_ASCII: return "ASCII";
    case U_ASCII_CP: return "ASCII_CP";
    default: return "UNKNOWN";
    }
}

void define_arguments(js_State* J) {
    script::push_new_array(J);
    int index = 0;
    for (const std::string& word : script_arguments()) {
        script::push(J, std::string_view(word));
        script::set_index(J, -2, index++);
    }
    script::guard(J, [&] { js_setglobal(J, "ARGS"); });
}

constexpr script::Function functions[] = {
    {"Print", 0, script::native<print>},
    {"Println", 0, script::native<println>},
    {"Stop", 0, script::native<stop>},
    {"Gc", 1, script::native<gc>},
};

constexpr script::Function timing_functions[] = {
    {"Sleep", 1, script::native<sleep>},
    {"MsecTime", 0, script::native<msec_time>},
    {"SetFramerate", 1, script::native<set_framerate>},
    {"GetFramerate", 0, script::native<get_framerate>},
    {"StringToBytes", 1, script::native<string_to_bytes>},
    {"BytesToString", 1, script::native<bytes_to_string>},
    {"NamedFunction", 3, script::native<named_function>},
    {"GetEnv", 1, script::native<get_env>},
    {"MouseSetSpeed", 2, script::native<mouse_set_speed>},
    {"MouseSetLimits", 4, script::native<mouse_set_limits>},
    {"MouseWarp", 2, script::native<mouse_warp>},
    {"MouseShowCursor", 1, script::native<mouse_show_cursor>},
    {"MouseSetCursorMode", 1, script::native<mouse_set_cursor_mode>},
    {"SetExitKey", 1, script::native<set_exit_key>},
    {"SetExitMessage", 1, script::native<set_exit_message>},
};

constexpr script::Function late_functions[] = {
    {"FlushLog", 0, script::native<flush_log>},
    {"ToUTF8", 1, script::native<to_utf8>},
    {"FromUTF8", 1, script::native<from_utf8>},
};

} // namespace

void init_funcs_with(js_State* J, const ProgramFunctions& program) {
    script::guard(J, [&] {
        js_pushglobal(J);
        js_setglobal(J, "global");
        js_getglobal(J, "Function");
        js_setregistry(J, function_constructor_key);
    });
    script::define_string_object(J, "KAXO_VERSION", program.version);
    script::define_string_object(J, "JSBOOT_ZIP", Kaxo.boot_zip);
    script::define_boolean_object(J, "LFN_SUPPORTED", program.long_file_names);
    script::define_boolean_object(J, "LINUX", program.linux);
    define_arguments(J);
    script::define_string_object(J, "KAXO_ENCODING", encoding_name());

    set_stat_drive(program.stat_drive);
    script::define_functions(J, file_system_functions());
    script::define_functions(J, program.drive_functions);
    script::define_functions(J, functions);
    script::define_functions(J, program.memory_functions);
    script::define_functions(J, timing_functions);
    script::define_functions(J, program.library_functions);
    script::define_functions(J, late_functions);
}

} // namespace kaxo
