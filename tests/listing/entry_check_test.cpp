#include "listing/entry_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "listing/routing.h"
#include "listing_support.h"

// The largest block asked of operator new since the test last set it to 0:
// what shows whether a long text was built.
std::atomic<size_t> largestAllocation{0};

[[gnu::noinline]] void* operator new(size_t size) {
  size_t seen = largestAllocation.load(std::memory_order_relaxed);
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace lstchk {
namespace {

using testing::CellText;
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

EntryFields Classified(const Text& line) {
  EntryFields fields;
  EXPECT_EQ(ClassifyLine(line, fields), LineKind::FileEntry);
  return fields;
}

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
      {"NULs in the name come back as blanks",
       "NUL.ZIP\0\0\0\0\0"s + "        1" + kRest,
       {{1, "NUL.ZIP", 10}},
       "NUL.ZIP     "s + "       10" + kRest,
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
      {"a name with : is not looked up",
       "C:X.ZIP     "s + "        1" + kRest,
       {{1, "C:X.ZIP", 1}},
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
    EXPECT_EQ(outcome.line, c.foundSlot != 0 ? c.expected : c.line);
    EXPECT_EQ(FindInDownloadDirs(dirs.context, fields.lookupName),
              c.foundSlot != 0 ? dirs.Prefix(c.foundSlot) + fields.lookupName : "");
  }
}

// A file the program may not open is measured all the same: a size of 0
// would be a wrong size in the new listing. Run as an ordinary user (root
// opens every file).
TEST(CheckEntry, MeasuresAFileThatCannotBeRead) {
  DownloadDirs dirs;
  dirs.MakeFile(2, "LOCKED.ZIP", 4321);
  ASSERT_EQ(chmod((dirs.Prefix(2) + "LOCKED.ZIP").c_str(), 0), 0);
  ASSERT_EQ(chmod(dirs.temp.root.c_str(), 0755), 0);
  const Text line = "LOCKED.ZIP  "s + "        1" + kRest;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    if (open((dirs.Prefix(2) + "LOCKED.ZIP").c_str(), O_RDONLY) >= 0) _exit(11);
    EntryFields fields;
    ClassifyLine(line, fields);
    const EntryOutcome outcome = CheckEntry(dirs.context, line, fields);
    _exit(outcome.found && outcome.line == "LOCKED.ZIP  "s + "     4321" + kRest ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) >= 10) GTEST_SKIP() << "cannot run as a user who may not read the file";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A settings line of 16 MB as a download directory (slashes, which name
// nothing, before the real path) makes a Last file found box far wider than
// the screen and a found text that covers all of it. The grid shows the
// part of the text that falls on it, and no text of the line's size is
// built for any found entry.
TEST(CheckEntry, BuildsOnlyWhatFallsOnTheScreenOfAHugeFoundText) {
  DownloadDirs dirs(1);
  dirs.MakeFile(1, "A.ZIP", 123);
  dirs.MakeFile(1, "B.ZIP", 4567);
  const Text prefix = RepeatChar(16'000'000, '/') + dirs.Prefix(1);
  dirs.settings.downloadDirs[1] = prefix;
  ProgressInputs inputs;
  inputs.widestDir = static_cast<int>(prefix.size()) + 14;
  dirs.geometry = DrawProgressScreen(dirs.screen, inputs);
  const Screen& screen = dirs.screen;
  // The lookup's memo of the directory keeps a copy of the prefix, made once.
  ASSERT_EQ(FindInDownloadDirs(dirs.context, "A.ZIP"), prefix + "A.ZIP");
  for (const char* name : {"A.ZIP", "B.ZIP", "A.ZIP"}) {
    SCOPED_TRACE(name);
    const Text line = Text(name) + "       " + "        1" + kRest;
    const EntryFields fields = Classified(line);
    largestAllocation = 0;
    ASSERT_TRUE(CheckEntry(dirs.context, line, fields).found);
    EXPECT_LT(largestAllocation.load(), size_t{1} << 16);
    const Text text = prefix + name + " = " + (name[0] == 'A' ? "123" : "4567") + " bytes";
    const int64_t first = 15 * kScreenColumns + dirs.geometry.foundTextCol - 1;
    ASSERT_LT(first, 0);
    ASSERT_GT(first + static_cast<int64_t>(text.size()), static_cast<int64_t>(screen.cells.size()));
    const Text shownAll = text.substr(static_cast<size_t>(-first), screen.cells.size());
    EXPECT_EQ(CellText(screen, 1, 1, static_cast<int>(screen.cells.size())), shownAll);
    EXPECT_EQ(screen.cursorColumn, dirs.geometry.foundTextCol + static_cast<int>(text.size()));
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

// A size wider than its field takes the name's padding but its last blank;
// only then does the rest of the line move right.
TEST(CheckEntry, WideSizesTakeTheNamePaddingBeforeMovingTheRest) {
  const LayoutCase cases[] = {
      {"EMPTY.DAT", 0, "EMPTY.DAT           0"},
      {"EIGHT.ZIP", 12345678, "EIGHT.ZIP    12345678"},
      {"NINE.ZIP", 123456789, "NINE.ZIP    123456789"},
      {"LONGNAME.ZIP", 123456789, "LONGNAME.ZIP123456789"},
      {"TEN.ISO", 1234567890, "TEN.ISO    1234567890"},
      {"TENCH1.ZIP", 1234567890, "TENCH1.ZIP 1234567890"},
      {"ELEVEN1.ZIP", 1234567890, "ELEVEN1.ZIP 1234567890"},   // rest in column 23
      {"LONGNAME.ZIP", 1234567890, "LONGNAME.ZIP1234567890"},  // rest in column 23
      {"DVD.ISO", 3000000000, "DVD.ISO    3000000000"},
      {"HUGE.IMG", 4294967301, "HUGE.IMG   4294967301"},
      {"=EMPTY.DAT", 0, "=EMPTY.DAT          0"},
      {"=PRE8.ZIP", 12345678, "=PRE8.ZIP    12345678"},
      {"=NINE.ZIP", 123456789, "=NINE.ZIP   123456789"},
      {"=ELEVEN1.ZIP", 123456789, "=ELEVEN1.ZIP 123456789"},   // rest in column 23
      {"=LONGNAME.ZIP", 123456789, "=LONGNAME.ZIP123456789"},  // rest in column 23
      {"=TEN.ISO", 1234567890, "=TEN.ISO   1234567890"},
      {"=TENCH1.ZIP", 1234567890, "=TENCH1.ZIP 1234567890"},  // rest in column 23
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadDirs dirs;
    const Text line = Listed(c.name);
    const EntryFields fields = Classified(line);
    dirs.MakeFile(1, fields.lookupName, c.length);
    const EntryOutcome outcome = CheckEntry(dirs.context, line, fields);
    ASSERT_TRUE(outcome.found);
    EXPECT_EQ(outcome.line, c.head + kRest);
  }
}

}  // namespace
}  // namespace lstchk
