#include "listing/line_kind.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "listing_support.h"

namespace lstchk {
namespace {

using testing::CellsHaveAttribute;
using testing::CellText;

using namespace std::string_literals;

const std::string kRest = " 01-01-94  Some file";  // column 22 on

struct ClassifyCase {
  std::string line;
  LineKind kind;
  // For a FileEntry only:
  bool equalsPrefix = false;
  std::string nameField{}, sizeField{}, lookupName{};
};

TEST(ClassifyLine, KindsAndFieldsOfATableOfLines) {
  const ClassifyCase cases[] = {
      {" FMS TOP  also a description line", LineKind::DescriptionLine},
      {" README.TXT   1234 01-01-94 like an entry", LineKind::DescriptionLine},
      {"\\FMS CH  header line of the listing", LineKind::HeaderLine},
      {"\\FMS CHANGES continued, also FMS TOP here", LineKind::HeaderLine},
      {"\\fms ch  the same in lower case........", LineKind::PassLine},
      {"\\FMS TOP right after the backslash.....", LineKind::TopMarkerLine},
      {"\\ marker with FMS TOP further along....", LineKind::TopMarkerLine},
      {"\\ marker with fms top in lower case....", LineKind::PassLine},
      {"*FMS TOP after an asterisk.............", LineKind::PassLine},
      {"********************************", LineKind::PassLine},
      {"README.TXT  "s + "     1234" + kRest, LineKind::FileEntry, false, "README.TXT  ",
       "     1234", "README.TXT"},
      {"=SEVEN.Z     "s + "12345678" + kRest, LineKind::FileEntry, true, "SEVEN.Z     ", "12345678",
       "SEVEN.Z"},
      {"=\\FMS TOP    "s + "FMS TOP " + kRest, LineKind::FileEntry, true, "\\FMS TOP    ",
       "FMS TOP ", "\\FMS TOP"},
      {"A.ZIP\0\0 \0\0\0\0"s + "        7" + kRest, LineKind::FileEntry, false,
       "A.ZIP\0\0 \0\0\0\0"s, "        7", "A.ZIP"},
      {"MY FILE \0ZIP"s + "       55" + kRest, LineKind::FileEntry, false, "MY FILE \0ZIP"s,
       "       55", "MY FILE \0ZIP"s},
      {"\0 \0 \0       "s + "        1" + kRest, LineKind::FileEntry, false, "\0 \0 \0       "s,
       "        1", ""},
      {"=            "s + "      99" + kRest, LineKind::FileEntry, true, "            ", "      99",
       ""},
      {"\tTAB.ZIP    "s + "        3" + kRest, LineKind::FileEntry, false, "\tTAB.ZIP    ",
       "        3", "\tTAB.ZIP"},
      {"0123456789AB"s + "CDEFGHIJK" + kRest, LineKind::FileEntry, false, "0123456789AB",
       "CDEFGHIJK", "0123456789AB"},
  };
  // One set of fields for all lines, as the scan reuses it: nothing of an
  // earlier entry may stay behind.
  EntryFields fields;
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_GE(c.line.size(), 32u);
    ASSERT_EQ(ClassifyLine(c.line, fields), c.kind);
    if (c.kind != LineKind::FileEntry) continue;
    EXPECT_EQ(fields.equalsPrefix, c.equalsPrefix);
    EXPECT_EQ(fields.nameField, c.nameField);
    EXPECT_EQ(fields.sizeField, c.sizeField);
    EXPECT_EQ(fields.restField, c.line.substr(21));
    EXPECT_EQ(fields.lookupName, c.lookupName);
  }
}

std::string BoxRow(const Screen& screen, int row) { return CellText(screen, row, 24, 32); }

TEST(ShowCheckingBox, DrawsTheFrameAndTheNumberWithTheCursorBehindIt) {
  Screen screen;
  ShowCheckingBox(screen, 12345);
  ShowCheckingBox(screen, 7);  // leaves no digit of the longer number
  EXPECT_EQ(BoxRow(screen, 10), "\xDA" + std::string(30, '\xC4') + "\xBF");
  EXPECT_EQ(BoxRow(screen, 11), "\xB3 Checking file number 7...    \xB3");
  EXPECT_EQ(BoxRow(screen, 12), "\xC0" + std::string(30, '\xC4') + "\xD9");
  EXPECT_TRUE(CellsHaveAttribute(screen, 10, 24, 32, 12));
  EXPECT_TRUE(CellsHaveAttribute(screen, 11, 24, 2, 12));
  EXPECT_TRUE(CellsHaveAttribute(screen, 11, 26, 25, 11));
  EXPECT_TRUE(CellsHaveAttribute(screen, 11, 51, 5, 12));
  EXPECT_EQ(screen.cursorRow, 11);
  EXPECT_EQ(screen.cursorColumn, 51);
}

// The number is shown whole up to the 32-bit maximum, and every cell but
// the box's interior (columns 25 to 54) stays as drawn.
TEST(ShowCheckingBox, KeepsTheTextInsideTheBoxUpToTheLargestNumber) {
  struct BoxCase {
    int32_t number;
    std::string interior;  // columns 25 to 54
  };
  const BoxCase cases[] = {
      {99999, " Checking file number 99999..."},     {100000, " Checking file number 100000.."},
      {1000000, " Checking file number 1000000."},   {99999999, " Checking file number 99999999"},
      {100000000, " Checking file 100000000...   "}, {INT32_MAX, " Checking file 2147483647...  "},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.number);
    Screen screen;
    WriteAt(screen, std::string(80 * 3, '\xB1'), 10, 1, 3);
    ShowCheckingBox(screen, c.number);
    EXPECT_EQ(CellText(screen, 11, 25, 30), c.interior);
    EXPECT_EQ(BoxRow(screen, 11), "\xB3" + c.interior + "\xB3");
    EXPECT_EQ(CellText(screen, 11, 1, 23), std::string(23, '\xB1'));
    EXPECT_EQ(CellText(screen, 11, 56, 25), std::string(25, '\xB1'));
    EXPECT_TRUE(CellsHaveAttribute(screen, 11, 55, 1, 12));
    const int textEnd = 25 + static_cast<int>(c.interior.find_last_not_of(' '));
    EXPECT_TRUE(CellsHaveAttribute(screen, 11, 26, textEnd - 25, 11));
    EXPECT_EQ(screen.cursorColumn, textEnd + 1);
  }
}

}  // namespace
}  // namespace lstchk
