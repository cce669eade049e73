// Entry checks that need POSIX hosts: a file whose name holds a colon (no
// Windows file can bear one), a user who may not open a file, and a
// download directory path millions of bytes long (POSIX paths take any
// number of slashes; a Windows path ends at 32,767 characters).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "listing/entry_check.h"
#include "listing_support.h"
#include "support/text_ops.h"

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
using testing::Classified;
using testing::DownloadDirs;
using testing::RepeatChar;

using namespace std::string_literals;

const std::string kRest = " 01-01-94  Some file";  // column 22 on

// On DOS a colon names a drive: such a name is never looked up, even where
// a file bears it.
TEST(CheckEntry, ANameWithAColonIsNotLookedUp) {
  DownloadDirs dirs;
  dirs.MakeFile(1, "C:X.ZIP", 1);
  const Text line = "C:X.ZIP     "s + "        1" + kRest;
  const EntryFields fields = Classified(line);
  const EntryOutcome outcome = CheckEntry(dirs.context, line, fields);
  EXPECT_FALSE(outcome.found);
  EXPECT_EQ(outcome.slot, 0);
  EXPECT_EQ(outcome.line, line);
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
  const Text warmUp = "A.ZIP       "s + "        1" + kRest;
  ASSERT_EQ(CheckEntry(dirs.context, warmUp, Classified(warmUp)).slot, 1);
  for (const char* name : {"A.ZIP", "B.ZIP", "A.ZIP"}) {
    SCOPED_TRACE(name);
    const Text line = Text(name) + "       " + "        1" + kRest;
    const EntryFields fields = Classified(line);
    largestAllocation = 0;
    ASSERT_TRUE(CheckEntry(dirs.context, line, fields).found);
    SettleGrid(dirs.screen);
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

}  // namespace
}  // namespace lstchk
