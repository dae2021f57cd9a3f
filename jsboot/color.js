// Boot script: names for blend modes and a few basic colours (0xAARRGGBB).

// Modes for TransparencyEnabled(): 0 draws solid, 1 to 13 blend with the source's alpha.
var BLEND = {
    NONE: 0, ALPHA: 1, ADD: 2, DARKEN: 3, LIGHTEN: 4, DIFFERENCE: 5, EXCLUSION: 6, MULTIPLY: 7,
    SCREEN: 8, OVERLAY: 9, HARDLIGHT: 10, DODGE: 11, BURN: 12, LINEAR_BURN: 13
};

// The sixteen colours of the classic PC palette.
var EGA = {
    BLACK: 0xFF000000, BLUE: 0xFF0000AA, GREEN: 0xFF00AA00, CYAN: 0xFF00AAAA,
    RED: 0xFFAA0000, MAGENTA: 0xFFAA00AA, BROWN: 0xFFAA5500, LIGHT_GREY: 0xFFAAAAAA,
    DARK_GREY: 0xFF555555, LIGHT_BLUE: 0xFF5555FF, LIGHT_GREEN: 0xFF55FF55,
    LIGHT_CYAN: 0xFF55FFFF, LIGHT_RED: 0xFFFF5555, LIGHT_MAGENTA: 0xFFFF55FF,
    YELLOW: 0xFFFFFF55, WHITE: 0xFFFFFFFF
};

// No colour at all: fully transparent.
var NO_COLOR = 0x00000000;
