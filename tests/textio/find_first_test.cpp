#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_dir.h"
#include "textio/files.h"
#include "textio/textio_support.h"

namespace lstchk {
namespace {

using testing::AdvanceClock;
using testing::Dos;
using testing::FirstLine;
using testing::InAnotherProcess;
using testing::k100ms;
using testing::MakeOld;
using testing::StopClock;
using testing::TempDir;
using testing::WriteFile;

// The answer by the path of each candidate, on a cache of its own.
int ByCandidates(const std::vector<Text>& prefixes, const Text& name) {
  Files files;
  for (size_t i = 0; i < prefixes.size(); ++i)
    if (FileExists(files, prefixes[i] + name)) return static_cast<int>(i);
  return -1;
}

FoundFile Found(Files& files, const std::vector<Text>& prefixes, const Text& name) {
  return FindFirstExisting(files, prefixes.data(), static_cast<int>(prefixes.size()), name);
}

int FindFirst(Files& files, const std::vector<Text>& prefixes, const Text& name) {
  return Found(files, prefixes, name).at;
}

TEST(FindFirstExisting, AnswersAsFileExistsOnEachCandidate) {
  TempDir dir;
  WriteFile(dir.Path("a/x.zip"), "");
  WriteFile(dir.Path("ax.zip"), "");  // what the prefix ".../A" and "X.ZIP" name
  WriteFile(dir.Path("b/X.ZIP"), "");
  WriteFile(dir.Path("b/x.zip"), "");
  WriteFile(dir.Path("u/x.zip"), "");
  ASSERT_EQ(mkdir(dir.Path("c").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.Path("c/dir.zip").c_str(), 0755), 0);
  ASSERT_EQ(symlink("../a/x.zip", dir.Path("c/l.zip").c_str()), 0);
  ASSERT_EQ(symlink("gone.zip", dir.Path("c/d.zip").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.Path("c/f.zip").c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir.Path("u").c_str(), 0311), 0);  // searchable, not listable
  const Text a = Dos(dir.Path("a/")), b = Dos(dir.Path("b/")), c = Dos(dir.Path("c/"));
  const Text none = Dos(dir.Path("none/"));
  struct Case {
    std::vector<Text> prefixes;
    Text name;
    int first;
  } cases[] = {
      {{none, c, b, a}, "X.ZIP", 2},
      {{none, c, b, a}, "x.Zip", 2},
      {{a, c}, "L.ZIP", 1},   // a link to a file
      {{c, a}, "D.ZIP", -1},  // a dangling link
      {{c}, "DIR.ZIP", -1},
      {{c}, "F.ZIP", -1},                     // a FIFO
      {{Dos(dir.Path("a")), a}, "X.ZIP", 0},  // no separator after the prefix
      {{"C:" + Dos(dir.Path("a")), a}, "X.ZIP", 0},
      {{"C:" + b, a}, "X.ZIP", 0},
      {{dir.Path("a") + "/", b}, "X.ZIP", 0},
      {{none, c, a}, "X.*", 2},
      {{none, c, a}, "*.ZIP", 1},
      {{a, b}, "?.ZIP", 0},
      {{a, b}, Text("X.ZIP\0", 6), -1},
      {{a, b}, "", -1},
      {{a, b}, "X.ZIP\\", -1},
      {{a, b}, "..\\B\\X.ZIP", 0},
      {{b, dir.Path("u/")}, "x.zip", 0},
      {{dir.Path("u/"), b}, "x.zip", 0},  // an exact name in a directory not listed
      {{}, "X.ZIP", -1},
  };
  Files files;  // one cache for the whole table, as in a run
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.name));
    EXPECT_EQ(FindFirst(files, k.prefixes, k.name), k.first);
    EXPECT_EQ(ByCandidates(k.prefixes, k.name), k.first);
  }
  chmod(dir.Path("u").c_str(), 0755);
}

