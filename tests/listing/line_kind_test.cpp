/*
 * Checks how a listing line is sorted into its kind and, for a file entry, cut into name, size and
 * rest, and how the name of a coming entry is read from raw bytes ahead. Tables of lines drive
 * ClassifyLine, which returns the kind and fills an EntryFields that the caller passes in and
 * reuses from line to line. UpcomingEntryName takes bytes that may hold several lines with their
 * CR LF, or end in the middle of one, and returns just a name, empty when it finds none.
 */
#include "listing/line_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace lstchk {
namespace {

using namespace std::string_literals;

// Starts with a blank, which ends a run of size digits; with a digit first, a full size field
// would draw it in.
const std::string kRest = " 01-01-94  Some file";  // column 22 on

struct ClassifyCase {
  std::string line;
  LineKind kind;
  // For a FileEntry only:
  bool equalsPrefix = false;
  // The lookup name is the name field without its trailing blanks and NULs; those inside the name
  // stay, as in "MY FILE \0ZIP", and a field of nothing else gives an empty name.
  std::string nameField{}, sizeField{}, lookupName{};
};

TEST(ClassifyLine, KindsAndFieldsOfATableOfLines) {
  // An entry's fields fill 21 columns either way: 12 of name and 9 of size, or an equals sign, 12
  // of name and 8 of size. The first byte decides before any marker text does, so "=\FMS TOP" is
  // an entry and " FMS TOP" a description.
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
    // Keeps the table to lines of at least 32 bytes; the short lines are tried on
    // UpcomingEntryName below.
    ASSERT_GE(c.line.size(), 32u);
    ASSERT_EQ(ClassifyLine(c.line, fields), c.kind);
    // The fields are compared for entries alone, so the table does not say what they hold after
    // another kind of line.
    if (c.kind != LineKind::FileEntry) continue;
    EXPECT_EQ(fields.equalsPrefix, c.equalsPrefix);
    EXPECT_EQ(fields.nameField, c.nameField);
    EXPECT_EQ(fields.sizeField, c.sizeField);
    // Offset 21 is column 22. This holds for each entry here because none has a digit there after
    // a size field full of digits.
    EXPECT_EQ(fields.restField, c.line.substr(21));
    EXPECT_EQ(fields.lookupName, c.lookupName);
  }
}

struct WideSizeCase {
  const char* what;
  std::string line;
  std::string sizeField, restField;
};

// Digits that run on from a size field full of digits are the size's, as
// the rewrite writes a size too wide for its field; anything else from
// column 22 on is the rest.
TEST(ClassifyLine, SizeDigitsRunningOnPastColumn21BelongToTheSize) {
  // In the last row 9 digits fill the field and 13 more follow. The rest keeps 11 bytes, so just
  // 13 - 11 = 2 digits, "01", join the size, which becomes "12345678901".
  const WideSizeCase cases[] = {
      {"ten digits", "TEN.ZIP     "s + "1234567890" + kRest, "1234567890", kRest},
      {"twelve digits", "HUGE.IMG    "s + "123456789012" + kRest, "123456789012", kRest},
      {"nine digits, prefixed", "=NINE.ZIP    "s + "123456789" + kRest, "123456789", kRest},
      {"a full field, the rest after a blank", "NINE.ZIP    "s + "123456789" + kRest, "123456789",
       kRest},
      {"a field with a blank keeps the rest's digits", "A.ZIP       "s + " 12345678" + "9" + kRest,
       " 12345678", "9" + kRest},
      {"the rest keeps the 11 bytes of a 32-byte line",
       "A.ZIP       "s + "123456789" + "01234567890", "123456789", "01234567890"},
      {"and gives up only what is more", "A.ZIP       "s + "123456789" + "0123456789012",
       "12345678901", "23456789012"},
  };
  EntryFields fields;
  for (const WideSizeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ClassifyLine(c.line, fields), LineKind::FileEntry);
    EXPECT_EQ(fields.sizeField, c.sizeField);
    EXPECT_EQ(fields.restField, c.restField);
  }
}

// The look-ahead's guess names the entry ClassifyLine would cut from the
// first line of the few ahead that is an entry, and nothing past them.
TEST(UpcomingEntryName, TheNameOfTheFirstEntryAhead) {
  const std::string entry = "NEXT.ZIP    "s + "     1234" + kRest + "\r\n";
  const std::string description = " a description line of some length\r\n";
  struct AheadCase {
    const char* what;
    std::string bytes;
    std::string name;
  };
  // The entry is found behind three other lines but no longer behind four, which bounds how far
  // the guess looks. Short lines count too: "AB" is a name whether CR LF or the end of the bytes
  // cuts it off.
  const AheadCase cases[] = {
      {"an entry at once", entry, "NEXT.ZIP"},
      {"after a description and pass lines",
       description + "\\ a pass line\r\n* another\r\n" + entry, "NEXT.ZIP"},
      {"prefixed", "=EQ.ZIP      "s + "    1" + kRest + "\r\n", "EQ.ZIP"},
      {"a name of twelve", "ABCDEFGH.ZIP" + "     1"s + kRest, "ABCDEFGH.ZIP"},
      {"a line ending before its name does", "AB\r\n", "AB"},
      {"cut off by the end of the bytes", "ABC", "ABC"},
      {"a header names no file", "\\FMS CH header\r\n", ""},
      {"too far ahead", description + description + description + description + entry, ""},
      {"nothing", "", ""},
  };
  for (const AheadCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UpcomingEntryName(c.bytes), c.name);
  }
}

}  // namespace
}  // namespace lstchk
