#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host_support.h"
#include "support/temp_dir.h"

namespace lstchk {
namespace {

using testing::HostFiles;

namespace fs = std::filesystem;

using testing::AdvanceClock;
using testing::ByCandidates;
using testing::CandidateCase;
using testing::Dos;
using testing::ExpectCandidates;
using testing::FindFirst;
using testing::Found;
using testing::InAnotherProcess;
using testing::k100ms;
using testing::MakeOld;
using testing::OnDrive;
using testing::StopClock;
using testing::TempDir;
using testing::TestCalls;
using testing::WriteFile;

TEST(FindFirstExisting, AnswersAsFileExistsOnEachCandidate) {
  TempDir dir;
  WriteFile(dir.Path("a/x.zip"), "");
  WriteFile(dir.Path("ax.zip"), "");  // what the prefix ".../A" and "X.ZIP" name
  WriteFile(dir.Path("b/x.zip"), "");
  fs::create_directories(dir.Path("c/dir.zip"));
  const std::string a = Dos(dir.Path("a/")), b = Dos(dir.Path("b/")), c = Dos(dir.Path("c/"));
  const std::string none = Dos(dir.Path("none/"));
  const CandidateCase cases[] = {
      {{none, c, b, a}, "X.ZIP", 2},
      {{none, c, b, a}, "x.Zip", 2},
      {{c}, "DIR.ZIP", -1},
      {{Dos(dir.Path("a")), a}, "X.ZIP", 0},  // no separator after the prefix
      {{OnDrive(Dos(dir.Path("a"))), a}, "X.ZIP", 0},
      {{OnDrive(b), a}, "X.ZIP", 0},
      {{dir.Path("a") + "/", b}, "X.ZIP", 0},
      {{none, c, a}, "X.*", 2},
      {{none, c, a}, "*.ZIP", 2},
      {{a, b}, "?.ZIP", 0},
      {{a, b}, std::string("X.ZIP\0", 6), -1},
      {{a, b}, "", -1},
      {{a, b}, "X.ZIP\\", -1},
      {{a, b}, "..\\B\\X.ZIP", 0},
      {{}, "X.ZIP", -1},
  };
  ExpectCandidates(cases);
}

// Fifty directories looked through as one: each name is where the lookup
// by path finds it, whichever of the fifty positions it is in (the last
// one too), also when two positions name the same directory, and after
// another program took it out of the first directory that held it.
TEST(FindFirstExisting, AnswersAsFileExistsOverFiftyDirectories) {
  TempDir dir;
  std::vector<std::string> prefixes;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(fs::create_directory(dir.Path("d" + std::to_string(i))));
    prefixes.push_back(Dos(dir.Path("d" + std::to_string(i) + "/")));
  }
  prefixes[40] = prefixes[3];  // the same directory twice
  std::vector<std::string> names;
  for (int k = 0; k < 60; ++k) {
    const std::string name = "f" + std::to_string(k) + ".zip";
    names.push_back(Dos(name));
    for (int i = 0; i < 50; ++i)
      if ((i + k) % (k % 7 + 3) == 0 && i >= k % 45)  // spread over early and late positions
        WriteFile(dir.Path("d" + std::to_string(i) + "/" + name), "");
  }
  WriteFile(dir.Path("d49/last.zip"), "");  // only in the last position
  names.push_back("LAST.ZIP");
  ASSERT_TRUE(fs::create_directory(dir.Path("d33/both.zip")));  // a directory first
  WriteFile(dir.Path("d47/BOTH.ZIP"), "");
  names.push_back("both.zip");
  WriteFile(dir.Path("d36/moved.zip"), "");
  WriteFile(dir.Path("d38/moved.zip"), "");
  names.push_back("NONE.ZIP");
  TestCalls calls;
  HostFiles files;
  StopClock(files.fs, calls);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const int expected = ByCandidates(prefixes, name);
    EXPECT_EQ(FindFirst(files, prefixes, name), expected);
  }
  EXPECT_EQ(FindFirst(files, prefixes, "LAST.ZIP"), 49);
  EXPECT_EQ(FindFirst(files, prefixes, "BOTH.ZIP"), 47);
  EXPECT_EQ(FindFirst(files, prefixes, "MOVED.ZIP"), 36);
  InAnotherProcess([&] { fs::remove(dir.Path("d36/moved.zip")); });
  AdvanceClock(calls, k100ms);
  EXPECT_EQ(FindFirst(files, prefixes, "MOVED.ZIP"), 38);
}

// Names are cached, sizes never: a file rewritten in place between two
// lookups, while its directory is still answered from memory, shows its
// new length.
TEST(FindFirstExisting, MeasuresTheFileAtEveryLookup) {
  TempDir dir;
  WriteFile(dir.Path("a/x.zip"), "12");
  ASSERT_NO_FATAL_FAILURE(MakeOld(dir.Path("a")));
  const std::vector<std::string> prefixes = {Dos(dir.Path("a/"))};
  HostFiles files;
  EXPECT_EQ(Found(files, prefixes, "X.ZIP").length, 2);
  std::ofstream(dir.Path("a/x.zip"), std::ios::binary | std::ios::app) << "34";
  EXPECT_EQ(Found(files, prefixes, "X.ZIP").length, 4);
}

TEST(FindFirstExisting, SeesChangesOfOtherProgramsAfter100msAndItsOwnAtOnce) {
  for (bool oldDirectories : {true, false}) {
    SCOPED_TRACE(oldDirectories ? "old directories" : "directories changed this second");
    TempDir dir;
    WriteFile(dir.Path("a/other.zip"), "");
    WriteFile(dir.Path("b/other.zip"), "");
    if (oldDirectories) {
      for (const char* d : {"a", "b", ""}) ASSERT_NO_FATAL_FAILURE(MakeOld(dir.Path(d)));
    }
    const std::vector<std::string> prefixes = {Dos(dir.Path("later/")), Dos(dir.Path("a/")),
                                               Dos(dir.Path("b/"))};
    TestCalls calls;
    HostFiles files;
    StopClock(files.fs, calls);
    // The second lookup finds every directory read and nothing changed.
    EXPECT_EQ(FindFirst(files, prefixes, "NEW.ZIP"), -1);
    EXPECT_EQ(FindFirst(files, prefixes, "NEW.ZIP"), -1);
    InAnotherProcess([&] { WriteFile(dir.Path("later/new.zip"), ""); });
    AdvanceClock(calls, k100ms);
    EXPECT_EQ(FindFirst(files, prefixes, "NEW.ZIP"), 0);  // a directory that came since
    InAnotherProcess([&] {
      fs::remove(dir.Path("later/new.zip"));
      fs::remove(dir.Path("later"));
    });
    AdvanceClock(calls, k100ms);
    EXPECT_EQ(FindFirst(files, prefixes, "NEW.ZIP"), -1);
    InAnotherProcess([&] { WriteFile(dir.Path("b/new.zip"), ""); });
    AdvanceClock(calls, k100ms);
    EXPECT_EQ(FindFirst(files, prefixes, "NEW.ZIP"), 2);

    OpenForWriting(files, prefixes[1] + "NEW.ZIP", 5);
    CloseFile(files, 5);
    EXPECT_EQ(FindFirst(files, prefixes, "NEW.ZIP"), 1);
    DeleteFiles(files, prefixes[1] + "NEW.ZIP");
    DeleteFiles(files, prefixes[2] + "NEW.ZIP");
    EXPECT_EQ(FindFirst(files, prefixes, "NEW.ZIP"), -1);
  }
}

}  // namespace
}  // namespace lstchk