// Fifty directories looked through as one: each name is where the lookup
// by path finds it, whichever of the fifty positions it is in (the last
// one too), also when two positions name the same directory, and after
// another program took it out of the first directory that held it.
TEST(FindFirstExisting, AnswersAsFileExistsOverFiftyDirectories) {
  TempDir dir;
  std::vector<Text> prefixes;
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(mkdir(dir.Path("d" + std::to_string(i)).c_str(), 0755), 0);
    prefixes.push_back(Dos(dir.Path("d" + std::to_string(i) + "/")));
  }
  prefixes[40] = prefixes[3];  // the same directory twice
  std::vector<Text> names;
  for (int k = 0; k < 60; ++k) {
    const std::string name = "f" + std::to_string(k) + ".zip";
    names.push_back(UpperCase(name));
    for (int i = 0; i < 50; ++i)
      if ((i + k) % (k % 7 + 3) == 0 && i >= k % 45)  // spread over early and late positions
        WriteFile(dir.Path("d" + std::to_string(i) + "/" + name), "");
  }
  WriteFile(dir.Path("d49/last.zip"), "");  // only in the last position
  names.push_back("LAST.ZIP");
  ASSERT_EQ(mkdir(dir.Path("d33/both.zip").c_str(), 0755), 0);  // a directory first
  WriteFile(dir.Path("d47/BOTH.ZIP"), "");
  names.push_back("both.zip");
  WriteFile(dir.Path("d36/moved.zip"), "");
  WriteFile(dir.Path("d38/moved.zip"), "");
  names.push_back("NONE.ZIP");
  Files files;
  StopClock(files);
  for (const Text& name : names) {
    SCOPED_TRACE(name);
    const int expected = ByCandidates(prefixes, name);
    EXPECT_EQ(FindFirst(files, prefixes, name), expected);
  }
  EXPECT_EQ(FindFirst(files, prefixes, "LAST.ZIP"), 49);
  EXPECT_EQ(FindFirst(files, prefixes, "BOTH.ZIP"), 47);
  EXPECT_EQ(FindFirst(files, prefixes, "MOVED.ZIP"), 36);
  InAnotherProcess([&] { unlink(dir.Path("d36/moved.zip").c_str()); });
  AdvanceClock(files, k100ms);
  EXPECT_EQ(FindFirst(files, prefixes, "MOVED.ZIP"), 38);
}

TEST(FindFirstExisting, FoundFileIsMeasuredByItsExactNameFirst) {
  TempDir dir;
  WriteFile(dir.Path("b/X.ZIP"), "12");
  WriteFile(dir.Path("b/x.zip"), "1234");
  WriteFile(dir.Path("b/x.Zip"), "123456");
  const std::vector<Text> prefixes = {Dos(dir.Path("a/")), Dos(dir.Path("b/"))};
  Files files;
  for (auto [name, size] : {std::pair<Text, int64_t>{"x.Zip", 6}, {"x.zip", 4}, {"X.zIP", 2}}) {
    SCOPED_TRACE(name);
    const FoundFile found = Found(files, prefixes, name);
    ASSERT_EQ(found.at, 1);
    EXPECT_EQ(found.length, size);
    EXPECT_EQ(FirstLine(files, prefixes[1] + name).size(), size);  // the same file by name
  }
}

// Names are cached, sizes never: a file rewritten in place between two
// lookups, while its directory is still answered from memory, shows its
// new length.
TEST(FindFirstExisting, MeasuresTheFileAtEveryLookup) {
  TempDir dir;
  WriteFile(dir.Path("a/x.zip"), "12");
  ASSERT_NO_FATAL_FAILURE(MakeOld(dir.Path("a")));
  const std::vector<Text> prefixes = {Dos(dir.Path("a/"))};
  Files files;
  EXPECT_EQ(Found(files, prefixes, "X.ZIP").length, 2);
  const int grow = open(dir.Path("a/x.zip").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(grow, 0);
  ASSERT_EQ(write(grow, "34", 2), 2);
  close(grow);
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
    const std::vector<Text> prefixes = {Dos(dir.Path("later/")), Dos(dir.Path("a/")),
                                        Dos(dir.Path("b/"))};
    Files files;
    StopClock(files);
    // The second lookup finds every directory read and nothing changed.
    EXPECT_EQ(FindFirst(files, prefixes, "NEW.ZIP"), -1);
    EXPECT_EQ(FindFirst(files, prefixes, "NEW.ZIP"), -1);
    InAnotherProcess([&] { WriteFile(dir.Path("later/new.zip"), ""); });
    AdvanceClock(files, k100ms);
    EXPECT_EQ(FindFirst(files, prefixes, "NEW.ZIP"), 0);  // a directory that came since
    InAnotherProcess([&] {
      unlink(dir.Path("later/new.zip").c_str());
      rmdir(dir.Path("later").c_str());
    });
    AdvanceClock(files, k100ms);
    EXPECT_EQ(FindFirst(files, prefixes, "NEW.ZIP"), -1);
    InAnotherProcess([&] { WriteFile(dir.Path("b/new.zip"), ""); });
    AdvanceClock(files, k100ms);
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
