// Text and binary modes of file handles.
#pragma once

#define O_TEXT 0x4000
#define O_BINARY 0x8000

extern "C" int setmode(int handle, int mode);
