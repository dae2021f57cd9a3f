// DOS calls of the runtime library: the old register interface, the DOS version and waiting.
#pragma once

#include <cstdint>

extern "C" {

struct WORDREGS {
    std::uint16_t di, _upper_di, si, _upper_si, bp, _upper_bp, cflag, _upper_cflag;
    std::uint16_t bx, _upper_bx, dx, _upper_dx, cx, _upper_cx, ax, _upper_ax, flags;
};
struct BYTEREGS {
    std::uint16_t di, _upper_di, si, _upper_si, bp, _upper_bp, cflag, _upper_cflag;
    std::uint8_t bl, bh, _upper_bx[2], dl, dh, _upper_dx[2], cl, ch, _upper_cx[2], al, ah;
};
union REGS {
    struct WORDREGS x;
    struct BYTEREGS h;
};

int int86(int vector, union REGS* in, union REGS* out);
unsigned short _get_dos_version(int true_version);
void delay(unsigned milliseconds);

extern unsigned short _osmajor, _osminor;
extern const char* _os_flavor;
}
