#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "textio/files.h"

namespace lstchk {
namespace {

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

}  // namespace
}  // namespace lstchk
