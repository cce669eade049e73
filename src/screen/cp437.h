// Code page 437: the glyph of every byte, as the console shows it.
#ifndef LSTCHK_SCREEN_CP437_H
#define LSTCHK_SCREEN_CP437_H

#include <cstdint>

namespace lstchk {

// The Unicode code point of the byte's glyph, from the IBM PC display
// mapping: bytes 1 to 31 and 127 have glyphs of their own (1 is U+263A,
// 127 is U+2302); 0 shows as a blank and 255 as a no-break blank.
char32_t Cp437CodePoint(uint8_t byte);

// The byte of a typed character: itself below 128, else the byte whose
// glyph it is; -1 when code page 437 has none.
int Cp437ByteOf(char32_t character);

// A printable ASCII character that stands in for the glyph where the
// terminal cannot show Unicode: the byte itself for 32 to 126, box edges
// as + - | =, blocks and shades as #, letters without their accents.
char Cp437AsciiStandIn(uint8_t byte);

// The bytes that show a glyph on the terminal: UTF-8 (1 to 3 bytes) or the
// ASCII stand-in (1 byte). Never a control code.
struct GlyphBytes {
  char bytes[4];
  uint8_t length;
};
struct GlyphTable {
  GlyphBytes glyph[256];
};
const GlyphTable& Utf8GlyphTable();
const GlyphTable& AsciiGlyphTable();

}  // namespace lstchk

#endif
