// The dynamic-module loader's symbol tables and its hook for names it cannot resolve.
#pragma once

extern "C" {

// One exported name in the object format's spelling and its address; a table ends with an
// entry whose name and address are both null.
typedef struct {
    const char* name;
    void* offset;
} dxe_symbol_table;

// Appends a table to the loader's list: its index, or -1 when the list cannot grow.
int dlregsym(const dxe_symbol_table* table);

// Called for each import that neither a table nor a loaded module supplies: an address or null.
extern void* (*_dlsymresolver)(const char* symbol);
}
