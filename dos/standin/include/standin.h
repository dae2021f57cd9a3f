// The DOS runtime library's own names that the host's headers do not declare: its standard
// streams and character tables, its assertion and classification routines, the compiler's
// 64-bit division helpers and the media library's interrupt hooks. Every file of the DOS
// program sees this first, in place of those parts of the DOS headers.
#pragma once

#include <cstdio>

extern "C" {

// The standard streams are the host's own stream objects.
extern FILE __dj_stdin __asm__("_IO_2_1_stdin_");
extern FILE __dj_stdout __asm__("_IO_2_1_stdout_");
extern FILE __dj_stderr __asm__("_IO_2_1_stderr_");

// Character classes for the 256 characters and EOF (index 0), and lower-case mapping.
extern unsigned short __dj_ctype_flags[257];
extern unsigned char __dj_ctype_tolower[257];
extern float __dj_huge_valf;

void __dj_assert(const char* condition, const char* file, int line, const char* function);
int __fpclassifyd(double value);
int stricmp(const char* a, const char* b);
// Non-zero when DOS serves long file names for the drive of `path` (any drive for null).
char _use_lfn(const char* path);

long long __divdi3(long long a, long long b);
long long __moddi3(long long a, long long b);
long long __divmoddi4(long long a, long long b, long long* remainder);
unsigned long long __udivdi3(unsigned long long a, unsigned long long b);
unsigned long long __umoddi3(unsigned long long a, unsigned long long b);
unsigned long long __udivmoddi4(unsigned long long a, unsigned long long b,
                                unsigned long long* remainder);

int _install_irq(int number, int (*handler)());
void _remove_irq(int number);
}
