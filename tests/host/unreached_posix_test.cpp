// The files no lookup found: marked as the lookups find them, kept through
// a read again of their directory, and walked once per directory.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_support.h"
#include "support/temp_dir.h"

namespace lstchk {
namespace {

using testing::HostFiles;

using testing::Dos;
using testing::TempDir;
using testing::WriteFile;

// What the test compares of an unreached file; its path is checked apart, as it holds the
// temporary directory. Both positions count from 0 in the list of prefixes, and a shadowedAt of -1
// means none.
struct Seen {
  int at;
  std::string name;
  bool caseTwin;
  int shadowedAt;
  bool operator==(const Seen&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.at << ":" << s.name << (s.caseTwin ? " twin" : "") << " shadowed " << s.shadowedAt;
}

TEST(UnreachedFiles, AreTheFilesNoLookupFoundEachDirectoryOnce) {
  TempDir dir;
  // The expected list leaves out .dot, and likewise the directory a/sub made below; the symbolic
  // link to y.zip is listed as a file of its own.
  for (const char* name : {"a/x.zip", "a/y.zip", "a/.dot", "b/x.zip", "b/Z.ZIP", "b/z.zip"})
    WriteFile(dir.Path(name), "1");
  ASSERT_EQ(mkdir(dir.Path("a/sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("y.zip", dir.Path("a/link.zip").c_str()), 0);
  const std::vector<std::string> prefixes = {Dos(dir.Path("a/")), Dos(dir.Path("b/")),
                                             Dos(dir.Path("a/"))};
  testing::TestCalls calls;
  HostFiles files;
  testing::StopClock(files.fs, calls);
  // Has to come before the lookups: a file found without marking is still reported, as the next
  // test shows.
  MarkFoundFiles(files);
  EXPECT_EQ(FindFirstExisting(files, prefixes.data(), 3, "X.ZIP").at, 0);
  // Directory b holds both spellings. The exact one is marked, which leaves Z.ZIP unreached as its
  // case twin.
  EXPECT_EQ(FindFirstExisting(files, prefixes.data(), 3, "z.zip").at, 1);
  // Another program's change has the directory read again: the marks stay.
  WriteFile(dir.Path("a/new.zip"), "2");
  testing::AdvanceClock(calls, 100'000'000);
  EXPECT_EQ(FindFirstExisting(files, prefixes.data(), 3, "NEW.ZIP").at, 0);
  // Made after the last lookup, so it is reported only if the directory is read once more.
  WriteFile(dir.Path("a/late.zip"), "3");
  testing::AdvanceClock(calls, 100'000'000);

  std::vector<Seen> seen;
  for (const UnreachedFile& f : UnreachedFiles(files, prefixes.data(), 3)) {
    seen.push_back({f.at, f.name, f.caseTwin, f.shadowedAt});
    // A file reported under position 2, the repeated a/, would fail here, since b/ is expected for
    // any position but 0.
    EXPECT_EQ(f.path, dir.Path((f.at == 0 ? "a/" : "b/") + f.name));
  }
  // Sorted so that the order of the report does not matter; names compare by bytes, which puts
  // Z.ZIP before x.zip.
  std::sort(seen.begin(), seen.end(), [](const Seen& l, const Seen& r) {
    return l.at != r.at ? l.at < r.at : l.name < r.name;
  });
  const std::vector<Seen> expected = {{0, "late.zip", false, -1},
                                      {0, "link.zip", false, -1},
                                      {0, "y.zip", false, -1},
                                      {1, "Z.ZIP", true, -1},
                                      {1, "x.zip", false, 0}};
  EXPECT_EQ(seen, expected);
}

TEST(UnreachedFiles, WithoutMarkingEveryFileIsUnreached) {
  TempDir dir;
  WriteFile(dir.Path("a/x.zip"), "1");
  const std::vector<std::string> prefixes = {Dos(dir.Path("a/"))};
  HostFiles files;
  EXPECT_EQ(FindFirstExisting(files, prefixes.data(), 1, "X.ZIP").at, 0);
  EXPECT_EQ(UnreachedFiles(files, prefixes.data(), 1).size(), 1u);
}

}  // namespace
}  // namespace lstchk
