#include "core/scripts.h"

#include "core/kaxo.h"
#include "core/log.h"
#include "core/util.h"
#include "core/zip_names.h"
#include "script/guard.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace kaxo {

namespace {

// The source that runs now, for the panic message; the interpreter does not tell it.
std::string current_source;

void* alloc_hook(void*, void* block, int size) {
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    ++Kaxo.num_allocs;
    return std::realloc(block, static_cast<std::size_t>(size));
}

void panic_hook(js_State*) {
    message(">>> !!! PANIC in %s !!!\n", current_source.c_str());
}

void report_hook(js_State*, const char* text) {
    set_last_error(text);
    message(">>> %s\n", text);
}

// Reports the error value on top of the stack and drops it.
void report_error(js_State* J) {
    const std::string text = script::error_text(J, -1);
    js_pop(J, 1);
    js_report(J, text.c_str());
}

// Compiles `source` under `name` and calls it with `this` undefined; 0 or 1 as kaxo_do_file.
int run_source(js_State* J, const char* name, const char* source) {
    if (!script::protect(J, [&] { js_loadstring(J, name, source); })) {
        report_error(J);
        return 1;
    }
    js_pushundefined(J);
    if (js_pcall(J, 0)) {
        report_error(J);
        return 1;
    }
    js_pop(J, 1);
    return 0;
}

// The text of a script file or ZIP entry, ready to compile; empty when it cannot be read.
// A ZIP entry may start with "#!": the line is skipped, its line feed kept, so that the line
// numbers of messages stay those of the entry.
Buffer load_zip_script(const char* name, const char*& source) {
    Buffer text = read_zip_entry(std::string_view(name));
    if (!text) return text;
    source = text.c_str();
    if (std::strncmp(source, "#!", 2) == 0) {
        const char* feed = std::strchr(source, '\n');
        source = feed ? feed : source + std::strlen(source);
    }
    return text;
}

int run_named(js_State* J, const char* name) {
    current_source = name;
    const char* source = nullptr;
    const bool in_zip = std::strchr(name, '=') != nullptr;
    const Buffer text = in_zip ? load_zip_script(name, source) : read_file(name);
    if (!text) {
        const std::string error = "Error: cannot open file '" + std::string(name) + "'";
        js_report(J, error.c_str());
        return 1;
    }
    return run_source(J, name, in_zip ? source : text.c_str());
}

} // namespace

script::Hooks interpreter_hooks() {
    return {alloc_hook, panic_hook, report_hook};
}

bool call_global_function(js_State* J, const char* name) {
    const bool pushed = script::protect(J, [&] {
        js_getglobal(J, name);
        js_pushnull(J);
    });
    if (pushed && js_pcall(J, 0) == 0) {
        js_pop(J, 1);
        return true;
    }
    const std::string text = script::error_text(J, -1);
    js_pop(J, 1);
    set_last_error(text.c_str());
    message(">>> Error calling %s: %s\n", name, text.c_str());
    return false;
}

void run_boot_scripts(js_State* J, std::span<const char* const> scripts) {
    const bool from_zip = ut_file_exists(Kaxo.boot_zip);
    const std::string prefix = from_zip ? std::string(Kaxo.boot_zip) + "=" : std::string();
    const std::string path = from_zip ? prefix + "JSBOOT/" : std::string("JSBOOT/");
    script::protect(J, [&] {
        js_newstring(J, path.c_str());
        js_setglobal(J, "JSBOOTPATH");
    });
    for (const char* script : scripts) {
        const std::string name = prefix + script;
        kaxo_do_file(J, name.c_str());
    }
}

} // namespace kaxo

extern "C" {

int kaxo_do_file(js_State* J, const char* name) {
    try {
        return kaxo::run_named(J, name);
    } catch (const std::bad_alloc&) {
        js_report(J, "Error: Out of memory");
        return 1;
    }
}

int kaxo_do_zipfile(js_State* J, const char*, const char* name) {
    try {
        const std::string full = std::string(Kaxo.boot_zip) + "=" + name;
        return kaxo_do_file(J, full.c_str());
    } catch (const std::bad_alloc&) {
        js_report(J, "Error: Out of memory");
        return 1;
    }
}
}
