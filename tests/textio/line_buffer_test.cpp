#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "textio/files.h"
#include "textio/textio_support.h"

namespace lstchk {
namespace {

using testing::MakeReadOnly;
using testing::ReadFile;
using testing::SpelledOnDisk;
using testing::TempDir;
using testing::WriteFile;
using testing::WrittenSoFar;

TEST(Writing, EveryLineEndsInCrLf) {
  TempDir dir;
  Files files;
  OpenForWriting(files, dir.Path("out.txt"), 2);
  ASSERT_EQ(LastError(files), 0);
  WriteLine(files, 2, "abc");
  WriteLine(files, 2, "");
  WriteLine(files, 2, Text("\0\xff\r", 3));
  EXPECT_EQ(LastError(files), 0);
  CloseFile(files, 2);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_EQ(ReadFile(dir.Path("out.txt")), Text("abc\r\n\r\n\0\xff\r\r\n", 12));
  EXPECT_FALSE(WriteFailed(files, 2));
}

// Lines are gathered in 64 KiB and go to the file as whole lines: when the
// next one would not fit, by themselves when longer than the buffer, and
// when flushed or closed.
TEST(Writing, HandsWholeLinesToTheFileInBlocks) {
  TempDir dir;
  const std::string path = dir.Path("out.txt");
  Files files;
  OpenForWriting(files, path, 2);
  const Text line(100, 'a');  // 102 bytes with its line end
  const size_t fit = kLineBufferBytes / 102;
  Text expected;
  for (size_t i = 0; i < fit; ++i) {
    WriteLine(files, 2, line);
    expected += line + "\r\n";
  }
  // One byte short of full: not even an empty line fits any more.
  const Text last(kLineBufferBytes - expected.size() - 3, 'b');
  WriteLine(files, 2, last);
  expected += last + "\r\n";
  EXPECT_EQ(WrittenSoFar(files, 2, path), "") << "the buffer is not full yet";
  WriteLine(files, 2, "");
  EXPECT_EQ(WrittenSoFar(files, 2, path), expected) << "the line that did not fit sent the others";
  expected += "\r\n";

  const Text whole(kLineBufferBytes - 2, 'w');  // fills an empty buffer exactly
  WriteLine(files, 2, whole);
  EXPECT_EQ(WrittenSoFar(files, 2, path), expected);
  expected += whole + "\r\n";
  const Text longer(kLineBufferBytes + 10, 'L');
  WriteLine(files, 2, longer);
  expected += longer + "\r\n";
  EXPECT_EQ(WrittenSoFar(files, 2, path), expected)
      << "a line longer than the buffer goes out by itself";

  WriteLine(files, 2, "c");
  FlushOutputs(files);
  EXPECT_EQ(LastError(files), 0);
  expected += "c\r\n";
  EXPECT_EQ(WrittenSoFar(files, 2, path), expected);
  WriteLine(files, 2, "d");
  CloseAllFiles(files);
  EXPECT_EQ(ReadFile(path), expected + "d\r\n");
  EXPECT_FALSE(WriteFailed(files, 2));
}

// When one output's buffer is full, every output's buffer goes with it:
// the two files then hold the lines routed up to the same moment, also
// when a line goes out by itself.
TEST(Writing, AllOutputsReachTheFileAtTheSameMoments) {
  TempDir dir;
  const std::string kept = dir.Path("kept.txt"), trash = dir.Path("trash.txt");
  Files files;
  OpenForWriting(files, kept, 2);
  OpenForWriting(files, trash, 3);
  const Text line(100, 'k');
  Text keptLines;
  for (size_t i = 0; i < kLineBufferBytes / 102; ++i) {
    WriteLine(files, 2, line);
    keptLines += line + "\r\n";
  }
  WriteLine(files, 3, "t1");
  EXPECT_EQ(WrittenSoFar(files, 3, trash), "");
  WriteLine(files, 2, line);  // does not fit: both buffers go
  EXPECT_EQ(WrittenSoFar(files, 2, kept), keptLines);
  EXPECT_EQ(WrittenSoFar(files, 3, trash), "t1\r\n");

  WriteLine(files, 2, "k2");
  WriteLine(files, 3, Text(kLineBufferBytes + 1, 'T'));  // by itself, after the others
  EXPECT_EQ(WrittenSoFar(files, 2, kept), keptLines + line + "\r\nk2\r\n");
  CloseAllFiles(files);
  EXPECT_EQ(ReadFile(trash), "t1\r\n" + Text(kLineBufferBytes + 1, 'T') + "\r\n");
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
  CloseAllFiles(files);
}

TEST(OpenForWriting, CreatesOrTruncates) {
  TempDir dir;
  Files files;
  // A new file keeps the name as given.
  OpenForWriting(files, dir.Path("New.Txt"), 2);
  EXPECT_EQ(LastError(files), 0);
  CloseFile(files, 2);
  EXPECT_EQ(SpelledOnDisk(dir.root, "new.txt"), std::vector<std::string>{"New.Txt"});

  // An existing file matched case-insensitively is cut to length 0 and
  // keeps its name on disk.
  WriteFile(dir.Path("notfound.txt"), "old\r\n");
  OpenForWriting(files, dir.Path("NOTFOUND.TXT"), 3);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_EQ(WrittenSoFar(files, 3, dir.Path("notfound.txt")), "");
  WriteLine(files, 3, "new");
  CloseFile(files, 3);
  EXPECT_EQ(ReadFile(dir.Path("notfound.txt")), "new\r\n");
  EXPECT_EQ(SpelledOnDisk(dir.root, "notfound.txt"), std::vector<std::string>{"notfound.txt"});
}

// A file that must be new is never opened when a file bears its name in
// any case; one made is deleted by its identity only.
TEST(CreateNew, NeverOpensAnExistingFileAndDeletesOnlyItsOwn) {
  TempDir dir;
  Files files;
  WriteFile(dir.Path("lstchk.cnf"), "theirs\r\n");
  EXPECT_FALSE(CreateNew(files, dir.Path("LSTCHK.CNF"), 1));
  EXPECT_EQ(LastError(files), 75);
  WriteLine(files, 1, "x");
  EXPECT_EQ(LastError(files), 52) << "the number stays free";
  EXPECT_EQ(ReadFile(dir.Path("lstchk.cnf")), "theirs\r\n");

  EXPECT_TRUE(CreateNew(files, dir.Path("MINE.CNF"), 1));
  EXPECT_EQ(LastError(files), 0);
  const FileIdentity mine = IdentityOfOpen(files, 1);
  CloseFile(files, 1);
  // Another file put under the name meanwhile is not the one to delete.
  std::filesystem::rename(dir.Path("MINE.CNF"), dir.Path("kept.cnf"));
  WriteFile(dir.Path("MINE.CNF"), "another\r\n");
  DeleteIfSame(files, dir.Path("MINE.CNF"), mine);
  EXPECT_EQ(LastError(files), 53);
  EXPECT_EQ(ReadFile(dir.Path("MINE.CNF")), "another\r\n");
  DeleteIfSame(files, dir.Path("KEPT.CNF"), mine);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_EQ(SpelledOnDisk(dir.root, "kept.cnf"), std::vector<std::string>{});
}

TEST(OpenForWriting, RefusesWhatCannotTakeLines) {
  TempDir dir;
  WriteFile(dir.Path("ro.txt"), "keep\r\n");
  MakeReadOnly(dir.Path("ro.txt"));
  std::filesystem::create_directory(dir.Path("adir"));
  WriteFile(dir.Path("plain"), "");
  struct Case {
    std::string name;
    int error;
  } cases[] = {
      {dir.Path("RO.TXT"), 75},  // no write permission: refused also for root
      {dir.Path("ADIR"), 75},        {dir.Path("nodir/x.txt"), 76},
      {dir.Path("plain/x.txt"), 76}, {dir.Path("x.txt") + '\\', 76},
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
