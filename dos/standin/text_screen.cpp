// The PC's text screen and keyboard. The screen is the colour text mode's video memory at
// B8000h, 80 columns by 25 or 50 rows of a character and an attribute; the host's terminal shows
// it each time the program waits for a key, and once more when the program ends with a screen
// that changed since (as a PC's screen would show it at once), and the environment variable
// KAXO_SCREEN names a file that then receives it as plain text, for tests. Keys come from standard
// input: a terminal in raw mode, or any stream of the same bytes, its escape sequences turned into
// the DOS key reader's codes and its UTF-8 characters into those of the PC's code page 437;
// a character that the code page lacks types nothing, as no key of the PC has it, and rings the
// terminal's bell.
#include "dos/standin/pc.h"

#include <bios.h>
#include <conio.h>
#include <pc.h>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::uint32_t video_memory = 0xB8000;
constexpr std::uint32_t bda_shift_flags = 0x417;
constexpr int columns = 80;
constexpr unsigned char normal_attribute = 0x07;
constexpr int escape = 27;
// How long a lone Escape waits for the rest of a sequence from a terminal.
constexpr int sequence_milliseconds = 40;

// Scan codes with the reader's offsets.
constexpr int extended = 256;
constexpr int grey = 512;
enum Scan : int {
    f1 = 0x3B,
    f10 = 0x44,
    shift_f1 = 0x54,
    f11 = 0x85,
    f12 = 0x86,
    shift_f11 = 0x87,
    home = 0x47,
    up = 0x48,
    page_up = 0x49,
    left = 0x4B,
    right = 0x4D,
    end = 0x4F,
    down = 0x50,
    page_down = 0x51,
    insert = 0x52,
    del = 0x53,
    ctrl_left = 0x73,
    ctrl_right = 0x74,
    ctrl_end = 0x75,
    ctrl_home = 0x77,
    ctrl_up = 0x8D,
    ctrl_down = 0x91,
    ctrl_delete = 0x93,
    shift_tab = 0x0F,
};
constexpr std::uint8_t left_shift_bit = 0x02;

struct Screen {
    int rows = 25;
    int x = 0, y = 0; // 0-based cursor
    unsigned char attribute = normal_attribute;
    int cursor_shape = _NORMALCURSOR;
};
Screen screen;
// The text screen changed since the terminal last showed it.
bool unshown = false;

std::uint8_t* cell(int x, int y) {
    return &standin::pc().memory[video_memory + 2 * static_cast<std::uint32_t>(y * columns + x)];
}

void blank(int from_x, int to_x, int y) {
    unshown = true;
    for (int x = from_x; x < to_x; ++x) {
        cell(x, y)[0] = ' ';
        cell(x, y)[1] = screen.attribute;
    }
}

// The upper half of the PC's code page 437, which the text screen shows and the keyboard types.
constexpr std::u16string_view code_page_upper = u"ÇüéâäàåçêëèïîìÄÅ"
                                                u"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
                                                u"áíóúñÑªº¿⌐¬½¼¡«»"
                                                u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                                                u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
                                                u"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                                                u"αßΓπΣσµτΦΘΩδ∞φε∩"
                                                u"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(code_page_upper.size() == 128);

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A cell's character in the terminal's encoding: printable ASCII as it is, the upper half of
// the code page as its own character, and the control characters as `other`.
void append_cell(std::string& out, std::uint8_t c, char other) {
    if (c >= 0x80) {
        append_utf8(out, code_page_upper[c - 0x80]);
    } else {
        out += c >= 32 && c < 127 ? static_cast<char>(c) : other;
    }
}

// Text-mode colour numbers to the terminal's: the order of red and blue differs.
int terminal_colour(int dos) {
    static constexpr int order[] = {0, 4, 2, 6, 1, 5, 3, 7};
    return order[dos & 7];
}

