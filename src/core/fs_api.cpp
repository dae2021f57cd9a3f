// Global functions for files and directories, and `System`.
#include "core/funcs.h"

#include "core/kaxo.h"
#include "core/run.h"
#include "core/util.h"
#include "core/zip_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace kaxo {

namespace {

std::string (*drive_of)(const struct stat&) = nullptr;

struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

void dir_exists(script::Call& call) {
    const std::string path = call.string(1);
    call.result(Dir(opendir(path.c_str())) != nullptr);
}

void file_exists(script::Call& call) {
    const std::string path = call.string(1);
    call.result(ut_file_exists(path.c_str()));
}

void read(script::Call& call) {
    const std::string path = call.string(1);
    errno = 0;
    const Buffer text = read_file(path.c_str());
    if (!text) {
        const int error = errno ? errno : EIO;
        script::fail("Can't read data from file '%s': %s", path.c_str(), std::strerror(error));
    }
    call.result(text.c_str());
}

void read_zip(script::Call& call) {
    const std::string archive = call.string(1);
    const std::string entry = call.string(2);
    const Buffer text = read_zip_entry(archive.c_str(), entry.c_str());
    if (!text) script::fail("Can't open ZIP '%s' = '%s'", archive.c_str(), entry.c_str());
    call.result(text.c_str());
}

void list(script::Call& call) {
    js_State* J = call.state();
    const std::string path = call.string(1);
    const Dir dir(opendir(path.c_str()));
    if (!dir) script::fail("Cannot open dir '%s': %s", path.c_str(), std::strerror(errno));
    script::push_new_array(J);
    int index = 0;
    while (const dirent* entry = readdir(dir.get())) {
        script::push(J, std::string_view(entry->d_name));
        script::set_index(J, -2, index++);
    }
    call.result_pushed();
}

std::string local_time(std::time_t time) {
    std::tm parts{};
    localtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000", &parts);
    return text;
}

void stat(script::Call& call) {
    js_State* J = call.state();
    const std::string path = call.string(1);
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        script::fail("Cannot stat '%s': %s", path.c_str(), std::strerror(errno));
    const std::string drive = drive_of ? drive_of(info) : std::string("/");
    const std::string times[] = {local_time(info.st_atime), local_time(info.st_ctime),
                                 local_time(info.st_mtime)};
    script::push_new_object(J);
    auto text = [&](const char* name, std::string_view value) {
        script::push(J, value);
        script::set_property(J, -2, name);
    };
    auto number = [&](const char* name, double value) {
        script::push(J, value);
        script::set_property(J, -2, name);
    };
    auto flag = [&](const char* name, bool value) {
        script::push(J, value);
        script::set_property(J, -2, name);
    };
    text("drive", drive);
    text("atime", times[0]);
    text("ctime", times[1]);
    text("mtime", times[2]);
    number("size", static_cast<double>(info.st_size));
    number("blksize", static_cast<double>(info.st_blksize));
    number("nlink", static_cast<double>(info.st_nlink));
    flag("is_regular", S_ISREG(info.st_mode));
    flag("is_directory", S_ISDIR(info.st_mode));
    flag("is_chardev", S_ISCHR(info.st_mode));
    flag("is_blockdev", S_ISBLK(info.st_mode));
    call.result_pushed();
}

// A call that answers non-zero with errno on failure, thrown with `message`.
template <class Operation> void checked(const char* message, Operation operation) {
    if (operation() != 0) script::fail(message, std::strerror(errno));
}

void rm_dir(script::Call& call) {
    const std::string path = call.string(1);
    checked("Could not delete directory: %s", [&] { return rmdir(path.c_str()); });
}

void rm_file(script::Call& call) {
    const std::string path = call.string(1);
    checked("Could not delete file: %s", [&] { return unlink(path.c_str()); });
}

void rename(script::Call& call) {
    const std::string from = call.string(1);
    const std::string to = call.string(2);
    checked("Could not rename file: %s", [&] { return std::rename(from.c_str(), to.c_str()); });
}

void make_dir(script::Call& call) {
    const std::string path = call.string(1);
    checked("Could not create directory: %s", [&] { return mkdir(path.c_str(), 0777); });
}

// The command's exit status as a shell gives it: 128 + n for a command that signal n ended, -1
// when no shell could run it.
int exit_status(int status) {
    if (status == -1) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return status;
}

void system(script::Call& call) {
    const std::string command = call.string(1);
    const std::uint16_t drivers = call.uint16(2);
    call.result(exit_status(running_media().run_command(command.c_str(), drivers)));
}

constexpr script::Function functions[] = {
    {"DirExists", 1, script::native<dir_exists>},
    {"FileExists", 1, script::native<file_exists>},
    {"Read", 1, script::native<read>},
    {"ReadZIP", 2, script::native<read_zip>},
    {"List", 1, script::native<list>},
    {"Stat", 1, script::native<stat>},
    {"RmDir", 1, script::native<rm_dir>},
    {"RmFile", 1, script::native<rm_file>},
    {"Rename", 2, script::native<rename>},
    {"MakeDir", 1, script::native<make_dir>},
    {"System", 2, script::native<system>},
};

} // namespace

std::span<const script::Function> file_system_functions() {
    return functions;
}

void set_stat_drive(std::string (*stat_drive)(const struct stat&)) {
    drive_of = stat_drive;
}

} // namespace kaxo
