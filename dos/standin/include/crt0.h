// Flags that the runtime library's start-up code reads before `main`.
#pragma once

extern "C" int _crt0_startup_flags;
