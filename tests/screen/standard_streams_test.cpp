// A line for a terminal that the terminal shows without acting on it.
#include "screen/standard_streams.h"

#include <gtest/gtest.h>

namespace lstchk {
namespace {

struct ShownCase {
  const char* what;
  Text line;
  HighBytes high;
  Text shown;
};

TEST(ShownOnTerminal, ShowsEveryControlAndKeepsOnlyPrintableCharacters) {
  // A control is shown as ^ and the byte with bit 0x40 flipped: 0x1B gives ^[ and 0x7F gives ^?.
  // The bytes C2 9B are valid UTF-8 but encode the control U+009B, so they are escaped like
  // malformed bytes, each as \x and two hex digits. With kKept the high bytes pass unchanged, 0x9B
  // included.
  const ShownCase cases[] = {
      {"printable ASCII", "A-z ~", HighBytes::kUtf8, "A-z ~"},
      {"C0 controls and DEL", Text("\x1b]0;T\a\r\n\t\x7f") + '\0', HighBytes::kUtf8,
       "^[]0;T^G^M^J^I^?^@"},
      {"UTF-8 kept", "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80", HighBytes::kUtf8,
       "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80"},
      {"C1 control in UTF-8 (CSI)",
       "a\xc2\x9b"
       "b",
       HighBytes::kUtf8, "a\\xC2\\x9Bb"},
      {"bare CSI, overlong, surrogate, cut sequence", "\x9b \xc0\xaf \xed\xa0\x80 \xe2\x94",
       HighBytes::kUtf8, "\\x9B \\xC0\\xAF \\xED\\xA0\\x80 \\xE2\\x94"},
      {"no UTF-8: every high byte escaped", "caf\xc3\xa9", HighBytes::kEscaped, "caf\\xC3\\xA9"},
      {"code page kept, controls still shown", "\x80\x9b\xe9\x1b", HighBytes::kKept,
       "\x80\x9b\xe9^["},
  };
  for (const ShownCase& c : cases) {
    // Adds the case's description to a failure, since all cases share one expectation.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShownOnTerminal(c.line, c.high), c.shown);
  }
}

}  // namespace
}  // namespace lstchk
