// Code and data that run at interrupt time. On DOS the DPMI host may page memory out, and a
// page fault inside the timer interrupt cannot be served, so everything that the interrupt
// reaches is locked. Such code and data go to sections of their own, whose start and end the
// linker marks (`__start_NAME`, `__stop_NAME`), so that the extent that is locked is known by
// construction rather than from the order in which the compiler happened to place routines.
//
// Resident code calls nothing outside its section, the port instructions aside, and reads no
// table elsewhere: it uses the compiler's atomic built-ins, which need no library routine even
// unoptimised; it is built without the sanitizers' checks, whose reports are routines
// elsewhere, and without jump tables and lookup tables for its branches, which the compiler
// would place among the constants. Other platforms place the same code there too; only the DOS
// program locks it.
#pragma once

#define KAXO_RESIDENT_CODE                                                                         \
    __attribute__((section("kaxo_resident_code"), noinline, no_sanitize_address,                   \
                   no_sanitize_undefined, no_instrument_function,                                  \
                   optimize("no-jump-tables", "no-tree-switch-conversion")))
#define KAXO_RESIDENT_DATA __attribute__((section("kaxo_resident_data")))

extern "C" {
extern char __start_kaxo_resident_code[], __stop_kaxo_resident_code[];
extern char __start_kaxo_resident_data[], __stop_kaxo_resident_data[];
}
