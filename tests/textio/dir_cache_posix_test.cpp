// The directory cache where the host's permissions let a directory be
// searched but not listed.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "textio/files.h"

namespace lstchk {
namespace {

using testing::TempDir;
using testing::WriteFile;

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
