// The failure paths of the file layer, with one host call made to fail at
// a chosen moment: each failure is told with its own number and words, a
// read stops where it failed, a short write is carried on, and the cache
// never finds a file that went between its read and the stat.
#include <gtest/gtest.h>

#include <string>

#include "host/os_files.h"
#include "support/os_faults.h"
#include "support/temp_dir.h"
#include "textio/byte_source.h"
#include "textio/files.h"

namespace lstchk {
namespace {

using testing::ArmFault;
using testing::OsCall;
using testing::OsFault;
using testing::ReadFile;
using testing::StopClock;
using testing::TempDir;
using testing::TestCalls;
using testing::WriteFile;

// Some failure the host could report, with its words.
const OsError kIoError{kDeviceUnavailable, OsCodeOf(OsReason::kNoSpace)};

void ExpectFailure(const Files& files, const OsError& error) {
  EXPECT_EQ(LastError(files), error.number);
  EXPECT_EQ(FailureReason(files), OsErrorText(error.code));
}

// A call the table does not fail is the host's own: an exclusive creation
// refuses what exists, an open for reading refuses a directory, and the
// next call of the armed kind is the one that fails.
TEST(OsFaults, CallsThatDoNotFailAnswerAsTheHostsOwn) {
  TempDir dir;
  WriteFile(dir.Path("exists"), "x");
  WriteFile(dir.Path("sub/inner"), "");
  TestCalls calls;
  calls.fault = {OsCall::kCreate, 2, kIoError};
  const OsCalls* tables[] = {&kHostCalls, &calls.calls};
  for (const OsCalls* table : tables) {
    SCOPED_TRACE(table == &kHostCalls ? "the host's" : "the test's");
    const OsOpened existing = table->createNew(dir.Path("exists"));
    EXPECT_EQ(existing.error.number, 75);
    EXPECT_EQ(existing.handle, kNoHandle);
    const OsOpened directory = table->openForReading(dir.Path("sub"));
    EXPECT_EQ(directory.error.number, 75);
    EXPECT_EQ(directory.handle, kNoHandle);
  }
  const OsOpened failed = calls.calls.createNew(dir.Path("new"));
  EXPECT_EQ(failed.error.number, kIoError.number);
  EXPECT_EQ(failed.handle, kNoHandle);
}

// A failed open, a failed read past the first block and a failed stat of
// an open file: each is recorded whole, and the next success clears it.
TEST(OsFaults, EachFailureIsRecordedWithItsOwnReason) {
  TempDir dir;
  const std::string line(1000, 'x');
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += line + "\r\n";  // more than one read block
  WriteFile(dir.Path("list"), bytes);
  TestCalls calls;
  Files files;

  ArmFault(files.fs, calls, {OsCall::kOpenForReading, 1, kIoError});
  OpenForReading(files, dir.Path("list"), 1);
  ExpectFailure(files, kIoError);
  OpenForReading(files, dir.Path("list"), 1);
  ASSERT_EQ(LastError(files), 0);
  EXPECT_EQ(FailureReason(files), "");

  // The lines wholly in the first block come; the one the second block's
  // read would end is where the reading stops.
  ArmFault(files.fs, calls, {OsCall::kReadAt, 2, kIoError});
  int lines = 0;
  while (NextLine(files, 1) == line) ++lines;
  ExpectFailure(files, kIoError);
  EXPECT_EQ(lines, static_cast<int>(kReadBlockBytes / (line.size() + 2)));

  ArmFault(files.fs, calls, {OsCall::kStatOpen, 1, kIoError});
  CutToLengthZero(files, 1);
  ExpectFailure(files, kIoError);
  CloseAllFiles(files);
}

// A write that stores less than it was given is carried on from there: the
// file holds every line once.
TEST(OsFaults, AShortWriteIsCarriedOn) {
  TempDir dir;
  TestCalls calls;
  Files files;
  ArmFault(files.fs, calls, {OsCall::kShortWrite, 1, {}});
  OpenForWriting(files, dir.Path("out"), 2);
  ASSERT_EQ(LastError(files), 0);
  WriteLine(files, 2, "first line");
  WriteLine(files, 2, "second line");
  CloseFile(files, 2);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_FALSE(WriteFailed(files, 2));
  EXPECT_EQ(ReadFile(dir.Path("out")), "first line\r\nsecond line\r\n");
}

// One line written to a new output under the fault, and the output closed.
void WriteOneLine(Files& files, TestCalls& calls, const std::string& path, const OsFault& fault,
                  const Text& line) {
  ArmFault(files.fs, calls, fault);
  OpenForWriting(files, path, 2);
  WriteLine(files, 2, line);
  CloseFile(files, 2);
}

// A failed write and a failed close: the output is told as incomplete with
// the write's words, the close's failure is the close's own, and the
// number is free again either way.
TEST(OsFaults, FailedWritesAndClosesAreTold) {
  TempDir dir;
  TestCalls calls;
  Files files;
  const OsError full{kDiskFull, OsCodeOf(OsReason::kNoSpace)};
  WriteOneLine(files, calls, dir.Path("out"), {OsCall::kWrite, 1, full}, "lost");
  ExpectFailure(files, full);
  EXPECT_TRUE(WriteFailed(files, 2));
  EXPECT_EQ(WriteFailureReason(files, 2), OsErrorText(full.code));

  WriteOneLine(files, calls, dir.Path("out"), {OsCall::kClose, 1, kIoError}, "kept");
  ExpectFailure(files, kIoError);
  EXPECT_FALSE(WriteFailed(files, 2));
  OpenForReading(files, dir.Path("out"), 2);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_EQ(NextLine(files, 2), "kept");
  CloseAllFiles(files);
}

// A file the cache lists that is gone when its stat comes is not found:
// the cache's yes is never given without the stat. Once the file answers
// again it is found with its length, and a file no stat reaches never is.
// The clock stands still and each listing takes 1 ms on it, so the bound on
// reading again keeps the directory from being read again at once however
// the host schedules the test (a read again would rightly find the file).
TEST(OsFaults, AFileGoneBetweenTheReadAndTheStatIsNotFound) {
  TempDir dir;
  WriteFile(dir.Path("A.ZIP"), "12345");
  const Text prefix = dir.Path() + "/";
  const OsError gone{kFileNotFound, OsCodeOf(OsReason::kNoSuchFile)};
  {
    TestCalls calls;
    Files files;
    ArmFault(files.fs, calls, {OsCall::kMeasurePath, 1, gone});
    StopClock(files.fs, calls, 1'000'000);
    EXPECT_EQ(FindFirstExisting(files, &prefix, 1, "A.ZIP").at, -1);
    const FoundFile found = FindFirstExisting(files, &prefix, 1, "A.ZIP");
    EXPECT_EQ(found.at, 0);
    EXPECT_EQ(found.length, 5);
  }
  {
    TestCalls calls;
    Files files;
    ArmFault(files.fs, calls, {OsCall::kMeasurePath, 0, gone});
    StopClock(files.fs, calls, 1'000'000);
    EXPECT_EQ(FindFirstExisting(files, &prefix, 1, "A.ZIP").at, -1);
    EXPECT_EQ(FindFirstExisting(files, &prefix, 1, "A.ZIP").at, -1);
  }
}

// A directory that cannot be listed is still searched by exact names.
TEST(OsFaults, ADirectoryThatCannotBeListedIsSearchedByName) {
  TempDir dir;
  WriteFile(dir.Path("A.ZIP"), "123");
  const Text prefix = dir.Path() + "/";
  TestCalls calls;
  Files files;
  ArmFault(files.fs, calls, {OsCall::kListDirectory, 0, kIoError});
  const FoundFile found = FindFirstExisting(files, &prefix, 1, "A.ZIP");
  EXPECT_EQ(found.at, 0);
  EXPECT_EQ(found.length, 3);
}

}  // namespace
}  // namespace lstchk
