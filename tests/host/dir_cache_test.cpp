#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/dir_cache_internal.h"
#include "host/host_support.h"
#include "support/temp_dir.h"

namespace lstchk {
namespace {

using testing::HostFiles;

namespace fs = std::filesystem;

using testing::AdvanceClock;
using testing::InAnotherProcess;
using testing::k100ms;
using testing::MakeOld;
using testing::StopClock;
using testing::TempDir;
using testing::TestCalls;
using testing::WriteFile;

// The cache's entry for a directory, found by the directory's identity:
// the cache keys it by the path it built, in the host's spelling.
CachedDir* CachedDirOf(testing::HostFiles& files, const std::string& path) {
  const OsStat st = OsStatPath(path);
  for (auto& [key, dir] : files.fs.cache->dirs)
    if (dir->exists && dir->volume == st.volume && dir->fileId == st.fileId) return dir.get();
  return nullptr;
}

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
    TestCalls calls;
    HostFiles files;
    if (!c.hostClock) StopClock(files.fs, calls);
    const std::string name = dir.Path("AREA\\FILE.ZIP");
    EXPECT_EQ(FileExists(files, name), !c.create);
    EXPECT_TRUE(FileExists(files, dir.Path("AREA\\OTHER.ZIP")));
    InAnotherProcess([&] {
      if (c.create) WriteFile(file, "");
      else fs::remove(file);
    });
    if (c.hostClock) {
      // A read again waits ten times as long as the last read took, which
      // a loaded machine can stretch past 100 ms: the change must show
      // within a bound, not at a moment.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      for (int i = 0; i < 50 && FileExists(files, name) != c.create; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } else {
      AdvanceClock(calls, k100ms);
    }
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
  TestCalls calls;
  HostFiles files;
  StopClock(files.fs, calls);
  const std::string name = dir.Path("BOARD\\NEW\\A.ZIP");
  EXPECT_FALSE(FileExists(files, name));
  InAnotherProcess([&] { WriteFile(dir.Path("board/new/a.zip"), ""); });
  AdvanceClock(calls, k100ms);
  EXPECT_TRUE(FileExists(files, name));
  InAnotherProcess([&] { fs::rename(dir.Path("board/new"), dir.Path("board/old")); });
  AdvanceClock(calls, k100ms);
  EXPECT_FALSE(FileExists(files, name));
  EXPECT_TRUE(FileExists(files, dir.Path("BOARD\\OLD\\A.ZIP")));
}

TEST(DirCache, SeesTheProgramsOwnChangesAtOnce) {
  TempDir dir;
  WriteFile(dir.Path("area/sub/x"), "");
  MakeOld(dir.Path("area"));
  HostFiles files;
  // The same directory reached under two names: both see the change.
  const std::string direct = dir.Path("AREA\\NEW.TXT");
  const std::string roundabout = dir.Path("AREA\\SUB\\..\\NEW.TXT");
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
  CloseFile(files, 2);  // an output open is shared with no one, not even to delete it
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
  EXPECT_EQ(testing::WrittenSoFar(files, 3, dir.Path("area/trash.txt")), "");
  EXPECT_EQ(testing::SpelledOnDisk(dir.Path("area"), "trash.txt"),
            std::vector<std::string>{"trash.txt"});
  CloseAllFiles(files);
}

TEST(DirCache, NeverReportsAFileThatHasGone) {
  // A found file is measured next: the cache's yes is confirmed at once
  // by the file's own stat, while its no may lag by up to 50 ms. On the stopped clock the reads
  // take no time, so the read bound never holds a read back here.
  TempDir dir;
  WriteFile(dir.Path("area/gone.zip"), "");
  WriteFile(dir.Path("area/renamed.zip"), "r\r\n");
  WriteFile(dir.Path("moved/x.zip"), "");
  MakeOld(dir.Path("area"));
  TestCalls calls;
  HostFiles files;
  StopClock(files.fs, calls);
  const std::string gone = dir.Path("AREA\\GONE.ZIP");
  const std::string renamed = dir.Path("AREA\\RENAMED.ZIP");
  const std::string moved = dir.Path("MOVED\\X.ZIP");
  EXPECT_TRUE(FileExists(files, gone));
  EXPECT_TRUE(FileExists(files, renamed));
  EXPECT_TRUE(FileExists(files, moved));
  fs::remove(dir.Path("area/gone.zip"));
  fs::rename(dir.Path("area/renamed.zip"), dir.Path("area/Renamed.Zip"));
  fs::rename(dir.Path("moved"), dir.Path("elsewhere"));
  EXPECT_FALSE(FileExists(files, gone));
  EXPECT_TRUE(FileExists(files, renamed));  // answered afresh, under its new name
  // A found file is measured through its directory, held since the read:
  // a directory moved away is seen at its next check, as a change of its
  // names would be.
  AdvanceClock(calls, k100ms);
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
  TestCalls calls;
  HostFiles files;
  StopClock(files.fs, calls);
  const std::string name = dir.Path("AREA/NEW.ZIP");
  EXPECT_FALSE(FileExists(files, name));
  WriteFile(dir.Path("area/new.zip"), "");  // as another program would
  AdvanceClock(calls, kRecheckNanos - std::min(MonotonicStep(), kRecheckNanos / 2));
  EXPECT_FALSE(FileExists(files, name));
  AdvanceClock(calls, 1);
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
    TestCalls calls;
    HostFiles files;
    StopClock(files.fs, calls);
    const std::string added = dir.Path("AREA\\ADDED.ZIP");
    EXPECT_FALSE(FileExists(files, added));
    CachedDir* area = CachedDirOf(files, dir.Path("area"));
    ASSERT_NE(area, nullptr);
    area->readNanos = 10'000'000'000;
    InAnotherProcess([&] { WriteFile(dir.Path("area/added.zip"), ""); });
    AdvanceClock(calls, k100ms);
    EXPECT_FALSE(FileExists(files, added));
    EXPECT_TRUE(FileExists(files, dir.Path("AREA\\KEEP.ZIP")));
    OpenForWriting(files, dir.Path("AREA\\OWN.TXT"), 2);
    CloseFile(files, 2);
    EXPECT_TRUE(FileExists(files, added));
    EXPECT_TRUE(FileExists(files, dir.Path("AREA\\OWN.TXT")));
  }
}