void show_on_terminal() {
    std::string out = "\x1b[?25l\x1b[H";
    int last = -1;
    for (int y = 0; y < screen.rows; ++y) {
        out += "\x1b[" + std::to_string(y + 1) + ";1H";
        for (int x = 0; x < columns; ++x) {
            const std::uint8_t c = cell(x, y)[0], a = cell(x, y)[1];
            if (a != last) {
                const int fg = a & 0xF, bg = a >> 4 & 0x7;
                out += "\x1b[0;" + std::to_string((fg > 7 ? 90 : 30) + terminal_colour(fg)) + ";" +
                       std::to_string(40 + terminal_colour(bg)) + "m";
                last = a;
            }
            append_cell(out, c, c == 0 ? ' ' : '.');
        }
    }
    out += "\x1b[0m\x1b[" + std::to_string(screen.y + 1) + ";" + std::to_string(screen.x + 1) + "H";
    if (screen.cursor_shape != _NOCURSOR) out += "\x1b[?25h";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

void dump_to_file(const char* name) {
    std::FILE* f = std::fopen(name, "w");
    if (!f) return;
    for (int y = 0; y < screen.rows; ++y) {
        std::string line;
        for (int x = 0; x < columns; ++x)
            append_cell(line, cell(x, y)[0], ' ');
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::fprintf(f, "%s\n", line.c_str());
    }
    std::fprintf(f, "cursor %d %d\n", screen.x + 1, screen.y + 1);
    std::fclose(f);
}

void show() {
    unshown = false;
    if (isatty(STDOUT_FILENO)) show_on_terminal();
    if (const char* name = std::getenv("KAXO_SCREEN"); name && *name) dump_to_file(name);
}

// Keyboard input: raw while a key is awaited, so the terminal stays usable for everything else.
class RawInput {
  public:
    RawInput() {
        terminal_ = tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (!terminal_) return;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    ~RawInput() {
        if (terminal_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    RawInput(const RawInput&) = delete;
    RawInput& operator=(const RawInput&) = delete;

    // The next byte, or -1 when `milliseconds` (-1: for ever) passed without one.
    int next(int milliseconds = -1) {
        if (pushed_back >= 0) {
            const int byte = pushed_back;
            pushed_back = -1;
            return byte;
        }
        if (milliseconds >= 0) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, milliseconds) <= 0) return -1;
        }
        unsigned char byte;
        ssize_t got;
        // A signal that the program handles interrupts the read; it ends no input.
        do {
            got = read(STDIN_FILENO, &byte, 1);
        } while (got < 0 && errno == EINTR);
        if (got == 1) return byte;
        // A PC's keyboard never ends; a stream of keys does, and then the program ends with it.
        if (milliseconds >= 0) return -1;
        std::fputs("The keyboard input has ended.\n", stderr);
        std::exit(0);
    }

    // A byte read too far, taken first by the next read.
    static inline int pushed_back = -1;

  private:
    termios saved_{};
    bool terminal_ = false;
};

std::uint8_t modifiers_of(int parameter) {
    // xterm's modifier parameter: 1 + Shift (1) + Alt (2) + Ctrl (4).
    return static_cast<std::uint8_t>(parameter > 1 ? parameter - 1 : 0);
}

int with_modifiers(int scan, bool ctrl) {
    if (!ctrl) return extended + scan;
    switch (scan) {
    case left: return extended + ctrl_left;
    case right: return extended + ctrl_right;
    case up: return extended + ctrl_up;
    case down: return extended + ctrl_down;
    case home: return extended + ctrl_home;
    case end: return extended + ctrl_end;
    case del: return extended + ctrl_delete;
    default: return extended + scan;
    }
}

int function_key(int n, bool shift) {
    if (n <= 10) return extended + (shift ? shift_f1 : f1) + n - 1;
    return extended + (shift ? shift_f11 : f11) + n - 11;
}

// Reads the rest of an escape sequence; the key's code and its Shift state.
int sequence(RawInput& in, bool& shift) {
    const int kind = in.next(sequence_milliseconds);
    if (kind != '[' && kind != 'O') {
        RawInput::pushed_back = kind;
        return escape;
    }
    int parameters[2] = {0, 0}, count = 0, final = -1;
    for (int c; (c = in.next(sequence_milliseconds)) >= 0;) {
        if (c >= '0' && c <= '9') {
            parameters[count] = parameters[count] * 10 + (c - '0');
        } else if (c == ';') {
            count = 1;
        } else {
            final = c;
            break;
        }
    }
    const std::uint8_t mods = modifiers_of(count ? parameters[1] : 0);
    shift = mods & 1;
    const bool ctrl = mods & 4;
    // Application-mode cursor keys (ESC O) stand for the separate grey cursor block.
    const int block = kind == 'O' ? grey : extended;
    switch (final) {
    case 'A': return ctrl ? with_modifiers(up, true) : block + up;
    case 'B': return ctrl ? with_modifiers(down, true) : block + down;
    case 'C': return ctrl ? with_modifiers(right, true) : block + right;
    case 'D': return ctrl ? with_modifiers(left, true) : block + left;
    case 'H': return ctrl ? with_modifiers(home, true) : block + home;
    case 'F': return ctrl ? with_modifiers(end, true) : block + end;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return function_key(final - 'P' + 1, shift);
    case 'Z': shift = true; return extended + shift_tab;
    case '~': break;
    default: return escape;
    }
    switch (parameters[0]) {
    case 1:
    case 7: return with_modifiers(home, ctrl);
    case 2: return extended + insert;
    case 3: return with_modifiers(del, ctrl);
    case 4:
    case 8: return with_modifiers(end, ctrl);
    case 5: return extended + page_up;
    case 6: return extended + page_down;
    case 11:
    case 12:
    case 13:
    case 14: return function_key(parameters[0] - 10, shift);
    case 15: return function_key(5, shift);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function_key(parameters[0] - 11, shift);
    case 23:
    case 24: return function_key(parameters[0] - 12, shift);
    default: return escape;
    }
}

// The rest of a character of the terminal's UTF-8 whose first byte is `lead`: its code in the
// code page, or -1 for one that the code page lacks, which no key of the PC types.
int typed_character(RawInput& in, int lead) {
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || lead >= 0xF8) return -1;
    char32_t c = static_cast<char32_t>(lead & (0x3F >> more));
    while (more-- > 0) {
        const int next = in.next(sequence_milliseconds);
        if (next < 0x80 || next > 0xBF) {
            RawInput::pushed_back = next;
            return -1;
        }
        c = c << 6 | static_cast<char32_t>(next & 0x3F);
    }
    const auto at = code_page_upper.find(static_cast<char16_t>(c));
    return c <= 0xFFFF && at != std::u16string_view::npos ? static_cast<int>(0x80 + at) : -1;
}

