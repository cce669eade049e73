// The description lines made of a FILE_ID.DIZ.
#include "run/unlisted.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lstchk {
namespace {

// Feeds raw description texts to DescriptionLines and compares the lines it returns with those
// expected, one test for each case. Together the cases fix which line ends count, that blanks go
// from the end of a line but not from its start, and that at most ten lines stay.
struct DizCase {
  // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
  const char* what;
  std::string diz;
  std::vector<Text> lines;
};
void PrintTo(const DizCase& c, std::ostream* os) { *os << c.what; }

class DescriptionLinesTest : public ::testing::TestWithParam<DizCase> {};

TEST_P(DescriptionLinesTest, TrimsAndKeepsAtMostTen) {
  EXPECT_EQ(DescriptionLines(GetParam().diz), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DescriptionLinesTest,
    ::testing::Values(DizCase{"EveryLineEnd", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
                      DizCase{"EmptyAtTheEndsDroppedInsideKept",
                              "\r\n \r\n  one  \r\n\r\ntwo \r\n\r\n\x1a",
                              {"  one", "", "two"}},
                      DizCase{"ControlBytesAsBlanks",
                              "a\tb\x01"
                              "c\x7f\x1a",
                              {"a b c"}},
                      DizCase{"TenOfTwelve",
                              std::string("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"),
                              {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
                      // The tenth line is empty: the last one kept is not.
                      DizCase{"EmptyLinesPastTheLastKept", "a\n\n\n\n\n\n\n\n\n\nb\n", {"a"}},
                      DizCase{"NothingButBlanks", "  \r\n\t\r\n", {}}),
    [](const ::testing::TestParamInfo<DizCase>& info) { return info.param.what; });

}  // namespace
}  // namespace lstchk
