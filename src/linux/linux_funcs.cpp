// The Linux forms of the functions that only the DOS program can carry out: drives and
// run-time modules. Modules are built into this program.
#include "linux/linux_funcs.h"

#include "core/funcs.h"
#include "core/log.h"

#include <sys/sysinfo.h>

namespace kaxo::linux_program {

namespace {

// When the system call fails, the script still gets an object, only without the two properties.
void memory_info(script::Call& call) {
    js_State* J = call.state();
    script::push_new_object(J);
    struct sysinfo info;
    if (sysinfo(&info) == 0) {
        script::push(J, static_cast<double>(info.totalram));
        // The object lies just below the pushed value, hence -2; the same index fits the second
        // property because the first value has left the stack by then.
        script::set_property(J, -2, "total");
        script::push(J, static_cast<double>(info.freeram));
        script::set_property(J, -2, "remaining");
    }
    call.result_pushed();
}

void get_drive(script::Call& call) {
    message(">>> GetDrive is not supported on Linux\n");
    call.result_null();
}

// The drive number is read only for the message, and no result is set.
void set_drive(script::Call& call) {
    message(">>> SetDrive is not supported on Linux: %d\n", call.uint16(1));
}

void load_library(script::Call& call) {
    const std::string name = call.string(1);
    message(">>> Library loading is not supported on Linux: %s\n", name.c_str());
}

// An empty array rather than null, so a script can loop over the result without a test.
void get_loaded_libraries(script::Call& call) {
    script::push_new_array(call.state());
    call.result_pushed();
}

// In these tables the number is the count of arguments that the function reads.
constexpr script::Function memory_functions[] = {
    {"MemoryInfo", 0, script::native<memory_info>},
};

constexpr script::Function drive_functions[] = {
    {"GetDrive", 0, script::native<get_drive>},
    {"SetDrive", 1, script::native<set_drive>},
};

constexpr script::Function library_functions[] = {
    {"LoadLibrary", 1, script::native<load_library>},
    {"GetLoadedLibraries", 0, script::native<get_loaded_libraries>},
};

// Linux has a single directory tree, so the answer is the same for whichever file the stat record
// describes.
std::string root_drive(const struct stat&) {
    return "/";
}

} // namespace

void init_funcs(js_State* J) {
    // The braces are filled by position, so the three tables must stay in the order memory, drive,
    // library.
    init_funcs_with(
        J, {version, true, true, memory_functions, drive_functions, library_functions, root_drive});
}

} // namespace kaxo::linux_program