int read_key() {
    RawInput in;
    bool shift = false;
    int code = -1;
    while (code < 0) {
        const int c = in.next();
        switch (c) {
        case escape: code = sequence(in, shift); break;
        case 0x7F: code = 8; break;   // the terminal's Backspace
        case 0x08: code = 127; break; // Ctrl+Backspace
        case '\n': code = 13; break;
        default:
            code = c < 0x80 ? c : typed_character(in, c);
            // The terminal's bell tells that the character went nowhere.
            if (code < 0 && isatty(STDOUT_FILENO)) {
                std::fputc('\a', stdout);
                std::fflush(stdout);
            }
        }
    }
    std::uint8_t& flags = standin::pc().memory[bda_shift_flags];
    flags = static_cast<std::uint8_t>(shift ? flags | left_shift_bit : flags & ~left_shift_bit);
    return code;
}

int pending_scan = -1;

} // namespace

extern "C" {

int _wscroll = 1;

void textmode(int mode) {
    screen.rows = mode == C4350 ? 50 : 25;
    screen.attribute = normal_attribute;
    standin::pc().video_mode = 3;
    // Registered after the PC exists, so that it runs while the video memory is still there.
    static const bool shown_at_exit = std::atexit([] {
                                          if (unshown) show();
                                      }) == 0;
    (void)shown_at_exit;
    standin::pc().memory[0x449] = 3;
    clrscr();
}

void gettextinfo(struct text_info* info) {
    info->winleft = 1;
    info->wintop = 1;
    info->winright = columns;
    info->winbottom = static_cast<unsigned char>(screen.rows);
    info->attribute = screen.attribute;
    info->normattr = normal_attribute;
    info->currmode = screen.rows == 50 ? C4350 : C80;
    info->screenheight = static_cast<unsigned char>(screen.rows);
    info->screenwidth = columns;
    info->curx = static_cast<unsigned char>(screen.x + 1);
    info->cury = static_cast<unsigned char>(screen.y + 1);
}

void clrscr(void) {
    for (int y = 0; y < screen.rows; ++y)
        blank(0, columns, y);
    screen.x = screen.y = 0;
}

void clreol(void) {
    blank(screen.x, columns, screen.y);
}

void gotoxy(int x, int y) {
    if (x < 1 || x > columns || y < 1 || y > screen.rows) return;
    screen.x = x - 1;
    screen.y = y - 1;
}

int wherex(void) {
    return screen.x + 1;
}

int wherey(void) {
    return screen.y + 1;
}

void textcolor(int colour) {
    screen.attribute = static_cast<unsigned char>((screen.attribute & 0xF0) | (colour & 0x0F));
}

void textbackground(int colour) {
    screen.attribute = static_cast<unsigned char>((screen.attribute & 0x0F) | (colour & 0x07) << 4);
}

void normvideo(void) {
    screen.attribute = normal_attribute;
}

void _setcursortype(int shape) {
    screen.cursor_shape = shape;
}

int putch(int c) {
    unshown = true;
    cell(screen.x, screen.y)[0] = static_cast<std::uint8_t>(c);
    cell(screen.x, screen.y)[1] = screen.attribute;
    if (++screen.x >= columns) {
        screen.x = 0;
        if (screen.y < screen.rows - 1) ++screen.y;
    }
    return c;
}

int cputs(const char* text) {
    while (*text)
        putch(static_cast<unsigned char>(*text++));
    return 0;
}

int puttext(int left, int top, int right, int bottom, void* source) {
    if (left < 1 || top < 1 || right > columns || bottom > screen.rows || left > right ||
        top > bottom)
        return 0;
    unshown = true;
    const auto* from = static_cast<const std::uint8_t*>(source);
    for (int y = top - 1; y < bottom; ++y) {
        std::memcpy(cell(left - 1, y), from, 2 * static_cast<std::size_t>(right - left + 1));
        from += 2 * (right - left + 1);
    }
    return 1;
}

int getxkey(void) {
    show();
    return read_key();
}

// Extended keys come as 0 and then their scan code.
int getch(void) {
    if (pending_scan >= 0) {
        const int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }
    const int code = getxkey();
    if (code < extended) return code;
    pending_scan = code & 0xFF;
    return 0;
}

int bioskey(int command) {
    const auto& memory = standin::pc().memory;
    if (command == 0x02 || command == 0x12) return memory[bda_shift_flags];
    return 0;
}
}