// A directory is read again only when its check says it changed, or when
// its times are too recent to tell; one whose times lie in the future (a
// clock set back, a server running ahead) is checked like any other, and
// its next change, which sets its times to the present, is seen.
TEST(DirCache, ChecksAFutureDatedDirectoryByItsTimes) {
  struct Case {
    const char* title;
    long long fromNow;  // seconds
    bool readAgain;
  } cases[] = {
      {"dated four years ahead", 4LL * 365 * 24 * 3600, false},
      {"an hour old", -3600, false},
      {"changed just now", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    WriteFile(dir.Path("area/a.zip"), "");
    testing::DateFromNow(dir.Path("area"), c.fromNow);
    TestCalls calls;
    HostFiles files;
    StopClock(files.fs, calls, 1'000'000);
    EXPECT_TRUE(FileExists(files, dir.Path("AREA\\A.ZIP")));
    const CachedDir* area = CachedDirOf(files, dir.Path("area"));
    ASSERT_NE(area, nullptr);
    const int64_t readAt = area->readEndedAt;
    AdvanceClock(calls, k100ms);
    EXPECT_TRUE(FileExists(files, dir.Path("AREA\\A.ZIP")));
    EXPECT_EQ(area->readEndedAt != readAt, c.readAgain);
    InAnotherProcess([&] { WriteFile(dir.Path("area/b.zip"), ""); });
    AdvanceClock(calls, k100ms);
    EXPECT_TRUE(FileExists(files, dir.Path("AREA\\B.ZIP")));
  }
}

// Five directories changed by another program, each read in 10 ms: ten
// times its own read has passed for each, but reading all five again would
// take more than a tenth of the run, so some keep their old names until the
// run has gone on long enough.
TEST(DirCache, AllReadsAgainTogetherTakeAtMostATenthOfTheRun) {
  TempDir dir;
  std::vector<std::string> added;
  for (int i = 0; i < 5; ++i) {
    const std::string area = "area" + std::to_string(i);
    WriteFile(dir.Path(area + "/keep.zip"), "");
    MakeOld(dir.Path(area));
    added.push_back(dir.Path(area + "\\ADDED.ZIP"));
  }
  TestCalls calls;
  HostFiles files;
  StopClock(files.fs, calls, 10'000'000);
  for (const std::string& name : added) EXPECT_FALSE(FileExists(files, name));
  InAnotherProcess([&] {
    for (int i = 0; i < 5; ++i) WriteFile(dir.Path("area" + std::to_string(i) + "/added.zip"), "");
  });
  AdvanceClock(calls, k100ms);
  int seen = 0;
  for (const std::string& name : added) seen += FileExists(files, name) ? 1 : 0;
  EXPECT_LT(seen, 5);
  AdvanceClock(calls, 10 * k100ms);
  for (const std::string& name : added) EXPECT_TRUE(FileExists(files, name));
}

// A change in one directory of a list updates that directory's part of the
// list's index and leaves the rest as it was: names that went are found no
// more, names that came are found, in every position that names it.
TEST(DirCache, AChangedDirectoryOfAListUpdatesOnlyItsOwnPartOfTheIndex) {
  TempDir dir;
  for (int i = 0; i < 20; ++i) WriteFile(dir.Path("a/x" + std::to_string(i) + ".zip"), "");
  WriteFile(dir.Path("b/y.zip"), "");
  MakeOld(dir.Path("a"));
  MakeOld(dir.Path("b"));
  const std::string a = testing::Dos(dir.Path("a/")), b = testing::Dos(dir.Path("b/"));
  const std::vector<std::string> prefixes = {a, b, b};  // b in two positions
  TestCalls calls;
  HostFiles files;
  StopClock(files.fs, calls);
  EXPECT_EQ(testing::FindFirst(files, prefixes, "X5.ZIP"), 0);
  EXPECT_EQ(testing::FindFirst(files, prefixes, "Y.ZIP"), 1);
  const DirList& list = files.fs.cache->list;
  const uint64_t builds = list.builds;
  InAnotherProcess([&] {
    fs::remove(dir.Path("a/x5.zip"));
    WriteFile(dir.Path("a/z.zip"), "");
    fs::remove(dir.Path("b/y.zip"));
    WriteFile(dir.Path("b/w.zip"), "");
  });
  AdvanceClock(calls, k100ms);
  const std::pair<const char*, int> expected[] = {{"X5.ZIP", -1},
                                                  {"X6.ZIP", 0},
                                                  {"Z.ZIP", 0},
                                                  {"Y.ZIP", -1},
                                                  {"W.ZIP", 1}};
  for (const auto& [name, at] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(testing::FindFirst(files, prefixes, name), at);
    EXPECT_EQ(testing::ByCandidates(prefixes, name), at);
  }
  EXPECT_EQ(list.builds, builds) << "the index was built anew";
  EXPECT_EQ(list.index.PositionsOf(UpperHash("W.ZIP")) & 6, 6u) << "both positions of b";
}

}  // namespace
}  // namespace lstchk
