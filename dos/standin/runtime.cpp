// The DOS runtime library's own routines that the host lacks, the compiler's 64-bit division
// helpers, the media library's interrupt hooks, the drive that `stat` reports and the read-only
// attribute that opening for writing keeps to.
#include "dos/standin/pc.h"

#include <crt0.h>
#include <dos.h>
#include <io.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// The host's own `stat`, which the program's calls reach through the one below.
extern "C" int __real_stat(const char* path, struct stat* info);

namespace {

// Bits of the character class table, one per class of <ctype.h>.
enum CtypeBit : unsigned short {
    ct_alnum = 0x001,
    ct_alpha = 0x002,
    ct_cntrl = 0x004,
    ct_digit = 0x008,
    ct_graph = 0x010,
    ct_lower = 0x020,
    ct_print = 0x040,
    ct_punct = 0x080,
    ct_space = 0x100,
    ct_upper = 0x200,
    ct_xdigit = 0x400,
};

struct CtypeTables {
    CtypeTables() {
        for (int c = 0; c < 256; ++c) {
            unsigned short flags = 0;
            if (c < 128) {
                auto add = [&](bool in, CtypeBit bit) { flags |= in ? bit : 0; };
                add(std::isalnum(c), ct_alnum);
                add(std::isalpha(c), ct_alpha);
                add(std::iscntrl(c), ct_cntrl);
                add(std::isdigit(c), ct_digit);
                add(std::isgraph(c), ct_graph);
                add(std::islower(c), ct_lower);
                add(std::isprint(c), ct_print);
                add(std::ispunct(c), ct_punct);
                add(std::isspace(c), ct_space);
                add(std::isupper(c), ct_upper);
                add(std::isxdigit(c), ct_xdigit);
            }
            __dj_ctype_flags[c + 1] = flags;
            __dj_ctype_tolower[c + 1] = static_cast<unsigned char>(c < 128 ? std::tolower(c) : c);
        }
    }
};

// The host's file system is drive C:, except folders that the configuration gives a drive.
int drive_of(const char* path) {
    char* real = realpath(path, nullptr);
    if (!real) return 2;
    int drive = 2;
    std::size_t best = 0;
    for (const auto& [letter, folder] : standin::pc().drive_folders) {
        char* root = realpath(folder.c_str(), nullptr);
        if (!root) continue;
        const std::size_t n = std::strlen(root);
        if (n > best && std::strncmp(real, root, n) == 0 &&
            (real[n] == '/' || real[n] == 0 || n == 1)) {
            best = n;
            drive = letter;
        }
        std::free(root);
    }
    std::free(real);
    return drive;
}

// Whether `path` names a file with the read-only attribute (folders have none to keep to).
bool read_only(const char* path) {
    struct stat info {};
    return __real_stat(path, &info) == 0 && !S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR);
}

} // namespace

extern "C" {

unsigned short __dj_ctype_flags[257];
unsigned char __dj_ctype_tolower[257];
float __dj_huge_valf = HUGE_VALF;
int _crt0_startup_flags = 0;
unsigned short _osmajor = 7, _osminor = 10;
const char* _os_flavor = "MS-DOS";

void __dj_assert(const char* condition, const char* file, int line, const char* function) {
    std::fprintf(stderr, "Assertion failed at line %d in file %s, function %s: %s\n", line, file,
                 function, condition);
    std::abort();
}

// The classes of the DOS runtime library's numbers: 0 NaN, 1 infinite, 2 zero, 3 subnormal,
// 4 normal.
int __fpclassifyd(double value) {
    switch (std::fpclassify(value)) {
    case FP_NAN: return 0;
    case FP_INFINITE: return 1;
    case FP_ZERO: return 2;
    case FP_SUBNORMAL: return 3;
    default: return 4;
    }
}

int stricmp(const char* a, const char* b) {
    return strcasecmp(a, b);
}

// The host's file system keeps long names everywhere.
char _use_lfn(const char*) {
    return 1;
}

long long __divdi3(long long a, long long b) {
    return a / b;
}
long long __moddi3(long long a, long long b) {
    return a % b;
}
long long __divmoddi4(long long a, long long b, long long* remainder) {
    *remainder = a % b;
    return a / b;
}
unsigned long long __udivdi3(unsigned long long a, unsigned long long b) {
    return a / b;
}
unsigned long long __umoddi3(unsigned long long a, unsigned long long b) {
    return a % b;
}
unsigned long long __udivmoddi4(unsigned long long a, unsigned long long b,
                                unsigned long long* remainder) {
    *remainder = a % b;
    return a / b;
}

// No hardware interrupt reaches a program here: a handler is accepted and never called.
int _install_irq(int, int (*)()) {
    return 0;
}
void _remove_irq(int) {}

int int86(int vector, union REGS* in, union REGS* out) {
    __dpmi_regs r{};
    r.x.ax = in->x.ax, r.x.bx = in->x.bx, r.x.cx = in->x.cx, r.x.dx = in->x.dx;
    r.x.si = in->x.si, r.x.di = in->x.di;
    __dpmi_int(vector, &r);
    out->x.ax = r.x.ax, out->x.bx = r.x.bx, out->x.cx = r.x.cx, out->x.dx = r.x.dx;
    out->x.si = r.x.si, out->x.di = r.x.di, out->x.flags = r.x.flags;
    out->x.cflag = r.x.flags & dpmi_carry_flag;
    return out->x.ax;
}

unsigned short _get_dos_version(int) {
    return static_cast<unsigned short>(_osmajor << 8 | _osminor);
}

void delay(unsigned milliseconds) {
    usleep(milliseconds * 1000u);
}

// Handles carry no text mode on this host.
int setmode(int, int) {
    return O_BINARY;
}

// The DOS runtime reports a file's drive in `st_dev`, 0 for A:.
int __wrap_stat(const char* path, struct stat* info) {
    const int result = __real_stat(path, info);
    if (result == 0) info->st_dev = static_cast<dev_t>(drive_of(path));
    return result;
}

// A file's read-only attribute is the owner's write bit that its mode lacks, as the runtime
// shows it. DOS keeps to it for every program: a read-only file is opened for reading only,
// also when the host would let its super-user write it. Other refusals are the host's own.
int __real_open(const char* path, int flags, ...);
int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // O_TMPFILE's bits include O_DIRECTORY's, so only all of them tell that a mode was passed.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    if ((flags & O_ACCMODE) != O_RDONLY && read_only(path)) {
        errno = EACCES;
        return -1;
    }
    return __real_open(path, flags, mode);
}

std::FILE* __real_fopen(const char* path, const char* mode);
std::FILE* __wrap_fopen(const char* path, const char* mode) {
    if (std::strpbrk(mode, "wa+") && read_only(path)) {
        errno = EACCES;
        return nullptr;
    }
    return __real_fopen(path, mode);
}

int __real_access(const char* path, int mode);
int __wrap_access(const char* path, int mode) {
    if ((mode & W_OK) && read_only(path)) {
        errno = EACCES;
        return -1;
    }
    return __real_access(path, mode);
}

} // extern "C"

static const CtypeTables ctype_tables;
