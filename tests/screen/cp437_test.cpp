/*
 * Pins the mapping between the 256 screen bytes and Unicode in both directions. A hash over all
 * code points catches any changed entry and a list of spots helps to find it; the UTF-8 and ASCII
 * glyph tables are then checked for bytes a terminal would obey instead of show.
 */
#include <gtest/gtest.h>

#include <set>

#include "screen/cp437.h"

namespace lstchk {
namespace {

TEST(Cp437Test, TheGlyphTableIsPinnedOverAll256Bytes) {
  uint64_t hash = 0xcbf29ce484222325;  // FNV-1a over the code points
  std::set<char32_t> distinct;
  for (int b = 0; b < 256; ++b) {
    const char32_t c = Cp437CodePoint(static_cast<uint8_t>(b));
    distinct.insert(c);
    // Each code point enters the hash as four bytes, lowest first: U+2500 goes in as 00, 25, 00,
    // 00.
    for (int k = 0; k < 4; ++k) {
      hash ^= (c >> (8 * k)) & 0xFF;
      hash *= 0x100000001b3;
    }
  }
  EXPECT_EQ(hash, 0xdff241c9eda94e1bu);
  EXPECT_EQ(distinct.size(), 255u);  // byte 0 shows as the blank of byte 32
  const std::pair<int, char32_t> spots[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'},
      {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'},
      {0xB3, U'\u2502'}, {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xC2, U'\u252C'}, {0xC4, U'\u2500'},
      {0xD9, U'\u2518'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'},
      {0xF9, U'\u2219'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [byte, glyph] : spots)
    EXPECT_EQ(Cp437CodePoint(static_cast<uint8_t>(byte)), glyph) << "byte " << byte;
}

TEST(Cp437Test, NoGlyphIsSentAsAControlCode) {
  const GlyphTable& utf8 = Utf8GlyphTable();
  const GlyphTable& ascii = AsciiGlyphTable();
  for (int b = 0; b < 256; ++b) {
    const GlyphBytes& u = utf8.glyph[b];
    const unsigned char lead = static_cast<unsigned char>(u.bytes[0]);
    // A longer UTF-8 sequence starts at 0xC2 or above; a single byte must be printable ASCII,
    // which excludes 0x7F as well.
    EXPECT_TRUE(u.length > 1 ? lead >= 0xC2 : lead >= 0x20 && lead < 0x7F) << "byte " << b;
    const char a = ascii.glyph[b].bytes[0];
    EXPECT_EQ(ascii.glyph[b].length, 1);
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte " << b;
  }
  EXPECT_EQ(std::string(utf8.glyph[0xC4].bytes, utf8.glyph[0xC4].length), "\u2500");
  EXPECT_EQ(ascii.glyph[0xC4].bytes[0], '-');
  EXPECT_EQ(ascii.glyph[0xB3].bytes[0], '|');
  EXPECT_EQ(ascii.glyph[0xDA].bytes[0], '+');
  EXPECT_EQ(ascii.glyph[0xFF].bytes[0], ' ');
}

// A character typed on a keyboard of another code page has no byte.
TEST(Cp437Test, ATypedCharacterIsTheByteOfItsGlyph) {
  // Bytes below 128 are left out because they need not come back: byte 27 shows as an arrow, yet
  // the typed character 27 stays the control key.
  for (int b = 128; b < 256; ++b)
    EXPECT_EQ(Cp437ByteOf(Cp437CodePoint(static_cast<uint8_t>(b))), b) << "byte " << b;
  EXPECT_EQ(Cp437ByteOf(U'a'), 'a');
  EXPECT_EQ(Cp437ByteOf(27), 27);         // a control key is itself
  EXPECT_EQ(Cp437ByteOf(U'\u20AC'), -1);  // the euro sign
}

}  // namespace
}  // namespace lstchk
