#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "textio/files.h"
#include "textio/textio_support.h"

namespace lstchk {
namespace {

using testing::MakeOld;
using testing::PathExists;
using testing::TempDir;
using testing::WriteFile;

// Links to a file that the same pattern deletes first are dangling by
// their turn: they no longer count as files, and deletion goes on.
TEST(DeleteFilesReview, LinksToAFileDeletedBeforeThemAreNoFailure) {
  TempDir dir;
  WriteFile(dir.Path("f.zip"), "x");
  for (int i = 1; i <= 8; ++i)
    ASSERT_EQ(symlink("f.zip", dir.Path("l" + std::to_string(i) + ".zip").c_str()), 0);
  // The case shows only when the file is listed before some link.
  bool fileSeen = false, linkAfterFile = false;
  DIR* d = opendir(dir.Path("").c_str());
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "f.zip") fileSeen = true;
    else if (fileSeen && name[0] == 'l') linkAfterFile = true;
  }
  closedir(d);
  if (!linkAfterFile) GTEST_SKIP() << "every link is listed before the file";

  Files files;
  DeleteFiles(files, dir.Path("*.ZIP"));
  EXPECT_EQ(LastError(files), 0);
  EXPECT_FALSE(PathExists(dir.Path("f.zip")));
  EXPECT_FALSE(FileExists(files, dir.Path("*.ZIP")));
  // Only dangling links left are no match at all.
  DeleteFiles(files, dir.Path("*.ZIP"));
  EXPECT_EQ(LastError(files), 53);
}

// A directory that may be searched but not listed is looked into by exact
// paths; a name holding NUL must not stand for the file its first bytes
// name there. Run by an ordinary user (root lists every directory).
TEST(HostNamesReview, ANameWithNulFindsNothingInADirectoryThatCannotBeListed) {
  TempDir dir;
  WriteFile(dir.Path("d/a.zip"), "abc");
  ASSERT_EQ(chmod(dir.Path("").c_str(), 0711), 0);
  ASSERT_EQ(chmod(dir.Path("d").c_str(), 0711), 0);
  ASSERT_EQ(chmod(dir.Path("d/a.zip").c_str(), 0644), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    Files files;
    const Text plain = dir.Path("d/a.zip");
    const Text withNul = plain + Text(1, '\0') + "x";
    int failures = 0;
    if (!FileExists(files, plain)) failures |= 1;  // the exact path still works
    if (FileExists(files, withNul)) failures |= 2;
    OpenForReading(files, withNul, 1);
    if (LastError(files) != 53) failures |= 4;
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(dir.Path("d").c_str(), 0755);  // listed again, so that it can be removed
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot become an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace lstchk
