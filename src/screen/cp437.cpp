#include "screen/cp437.h"

namespace lstchk {

namespace {

// Bytes 0 to 31, then 127 to 255; 32 to 126 are ASCII.
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// Entry 0 is byte 127, so byte 225 is entry 98, 0x00DF.
constexpr char32_t kHigh[129] = {
    0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB,
    0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3,
    0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB,
    0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E,
    0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565,
    0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590,
    0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Stand-ins for the same two ranges, one character per byte.
constexpr char kLowAscii[] = " oo****.#o#mfdd*><|!PS-|^v><L-^v";
// The lone first character is byte 127; each later row covers 16 bytes, starting at 128.
constexpr char kHighAscii[] =
    "^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
// Each size counts the closing NUL: 32 + 1 and 129 + 1.
static_assert(sizeof kLowAscii == 33 && sizeof kHighAscii == 130);

// Three bytes are enough because every code point in the tables is below 0x10000. For example,
// 0x263A gives E2 98 BA.
GlyphBytes EncodeUtf8(char32_t c) {
  GlyphBytes g{};
  if (c < 0x80) {
    g.bytes[0] = static_cast<char>(c);
    g.length = 1;
  } else if (c < 0x800) {
    g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    g.length = 2;
  } else {
    g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    g.length = 3;
  }
  return g;
}

GlyphTable BuildUtf8() {
  GlyphTable t{};
  // The counter is an int because a uint8_t would wrap to 0 and never reach 256.
  for (int b = 0; b < 256; ++b) t.glyph[b] = EncodeUtf8(Cp437CodePoint(static_cast<uint8_t>(b)));
  return t;
}

GlyphTable BuildAscii() {
  GlyphTable t{};
  for (int b = 0; b < 256; ++b) {
    t.glyph[b].bytes[0] = Cp437AsciiStandIn(static_cast<uint8_t>(b));
    t.glyph[b].length = 1;
  }
  return t;
}

}  // namespace

char32_t Cp437CodePoint(uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte < 127) return byte;
  return kHigh[byte - 127];
}

// Above ASCII this is a linear search from byte 128 up: 0x00E9 gives 130.
int Cp437ByteOf(char32_t character) {
  if (character < 128) return static_cast<int>(character);
  for (int byte = 128; byte < 256; ++byte) {
    if (Cp437CodePoint(static_cast<uint8_t>(byte)) == character) return byte;
  }
  return -1;
}

char Cp437AsciiStandIn(uint8_t byte) {
  if (byte < 32) return kLowAscii[byte];
  if (byte < 127) return static_cast<char>(byte);
  return kHighAscii[byte - 127];
}

// Built on the first call; later calls return the same table, which lasts until the program ends.
const GlyphTable& Utf8GlyphTable() {
  static const GlyphTable table = BuildUtf8();
  return table;
}

const GlyphTable& AsciiGlyphTable() {
  static const GlyphTable table = BuildAscii();
  return table;
}

}  // namespace lstchk
