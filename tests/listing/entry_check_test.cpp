#include "listing/entry_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "listing_support.h"

namespace lstchk {
namespace {

using testing::Classified;
using testing::DownloadDirs;

using namespace std::string_literals;

const std::string kRest = " 01-01-94  Some file";  // column 22 on

struct Placed {
  int slot;
  std::string name;
  int64_t length = 0;  // a directory when negative
};

struct RewriteCase {
  const char* what;
  std::string line;
  std::vector<Placed> placed;
  std::string expected;  // the rebuilt line when found
  int foundSlot;         // 0: not found, the line goes out as read
  int directoryCount = 5;
};

TEST(CheckEntry, RewritesFoundEntriesWithTheMeasuredLength) {
  const RewriteCase cases[] = {
      {"seven-character name, 12,345 bytes",
       "SEVEN.Z     "s + "      999" + kRest,
       {{2, "SEVEN.Z", 12345}},
       "SEVEN.Z     "s + "    12345" + kRest,
       2},
      {"the same with an equals sign",
       "=SEVEN.Z     "s + "     999" + kRest,
       {{2, "SEVEN.Z", 12345}},
       "=SEVEN.Z     "s + "   12345" + kRest,
       2},
      {"NULs in the name come back as blanks",  // NUL.ZIP would be a Windows device
       "NULS.ZIP\0\0\0\0"s + "        1" + kRest,
       {{1, "NULS.ZIP", 10}},
       "NULS.ZIP    "s + "       10" + kRest,
       1},
      {"in the second and the fifth directory",
       "BOTH.ZIP    "s + "        1" + kRest,
       {{5, "BOTH.ZIP", 55555}, {2, "BOTH.ZIP", 222}},
       "BOTH.ZIP    "s + "      222" + kRest,
       2},
      {"a directory bearing the name does not count",
       "DIR.ZIP     "s + "        1" + kRest,
       {{1, "DIR.ZIP", -1}, {4, "DIR.ZIP", 44}},
       "DIR.ZIP     "s + "       44" + kRest,
       4},
      {"a wildcard name is found and measures 0",
       "WILD*.ZIP   "s + "        1" + kRest,
       {{3, "WILDCARD.ZIP", 500}},
       "WILD*.ZIP   "s + "        0" + kRest,
       3},
      {"not found: the line goes out as read",
       "=GONE.ZIP\0\0\0\0"s + "12345678" + kRest,
       {},
       "",
       0},
      {"only a directory bears the name",
       "DIR.ZIP     "s + "       77" + kRest,
       {{1, "DIR.ZIP", -1}},
       "",
       0},
      {"slots beyond the directory count are not tried",
       "FOUR.ZIP    "s + "        1" + kRest,
       {{4, "FOUR.ZIP", 4}},
       "",
       0,
       3},
      {"an empty name names no file", "=            "s + "     999" + kRest, {}, "", 0},
      {"a name with / reaches no other directory",
       "../d6/X.ZIP "s + "        1" + kRest,
       {{6, "X.ZIP", 1}},
       "",
       0},
      {"a name with \\ reaches no other directory",
       "..\\d6\\X.ZIP "s + "        1" + kRest,
       {{6, "X.ZIP", 1}},
       "",
       0},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    DownloadDirs dirs(c.directoryCount);
    for (const Placed& p : c.placed) {
      if (p.length < 0) dirs.MakeDir(p.slot, p.name);
      else dirs.MakeFile(p.slot, p.name, p.length);
    }
    const EntryFields fields = Classified(c.line);
    const EntryOutcome outcome = CheckEntry(dirs.context, c.line, fields);
    EXPECT_EQ(outcome.found, c.foundSlot != 0);
    EXPECT_EQ(outcome.slot, c.foundSlot);
    EXPECT_EQ(outcome.line, c.foundSlot != 0 ? c.expected : c.line);
  }
}

// A listed entry of `name` (an equals sign first for a prefixed one) with
// an old size of 1 and the rest from column 22.
Text Listed(const std::string& name) {
  const size_t restColumn = 22;
  std::string line = name + std::string(restColumn - 2 - name.size(), ' ') + "1";
  return line + kRest;
}

struct LayoutCase {
  std::string name;  // as listed, "=" first for a prefixed entry
  int64_t length;
  std::string head;  // the rebuilt entry up to the rest of the line
};

// A size wider than its field never takes a column of the name: it runs on
// past column 21 and the rest moves right. Read again, the line gives the
// same name and rest, and rewritten with the same size it stays as it is.
TEST(CheckEntry, WideSizesMoveTheRestAndKeepTheName) {
  const LayoutCase cases[] = {
      {"EMPTY.DAT", 0, "EMPTY.DAT           0"},
      {"EIGHT.ZIP", 12345678, "EIGHT.ZIP    12345678"},
      {"NINE.ZIP", 123456789, "NINE.ZIP    123456789"},
      {"LONGNAME.ZIP", 123456789, "LONGNAME.ZIP123456789"},
      {"TEN.ISO", 1234567890, "TEN.ISO     1234567890"},      // rest in column 23
      {"ELEVEN1.ZIP", 1234567890, "ELEVEN1.ZIP 1234567890"},  // rest in column 23
      {"LONGNAME.ZIP", 1234567890, "LONGNAME.ZIP1234567890"},
      {"HUGE.IMG", 4294967301, "HUGE.IMG    4294967301"},
      {"=EMPTY.DAT", 0, "=EMPTY.DAT          0"},
      {"=PRE8.ZIP", 12345678, "=PRE8.ZIP    12345678"},
      {"=NINE.ZIP", 123456789, "=NINE.ZIP    123456789"},  // rest in column 23
      {"=LONGNAME.ZIP", 123456789, "=LONGNAME.ZIP123456789"},
      {"=TEN.ISO", 1234567890, "=TEN.ISO     1234567890"},  // rest in column 24
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadDirs dirs;
    const Text line = Listed(c.name);
    const EntryFields fields = Classified(line);
    dirs.MakeFile(1, fields.lookupName, c.length);
    const EntryOutcome outcome = CheckEntry(dirs.context, line, fields);
    ASSERT_TRUE(outcome.found);
    const Text rebuilt(outcome.line.text);
    EXPECT_EQ(rebuilt, c.head + kRest);
    const EntryFields again = Classified(rebuilt);
    EXPECT_EQ(again.lookupName, fields.lookupName);
    EXPECT_EQ(again.restField, kRest);
    EXPECT_EQ(CheckEntry(dirs.context, rebuilt, again).line, rebuilt);
  }
}

// A wide size that shrinks gives the rest its column back.
TEST(CheckEntry, ASizeThatFitsAgainPutsTheRestBackInColumn22) {
  DownloadDirs dirs;
  dirs.MakeFile(1, "TEN.ISO", 77);
  const Text line = "TEN.ISO     "s + "1234567890" + kRest;
  EXPECT_EQ(CheckEntry(dirs.context, line, Classified(line)).line,
            "TEN.ISO     "s + "       77" + kRest);
}

// What a caller that writes entries of its own is given.
TEST(BuildEntryLine, RefusesANameWiderThanItsField) {
  Text line = "old";
  EXPECT_FALSE(BuildEntryLine(false, "THIRTEEN.ZIP1", "5", kRest, line));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(BuildEntryLine(true, "A.ZIP", "5", kRest, line));
  EXPECT_EQ(line, "=A.ZIP              5" + kRest);
}

}  // namespace
}  // namespace lstchk
