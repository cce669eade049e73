/*
 * Checks the text helpers at their edges: reading a number from the front of a text, formatting
 * one, cutting, searching, repeating and upper-casing. The tests share no state and compare each
 * result with a literal value. Texts holding NUL are built with an explicit length, so that the
 * bytes after it count too.
 */
#include "textio/text.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/text_ops.h"

namespace lstchk {
namespace {

using testing::FindText;
using testing::RepeatChar;

// Digits beyond 32 bits wrap rather than saturate: 99999999999 less 23 * 2^32 leaves 1215752191.
TEST(TextToInt, FollowsTheConversionRules) {
  struct Case {
    Text text;
    int32_t value;
  } cases[] = {
      {"12abc", 12},
      {"-12", -12},
      {"- 5", 0},
      {"+5", 5},
      {"+", 0},
      {"-", 0},
      {"&H1F", 31},
      {"&h1f", 31},
      {"&HFF", 255},
      {"&XfF", 255},
      {"&", 0},
      {"&H", 0},
      {"&H1G2", 1},
      {"   ", 0},
      {"", 0},
      {"1.5", 1},
      {"007", 7},
      {"\t5", 0},
      {"   42 dirs", 42},
      {"\"5", 0},
      {"+-5", 0},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"4294967296", 0},
      {"4294967297", 1},
      {"99999999999", 1215752191},
      {"&HFFFFFFFF", -1},
      {"&H1FFFFFFFF", -1},
      {Text("1\0002", 3), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

// 99999 - 65536 = 34463, which is above 32767 and so reads as 34463 - 65536 = -31073.
TEST(TextToInt, CountsKeepTheirLow16Bits) {
  EXPECT_EQ(Low16(TextToInt("99999")), -31073);
  EXPECT_EQ(Low16(TextToInt("65536")), 0);
  EXPECT_EQ(Low16(TextToInt("32768")), -32768);
  EXPECT_EQ(Low16(TextToInt("-5")), -5);
}

TEST(IntToText, DecimalWithoutBlanks) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-5), "-5");
  EXPECT_EQ(IntToText(1234567), "1234567");
  EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
  // The operand is 64 bits wide because 3 * 2^30 does not fit in int32_t.
  EXPECT_EQ(IntToText(int64_t{3} << 30), "3221225472");  // a 3 GB file
}

TEST(TextPieces, CutSearchAndRepeat) {
  const Text abc = "ABC";
  EXPECT_EQ(MidPart(abc, 4, 1), "");
  EXPECT_EQ(MidPart(abc, 2, 10), "BC");
  // Positions count from 1, so a start of 0 gives nothing, not the first characters.
  EXPECT_EQ(MidPart(abc, 0, 2), "");
  EXPECT_EQ(MidPart(abc, 3, 1), "C");
  EXPECT_EQ(MidPart(abc, 1, 0), "");
  EXPECT_EQ(LeftPart(abc, 5), "ABC");
  EXPECT_EQ(LeftPart(abc, 0), "");
  EXPECT_EQ(LeftPart(abc, 2), "AB");
  EXPECT_EQ(RightPart(abc, 2), "BC");
  EXPECT_EQ(RightPart(abc, 9), "ABC");
  EXPECT_EQ(RightPart(abc, 0), "");
  EXPECT_EQ(FindText(abc, "BC"), 2);
  EXPECT_EQ(FindText(abc, "X"), 0);
  EXPECT_EQ(FindText(abc, "CD"), 0);
  EXPECT_EQ(FindText(abc, "bc"), 0);
  EXPECT_EQ(FindText("ABAB", "AB"), 1);
  EXPECT_EQ(FindText(abc, ""), 1);
  // An empty pattern is found at 1 only when there is text to search; 0 means not found.
  EXPECT_EQ(FindText("", ""), 0);
  EXPECT_EQ(FindText(Text("A\0B", 3), "B"), 3);
  EXPECT_EQ(RepeatChar(0, 'x'), "");
  EXPECT_EQ(RepeatChar(78, '\xC4'), Text(78, '\xC4'));
}

TEST(UpperCase, ChangesAToZOnly) {
  // '`', '{' and '@' border the letter ranges, and the z after the NUL must still change.
  EXPECT_EQ(UpperCase(Text("az09{`~@\x82\xE1\0z", 12)), Text("AZ09{`~@\x82\xE1\0Z", 12));
}

}  // namespace
}  // namespace lstchk
