#include <gtest/gtest.h>

#include <vector>

#include "screen/keys.h"

namespace lstchk {
namespace {

constexpr uint16_t X(int scan) { return static_cast<uint16_t>(kExtendedKey | scan); }

struct KeyCase {
  std::string bytes;
  std::vector<uint16_t> keys;
};

template <size_t N>
void ExpectKeys(const KeyCase (&cases)[N]) {
  for (const KeyCase& c : cases) {
    uint16_t keys[64] = {};
    const int n = ParseKeys(c.bytes.data(), static_cast<int>(c.bytes.size()), keys, 64);
    EXPECT_EQ(std::vector<uint16_t>(keys, keys + n), c.keys) << "bytes " << c.bytes.substr(1);
  }
}

TEST(ParseKeysTest, EscapeSequencesThatArriveWholeAreExtendedKeys) {
  const KeyCase cases[] = {
      {"\x1b", {27}},
      {"\x1b[A\x1b[B\x1b[D\x1b[C", {X(72), X(80), X(75), X(77)}},
      {"\x1bOA\x1bOH\x1bOF\x1b[H\x1b[F", {X(72), X(71), X(79), X(71), X(79)}},
      {"\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {X(71), X(79), X(73), X(81), X(82), X(83)}},
      {"\x1bOP\x1bOS\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
       {X(59), X(62), X(63), X(64), X(68), X(133), X(134)}},
      {"\x1b[[A\x1b[[E", {X(59), X(63)}},       // the Linux console's F1 and F5
      {"\x1b[1;5C\x1b[3;2~", {X(77), X(83)}},   // modifiers are not told apart
      {"\x1b\x1b[A", {27, X(72)}},              // Esc, then Up
      {"\x1b\r\x1b\x7f", {27, '\r', 27, 127}},  // no printable key after Esc
      {"\x1b[99~\x1b[Z", {}},                   // unknown sequences give no key
      {"a\x03\r\x7f\xe9", {'a', 3, '\r', 127, 0xE9}},
  };
  ExpectKeys(cases);
}

// Esc and a printable character in one read is that key with Alt held:
// never Esc, which would stop the scan.
TEST(ParseKeysTest, EscWithAPrintableCharacterIsAnAltKey) {
  const KeyCase cases[] = {
      {"\x1bx\x1bX\x1b"
       "a\x1bm",
       {X(45), X(45), X(30), X(50)}},
      {"\x1b"
       "1\x1b"
       "0\x1b-\x1b=\x1b!",
       {X(120), X(129), X(130), X(131), X(120)}},
      {"\x1b[\x1bO", {X(26), X(24)}},  // cut short: Alt+[ and Alt+O, not sequences
      {"\x1b;\x1b/\x1b~", {X(39), X(53), X(41)}},
      {"\x1b ", {}},  // Alt+Space has no extended code
  };
  ExpectKeys(cases);
}

TEST(ParseKeysTest, StoresNoMoreThanTheRoom) {
  uint16_t keys[2] = {};
  EXPECT_EQ(ParseKeys("abc", 3, keys, 2), 2);
  EXPECT_EQ(keys[1], 'b');
}

}  // namespace
}  // namespace lstchk
