// The DPMI host's memory locking, for building the VGM player alone: there is no paging to lock
// against.
#pragma once

inline int _go32_dpmi_lock_code(void*, unsigned long) {
    return 0;
}
inline int _go32_dpmi_lock_data(void*, unsigned long) {
    return 0;
}
