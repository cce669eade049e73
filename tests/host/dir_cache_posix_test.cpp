// The directory cache where the host's permissions let a directory be
// searched but not listed.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/host_support.h"
#include "support/temp_dir.h"

namespace lstchk {
namespace {

using testing::HostFiles;

using testing::TempDir;
using testing::WriteFile;

// Checks run where the directory "area" can be searched but not listed:
// only exact names are found there, each by one stat.
int UnlistedLookups(const std::string& root) {
  HostFiles files;
  int result = 0;
  if (FileExists(files, root + "/area/a.txt")) result |= 1;
  if (!FileExists(files, root + "/area/A.TXT")) result |= 2;
  if (!FileExists(files, root + "/area/*.txt")) result |= 4;
  OpenForReading(files, root + "/area/a.txt", 4);
  if (LastError(files) == 0 && NextLine(files, 4) == "a") result |= 8;
  return result;
}

// Runs the checks as an ordinary user, since root lists and searches every
// directory; their result, or 100 when no ordinary user can be taken.
int AsOrdinaryUser(const std::function<int()>& checks) {
  if (geteuid() != 0) return checks();
  pid_t child = fork();
  if (child < 0) return 100;
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(checks());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 100;
  return WEXITSTATUS(status);
}

TEST(DirCache, FallsBackToExactNamesInAnUnlistableDirectory) {
  TempDir dir;
  WriteFile(dir.Path("area/a.txt"), "a\r\n");
  chmod(dir.Path("area/a.txt").c_str(), 0644);
  chmod(dir.Path("area").c_str(), 0311);  // search, no read
  chmod(dir.root.c_str(), 0711);
  const int result = AsOrdinaryUser([&] { return UnlistedLookups(dir.root); });
  ASSERT_NE(result, 100) << "cannot become an ordinary user";
  EXPECT_EQ(result, 15);
}

// The lookups through a list note a directory that may be searched but not
// listed, and one that may be listed but not searched, where no name can
// be reached; a usable one beside them is not noted.
TEST(DirCache, NotesDirectoriesOfAListThatCannotBeListedOrSearched) {
  TempDir dir;
  for (const char* name : {"unlisted/a.txt", "unsearched/a.txt", "usable/a.txt"})
    WriteFile(dir.Path(name), "");
  chmod(dir.Path("unlisted").c_str(), 0311);
  chmod(dir.Path("unsearched").c_str(), 0644);
  chmod(dir.root.c_str(), 0711);
  const std::vector<std::string> prefixes = {dir.Path("usable/"), dir.Path("unsearched/"),
                                             dir.Path("unlisted/")};
  const int result = AsOrdinaryUser([&] {
    HostFiles files;
    int failed = 0;
    if (FindFirstExisting(files, prefixes.data(), 3, "A.TXT").at != 0) failed |= 1;
    if (FindFirstExisting(files, prefixes.data(), 3, "B.TXT").at != -1) failed |= 2;
    const std::vector<DirReport> reports = DirectoryReports(files);
    if (reports.size() != 2) return failed | 4;
    if (reports[0].at != 1 || !reports[0].cannotSearch ||
        OsErrorText(reports[0].failure.code) != "Permission denied")
      failed |= 8;
    if (reports[1].at != 2 || reports[1].cannotSearch ||
        OsErrorText(reports[1].failure.code) != "Permission denied")
      failed |= 16;
    return failed;
  });
  chmod(dir.Path("unlisted").c_str(), 0755);
  chmod(dir.Path("unsearched").c_str(), 0755);
  ASSERT_NE(result, 100) << "cannot become an ordinary user";
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace lstchk
