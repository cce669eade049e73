#include "host/dos_name.h"

#include <gtest/gtest.h>

#include <string>

namespace lstchk {
namespace {

// The directory index finds names by this hash, so it must ignore case
// for a to z exactly, at every place in a word, and tell all else apart.
TEST(UpperHash, IgnoresTheCaseOfAToZOnly) {
  for (size_t at : {0, 5, 7, 8, 10}) {
    std::string base = "file0001.zip";
    for (int b = 1; b < 256; ++b) {
      std::string name = base, upper = base, next = base;
      name[at] = static_cast<char>(b);
      upper[at] = UpperByte(static_cast<char>(b));
      next[at] = static_cast<char>(b == 255 ? 1 : b + 1);
      SCOPED_TRACE(b);
      EXPECT_EQ(UpperHash(name), UpperHash(upper));
      if (UpperByte(name[at]) != UpperByte(next[at])) {
        EXPECT_NE(UpperHash(name), UpperHash(next));
      }
    }
  }
  EXPECT_NE(UpperHash("A"), UpperHash(std::string_view("A\0", 2)));  // lengths differ
  EXPECT_NE(BytesHash("/BOARD/"), BytesHash("/board/"));
}

TEST(DosNames, SplitAtTheLastSeparatorOrDrive) {
  struct Case {
    const char* name;
    size_t dirLength;
  } cases[] = {
      {"A.ZIP", 0}, {"C:A.ZIP", 2}, {"C:\\A.ZIP", 3}, {"/X/Y\\A.ZIP", 5},
      {"D:/X/", 5}, {"1:A", 0},     {"AB:C", 0},      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DirPartLength(c.name), c.dirLength) << c.name;
}

// How a host that reads names as text takes "." and ".." and a last
// component's trailing points.
TEST(DosNames, DotComponentsAndTrailingPointsReadAsText) {
  struct Case {
    const char* part;
    const char* reduced;  // nullptr: nothing to reduce
  } cases[] = {
      {"C:\\A\\..\\B\\.\\", "C:\\B\\"},
      {"NODIR\\..\\", ""},
      {"..\\X\\", "..\\X\\"},
      {"A/../../B/", "..\\B\\"},
      {"\\..\\..\\A\\", "\\A\\"},
      {"C:..\\", "C:..\\"},
      {"./", ""},
      {"A\\B\\", nullptr},
      {"A..\\.B\\", nullptr},
  };
  for (const Case& c : cases) {
    std::string out = "untouched";
    EXPECT_EQ(ReduceDotComponents(c.part, &out), c.reduced != nullptr) << c.part;
    EXPECT_EQ(out, c.reduced != nullptr ? c.reduced : "untouched") << c.part;
  }
  EXPECT_EQ(WithoutTrailingPoints("README."), "README");
  EXPECT_EQ(WithoutTrailingPoints("A.ZIP . ."), "A.ZIP");
  EXPECT_EQ(WithoutTrailingPoints("A.ZIP"), "A.ZIP");
  EXPECT_EQ(WithoutTrailingPoints(".."), "..");
  EXPECT_EQ(WithoutTrailingPoints("*."), "*.");
}

}  // namespace
}  // namespace lstchk
