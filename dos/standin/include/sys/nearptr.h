// Near pointers into all of memory: the program's base address and the switch that allows them.
#pragma once

extern "C" {
extern int __djgpp_base_address;
int __djgpp_nearptr_enable();
void __djgpp_nearptr_disable();
}
