// The runtime library's dynamic-module loader. Its link names are its own, so that it never takes
// the place of the host's loader.
#pragma once

extern "C" {

#define RTLD_LAZY 0x0001
#define RTLD_NOW 0x0002
#define RTLD_GLOBAL 0x0100
#define RTLD_LOCAL 0x0000

void* dlopen(const char* file, int mode) __asm__("dxe_standin_open");
void* dlsym(void* handle, const char* symbol) __asm__("dxe_standin_symbol");
const char* dlerror() __asm__("dxe_standin_error");
int dlclose(void* handle) __asm__("dxe_standin_close");
}
