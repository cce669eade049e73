#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/temp_dir.h"
#include "textio/dir_cache.h"
#include "textio/files.h"
#include "textio/textio_support.h"

namespace lstchk {
namespace {

using testing::AdvanceClock;
using testing::InAnotherProcess;
using testing::k100ms;
using testing::MakeOld;
using testing::PathExists;
using testing::StopClock;
using testing::TempDir;
using testing::WriteFile;

TEST(DirCache, SeesOtherProgramsChangesAfter100ms) {
  struct Case {
    const char* title;
    bool oldDirectory;
    bool create;
    bool hostClock = false;  // real time passes, as in a run
  } cases[] = {
      {"created in an old directory", true, true},
      {"deleted in an old directory", true, false},
      {"created in the same second as the read", false, true},
      {"deleted in the same second as the read", false, false},
      {"created, on the host's clock", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    const std::string file = dir.Path("area/file.zip");
    WriteFile(dir.Path("area/other.zip"), "");
    if (!c.create) WriteFile(file, "");
    if (c.oldDirectory) MakeOld(dir.Path("area"));
    Files files;
    if (!c.hostClock) StopClock(files);
    const Text name = dir.Path("AREA\\FILE.ZIP");
    EXPECT_EQ(FileExists(files, name), !c.create);
    EXPECT_TRUE(FileExists(files, dir.Path("AREA\\OTHER.ZIP")));
    InAnotherProcess([&] {
      if (c.create) close(open(file.c_str(), O_CREAT | O_WRONLY, 0666));
      else unlink(file.c_str());
    });
    if (c.hostClock) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    else AdvanceClock(files, k100ms);
    EXPECT_EQ(FileExists(files, name), c.create);
    OpenForReading(files, name, 4);
    EXPECT_EQ(LastError(files), c.create ? 0 : 53);
    CloseFile(files, 4);
  }
}

TEST(DirCache, SeesADirectoryAppearAndGo) {
  TempDir dir;
  WriteFile(dir.Path("board/keep"), "");
  MakeOld(dir.Path("board"));
  Files files;
  StopClock(files);
  const Text name = dir.Path("BOARD\\NEW\\A.ZIP");
  EXPECT_FALSE(FileExists(files, name));
  InAnotherProcess([&] { WriteFile(dir.Path("board/new/a.zip"), ""); });
  AdvanceClock(files, k100ms);
  EXPECT_TRUE(FileExists(files, name));
  InAnotherProcess([&] { rename(dir.Path("board/new").c_str(), dir.Path("board/old").c_str()); });
  AdvanceClock(files, k100ms);
  EXPECT_FALSE(FileExists(files, name));
  EXPECT_TRUE(FileExists(files, dir.Path("BOARD\\OLD\\A.ZIP")));
}

TEST(DirCache, SeesTheProgramsOwnChangesAtOnce) {
  TempDir dir;
  WriteFile(dir.Path("area/sub/x"), "");
  MakeOld(dir.Path("area"));
  Files files;
  // The same directory reached under two names: both see the change.
  const Text direct = dir.Path("AREA\\NEW.TXT");
  const Text roundabout = dir.Path("AREA\\SUB\\..\\NEW.TXT");
  EXPECT_FALSE(FileExists(files, direct));
  EXPECT_FALSE(FileExists(files, roundabout));
  OpenForWriting(files, dir.Path("area/new.txt"), 2);
  ASSERT_EQ(LastError(files), 0);
  EXPECT_TRUE(FileExists(files, direct));
  EXPECT_TRUE(FileExists(files, roundabout));
  EXPECT_TRUE(FileExists(files, dir.Path("AREA\\*.TXT")));
  OpenForReading(files, dir.Path("AREA\\*.TXT"), 4);  // a pattern opens nothing
  EXPECT_EQ(LastError(files), 53);
  EXPECT_TRUE(FileExists(files, direct));
  DeleteFiles(files, direct);
  EXPECT_EQ(LastError(files), 0);
  OpenForReading(files, direct, 4);
  EXPECT_EQ(LastError(files), 53);
  EXPECT_FALSE(FileExists(files, direct));
  EXPECT_FALSE(FileExists(files, roundabout));
  // Creating a name that differs only in case from a file another program
  // made a moment ago truncates that file rather than adding a second one.
  WriteFile(dir.Path("area/trash.txt"), "old");
  OpenForWriting(files, dir.Path("AREA/TRASH.TXT"), 3);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_EQ(testing::ReadFile(dir.Path("area/trash.txt")), "");
  EXPECT_FALSE(PathExists(dir.Path("area/TRASH.TXT")));
}

TEST(DirCache, NeverReportsAFileThatHasGone) {
  // A found file is measured next: the cache's yes is confirmed at once,
  // while its no may lag by up to 50 ms. On the stopped clock the reads
  // take no time, so the read bound never holds a read back here.
  TempDir dir;
  WriteFile(dir.Path("area/gone.zip"), "");
  WriteFile(dir.Path("area/renamed.zip"), "r\r\n");
  WriteFile(dir.Path("moved/x.zip"), "");
  MakeOld(dir.Path("area"));
  Files files;
  StopClock(files);
  const Text gone = dir.Path("AREA\\GONE.ZIP");
  const Text renamed = dir.Path("AREA\\RENAMED.ZIP");
  const Text moved = dir.Path("MOVED\\X.ZIP");
  EXPECT_TRUE(FileExists(files, gone));
  EXPECT_TRUE(FileExists(files, renamed));
  EXPECT_TRUE(FileExists(files, moved));
  unlink(dir.Path("area/gone.zip").c_str());
  rename(dir.Path("area/renamed.zip").c_str(), dir.Path("area/Renamed.Zip").c_str());
  rename(dir.Path("moved").c_str(), dir.Path("elsewhere").c_str());
  EXPECT_FALSE(FileExists(files, gone));
  EXPECT_TRUE(FileExists(files, renamed));  // answered afresh, under its new name
  EXPECT_FALSE(FileExists(files, moved));
  OpenForReading(files, renamed, 4);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_EQ(NextLine(files, 4), "r");
  CloseFile(files, 4);
}

// The coarse clock moves in steps: a check is due once it shows 50 ms less
// one step, so that no answer rests on a check more than 50 ms old in real
// time. Until then the cache answers from memory.
TEST(DirCache, AChangeIsSeenOnceTheLastCheckIsOver50msOld) {
  TempDir dir;
  WriteFile(dir.Path("area/keep.zip"), "");
  ASSERT_NO_FATAL_FAILURE(MakeOld(dir.Path("area")));  // checked by its times
  Files files;
  StopClock(files);
  const Text name = dir.Path("AREA/NEW.ZIP");
  EXPECT_FALSE(FileExists(files, name));
  WriteFile(dir.Path("area/new.zip"), "");  // as another program would
  AdvanceClock(files, kRecheckNanos - std::min(MonotonicStep(), kRecheckNanos / 2));
  EXPECT_FALSE(FileExists(files, name));
  AdvanceClock(files, 1);
  EXPECT_TRUE(FileExists(files, name));
}

// A directory is never read again sooner than ten times as long as its last
// read took: one that took 10 s (so the cache is told) keeps its names for
// all of another program's changes, whether its times can be trusted or
// not, while the program's own change reads it again at once.
TEST(DirCache, ReadsASlowDirectoryAgainOnlyAfterTenTimesItsReadAndOwnChangesAtOnce) {
  for (bool oldDirectory : {true, false}) {
    SCOPED_TRACE(oldDirectory ? "old directory" : "changed this second");
    TempDir dir;
    WriteFile(dir.Path("area/keep.zip"), "");
    if (oldDirectory) {
      ASSERT_NO_FATAL_FAILURE(MakeOld(dir.Path("area")));
    }
    Files files;
    StopClock(files);
    const Text added = dir.Path("AREA\\ADDED.ZIP");
    EXPECT_FALSE(FileExists(files, added));
    files.fs.cache->dirs.at(dir.Path("area"))->readNanos = 10'000'000'000;
    InAnotherProcess([&] { WriteFile(dir.Path("area/added.zip"), ""); });
    AdvanceClock(files, k100ms);
    EXPECT_FALSE(FileExists(files, added));
    EXPECT_TRUE(FileExists(files, dir.Path("AREA\\KEEP.ZIP")));
    OpenForWriting(files, dir.Path("AREA\\OWN.TXT"), 2);
    CloseFile(files, 2);
    EXPECT_TRUE(FileExists(files, added));
    EXPECT_TRUE(FileExists(files, dir.Path("AREA\\OWN.TXT")));
  }
}

// Checks run where the directory "area" can be searched but not listed:
// only exact names are found there, each by one stat.
int UnlistedLookups(const std::string& root) {
  Files files;
  int result = 0;
  if (FileExists(files, root + "/area/a.txt")) result |= 1;
  if (!FileExists(files, root + "/area/A.TXT")) result |= 2;
  if (!FileExists(files, root + "/area/*.txt")) result |= 4;
  OpenForReading(files, root + "/area/a.txt", 4);
  if (LastError(files) == 0 && NextLine(files, 4) == "a") result |= 8;
  return result;
}

TEST(DirCache, FallsBackToExactNamesInAnUnlistableDirectory) {
  TempDir dir;
  WriteFile(dir.Path("area/a.txt"), "a\r\n");
  chmod(dir.Path("area/a.txt").c_str(), 0644);
  chmod(dir.Path("area").c_str(), 0311);  // search, no read
  chmod(dir.root.c_str(), 0711);
  int result;
  if (geteuid() != 0) {
    result = UnlistedLookups(dir.root);
  } else {
    // root lists every directory: look as an ordinary user would.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
      _exit(UnlistedLookups(dir.root));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    result = WEXITSTATUS(status);
    ASSERT_NE(result, 100) << "cannot become an ordinary user";
  }
  EXPECT_EQ(result, 15);
}

}  // namespace
}  // namespace lstchk
