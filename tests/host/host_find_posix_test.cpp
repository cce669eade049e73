// Lookups through a list of prefixes among what only POSIX file systems
// hold: links, FIFOs, names that differ only in case, and a directory that
// may be searched but not listed.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/host_support.h"
#include "support/temp_dir.h"

namespace lstchk {
namespace {

using testing::HostFiles;

using testing::CandidateCase;
using testing::Dos;
using testing::ExpectCandidates;
using testing::FirstLine;
using testing::Found;
using testing::TempDir;
using testing::WriteFile;

TEST(FindFirstExisting, AnswersAsFileExistsOnLinksFifosAndUnlistedDirectories) {
  TempDir dir;
  WriteFile(dir.Path("a/x.zip"), "");
  WriteFile(dir.Path("b/X.ZIP"), "");
  WriteFile(dir.Path("b/x.zip"), "");
  WriteFile(dir.Path("u/x.zip"), "");
  ASSERT_EQ(mkdir(dir.Path("c").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.Path("c/dir.zip").c_str(), 0755), 0);
  ASSERT_EQ(symlink("../a/x.zip", dir.Path("c/l.zip").c_str()), 0);
  ASSERT_EQ(symlink("gone.zip", dir.Path("c/d.zip").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.Path("c/f.zip").c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir.Path("u").c_str(), 0311), 0);  // searchable, not listable
  const std::string a = Dos(dir.Path("a/")), b = Dos(dir.Path("b/")), c = Dos(dir.Path("c/"));
  const std::string none = Dos(dir.Path("none/"));
  const CandidateCase cases[] = {
      {{none, c, b, a}, "X.ZIP", 2},
      {{none, c, b, a}, "x.Zip", 2},
      {{a, c}, "L.ZIP", 1},   // a link to a file
      {{c, a}, "D.ZIP", -1},  // a dangling link
      {{c}, "F.ZIP", -1},     // a FIFO
      {{none, c, a}, "*.ZIP", 1},
      {{b, dir.Path("u/")}, "x.zip", 0},
      {{dir.Path("u/"), b}, "x.zip", 0},  // an exact name in a directory not listed
  };
  ExpectCandidates(cases);
  chmod(dir.Path("u").c_str(), 0755);
}

TEST(FindFirstExisting, FoundFileIsMeasuredByItsExactNameFirst) {
  TempDir dir;
  WriteFile(dir.Path("b/X.ZIP"), "12");
  WriteFile(dir.Path("b/x.zip"), "1234");
  WriteFile(dir.Path("b/x.Zip"), "123456");
  const std::vector<std::string> prefixes = {Dos(dir.Path("a/")), Dos(dir.Path("b/"))};
  HostFiles files;
  for (auto [name, size] :
       {std::pair<std::string, int64_t>{"x.Zip", 6}, {"x.zip", 4}, {"X.zIP", 2}}) {
    SCOPED_TRACE(name);
    const FoundFile found = Found(files, prefixes, name);
    ASSERT_EQ(found.at, 1);
    EXPECT_EQ(found.length, size);
    EXPECT_EQ(FirstLine(files, prefixes[1] + name).size(), size);  // the same file by name
  }
}

}  // namespace
}  // namespace lstchk
