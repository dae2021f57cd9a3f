// The runtime library's text-mode console: the text screen in 80 x 25 or 80 x 50, its window,
// attribute and hardware cursor, and keyboard input without echo.
#pragma once

extern "C" {

// Text modes of `textmode`.
#define C80 3
#define C4350 64
// Cursor shapes of `_setcursortype`.
#define _NOCURSOR 0
#define _SOLIDCURSOR 1
#define _NORMALCURSOR 2

struct text_info {
    unsigned char winleft, wintop, winright, winbottom;
    unsigned char attribute, normattr;
    unsigned char currmode;
    unsigned char screenheight, screenwidth;
    unsigned char curx, cury;
};

// Whether writing past the window's end scrolls it.
extern int _wscroll;

void textmode(int mode);
void gettextinfo(struct text_info* info);
void clrscr(void);
void clreol(void);
void gotoxy(int x, int y);
int wherex(void);
int wherey(void);
void textcolor(int colour);
void textbackground(int colour);
void normvideo(void);
void _setcursortype(int shape);
int putch(int c);
int cputs(const char* text);
// Copies cells (character, attribute) to the rectangle, 1-based and inclusive; 1 on success.
int puttext(int left, int top, int right, int bottom, void* source);

// Console input without echo.
int getch(void);
}
