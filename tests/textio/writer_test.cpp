#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "textio/files.h"

namespace lstchk {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(Writing, EveryLineReachesTheFileAtOnce) {
  TempDir dir;
  Files files;
  OpenForWriting(files, dir.Path("out.txt"), 2);
  ASSERT_EQ(LastError(files), 0);
  WriteLine(files, 2, "abc");
  EXPECT_EQ(ReadFile(dir.Path("out.txt")), "abc\r\n");  // still open: nothing buffered
  WriteLine(files, 2, "");
  WriteLine(files, 2, Text("\0\xff\r", 3));
  EXPECT_EQ(LastError(files), 0);
  EXPECT_EQ(ReadFile(dir.Path("out.txt")), Text("abc\r\n\r\n\0\xff\r\r\n", 12));
  EXPECT_FALSE(WriteFailed(files, 2));
  CloseFile(files, 2);
  EXPECT_EQ(LastError(files), 0);
}

TEST(Writing, AFullDiskRecords61AndMarksTheFile) {
  Files files;
  OpenForWriting(files, "/dev/full", 3);
  ASSERT_EQ(LastError(files), 0);
  WriteLine(files, 3, "lost");
  EXPECT_EQ(LastError(files), 61);
  EXPECT_TRUE(WriteFailed(files, 3));
  CloseFile(files, 3);
  EXPECT_TRUE(WriteFailed(files, 3));  // run control asks after closing too

  OpenForWriting(files, "/dev/null", 3);  // a device is opened as it is
  EXPECT_EQ(LastError(files), 0);
  EXPECT_FALSE(WriteFailed(files, 3));
  WriteLine(files, 3, "gone");
  EXPECT_EQ(LastError(files), 0);
}

TEST(Writing, ToAFileOpenForReadingFails) {
  TempDir dir;
  WriteFile(dir.Path("in"), "A\r\n");
  Files files;
  OpenForReading(files, dir.Path("in"), 1);
  WriteLine(files, 1, "x");
  EXPECT_EQ(LastError(files), 52);
  EXPECT_TRUE(WriteFailed(files, 1));
  EXPECT_EQ(ReadFile(dir.Path("in")), "A\r\n");
}

TEST(OpenForWriting, CreatesOrTruncates) {
  TempDir dir;
  Files files;
  mode_t mask = umask(022);
  umask(mask);
  // A new file keeps the name as given, with mode 0666 less the umask.
  OpenForWriting(files, dir.Path("New.Txt"), 2);
  EXPECT_EQ(LastError(files), 0);
  CloseFile(files, 2);
  struct stat st;
  ASSERT_EQ(stat(dir.Path("New.Txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  // An existing file matched case-insensitively is cut to length 0 and
  // keeps its name on disk.
  WriteFile(dir.Path("notfound.txt"), "old\r\n");
  OpenForWriting(files, dir.Path("NOTFOUND.TXT"), 3);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_EQ(ReadFile(dir.Path("notfound.txt")), "");
  WriteLine(files, 3, "new");
  EXPECT_EQ(ReadFile(dir.Path("notfound.txt")), "new\r\n");
  EXPECT_FALSE(testing::PathExists(dir.Path("NOTFOUND.TXT")));
  CloseFile(files, 3);
}

TEST(OpenForWriting, RefusesWhatCannotTakeLines) {
  TempDir dir;
  WriteFile(dir.Path("ro.txt"), "keep\r\n");
  chmod(dir.Path("ro.txt").c_str(), 0444);
  mkdir(dir.Path("adir").c_str(), 0777);
  mkfifo(dir.Path("fifo").c_str(), 0666);
  WriteFile(dir.Path("plain"), "");
  struct Case {
    std::string name;
    int error;
  } cases[] = {
      {dir.Path("RO.TXT"), 75},  // no write bit: refused also for root
      {dir.Path("ADIR"), 75},
      {dir.Path("fifo"), 68},  // no reader: refused at once, never waits
      {dir.Path("nodir/x.txt"), 76},
      {dir.Path("plain/x.txt"), 76},
      {dir.Path("x.txt") + '\\', 76},
  };
  Files files;
  for (const Case& c : cases) {
    OpenForWriting(files, c.name, 2);
    EXPECT_EQ(LastError(files), c.error) << c.name;
    EXPECT_EQ(WriteFailed(files, 2), false);
    CloseFile(files, 2);
  }
  EXPECT_EQ(ReadFile(dir.Path("ro.txt")), "keep\r\n");
}

}  // namespace
}  // namespace lstchk
