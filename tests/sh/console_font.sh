#!/usr/bin/env bash
# The boot archive carries the console font as a fixed 8 x 16 GRX font of the characters 32 to
# 255, with real glyphs, and the font's licence beside it.
set -u
dist=$2
fail() { echo "FAIL: $*"; exit 1; }
font=$(mktemp)
trap 'rm -f "$font"' EXIT
unzip -p "$dist/JSBOOT.ZIP" jsboot/fonts/term16.fnt >"$font" || fail "no jsboot/fonts/term16.fnt"
unzip -p "$dist/JSBOOT.ZIP" jsboot/fonts/terminus-licence.txt | grep -q "SIL OPEN FONT LICENSE" ||
    fail "the font's licence is not beside it"

header_size=56 glyph_bytes=16 glyphs=224
[ "$(stat -c %s "$font")" -eq $((header_size + glyphs * glyph_bytes)) ] || fail "wrong size"
# Magic, then width 8, height 16, first 32, last 255, fixed.
[ "$(od -An -tx1 -j0 -N4 "$font" | tr -d ' ')" = "14025919" ] || fail "no GRX magic"
[ "$(od -An -tu2 -j8 -N10 "$font" | tr -s ' ')" = " 8 16 32 255 1" ] || fail "wrong geometry"

glyph() { od -An -tx1 -j $((header_size + ($(printf '%d' "'$1") - 32) * glyph_bytes)) -N $glyph_bytes "$font" | tr -d ' \n'; }
blank=$(printf '0%.0s' $(seq $((glyph_bytes * 2))))
[ "$(glyph ' ')" = "$blank" ] || fail "the space is not blank"
for c in A g 0 '{'; do
    [ "$(glyph "$c")" != "$blank" ] || fail "no glyph for $c"
done
[ "$(glyph O)" != "$(glyph 0)" ] || fail "O and 0 look alike"
[ "$(glyph l)" != "$(glyph 1)" ] || fail "l and 1 look alike"
exit 0
