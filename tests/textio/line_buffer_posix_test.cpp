// Writing where only POSIX hosts reach: a device that is always full, the
// signals that end a program, file modes and FIFOs.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "host/exit_actions.h"
#include "support/temp_dir.h"
#include "textio/files.h"

namespace lstchk {
namespace {

using testing::ReadFile;
using testing::TempDir;

// The failure shows in the operation that made the write: the WriteLine
// that needed room, a FlushOutputs, or the CloseFile.
TEST(Writing, AFullDiskRecords61AndMarksTheFile) {
  Files files;
  OpenForWriting(files, "/dev/full", 3);
  ASSERT_EQ(LastError(files), 0);
  WriteLine(files, 3, "lost");
  EXPECT_FALSE(WriteFailed(files, 3)) << "nothing was written yet";
  CloseFile(files, 3);
  EXPECT_EQ(LastError(files), 61);
  EXPECT_TRUE(WriteFailed(files, 3));  // run control asks after closing too

  OpenForWriting(files, "/dev/full", 3);
  EXPECT_FALSE(WriteFailed(files, 3));
  WriteLine(files, 3, Text(kLineBufferBytes, 'x'));
  EXPECT_EQ(LastError(files), 61);
  EXPECT_TRUE(WriteFailed(files, 3));
  OpenForWriting(files, "/dev/null", 4);  // a device is opened as it is
  EXPECT_EQ(LastError(files), 0);
  WriteLine(files, 3, "lost too");
  EXPECT_EQ(LastError(files), 61) << "after a failed write the file takes no more lines";
  WriteLine(files, 4, "gone");
  FlushOutputs(files);
  EXPECT_EQ(LastError(files), 0);
  CloseFile(files, 3);
  EXPECT_EQ(LastError(files), 0) << "nothing was left to write";
  CloseFile(files, 4);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_FALSE(WriteFailed(files, 4));
}

// A disk that fills and then has room again (here a file-size limit,
// lifted): after the first failed write the file takes nothing more, not
// from WriteLine, nor a close, nor the exit action, so it ends in the
// lines that fitted.
TEST(Writing, AfterAFailedWriteTheFileTakesNothingMore) {
  TempDir dir;
  const std::string path = dir.Path("out.txt");
  const Text line(100, 'a');
  constexpr size_t kFitting = 1500;  // in the third block
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  Files files;
  OpenForWriting(files, path, 2);
  rlimit small = saved;
  small.rlim_cur = kFitting * (line.size() + 2);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int failedAt = -1;
  for (int i = 0; i < 2000 && failedAt < 0; ++i) {
    WriteLine(files, 2, line);
    if (LastError(files) != 0) failedAt = i;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  ASSERT_GE(failedAt, 0);
  EXPECT_EQ(LastError(files), 61);
  EXPECT_EQ(FailureReason(files), std::strerror(EFBIG));
  for (int i = 0; i < 2000; ++i) WriteLine(files, 2, "later");
  EXPECT_EQ(LastError(files), 61);
  FlushLinesOnExit();
  CloseFile(files, 2);
  EXPECT_TRUE(WriteFailed(files, 2));
  std::string expected;
  for (size_t i = 0; i < kFitting; ++i) expected += line + "\r\n";
  EXPECT_TRUE(ReadFile(path) == expected) << ReadFile(path).size() << " bytes";
}

// The reason of a failure is the system's words for that failure, never
// those of an earlier one: here an output whose descriptor was closed
// behind the program's back, after a failed open set other words.
TEST(FailureReason, IsTheWordsOfTheFailureAtHand) {
  TempDir dir;
  const struct {
    const char* operation;
    std::function<void(Files&)> act;
  } cases[] = {
      {"CutToLengthZero", [](Files& f) { CutToLengthZero(f, 2); }},
      {"CloseFile", [](Files& f) { CloseFile(f, 2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    Files files;
    OpenForReading(files, dir.Path("missing.txt"), 1);
    ASSERT_EQ(FailureReason(files), std::strerror(ENOENT));
    OpenForWritingUncut(files, dir.Path("out.txt"), 2);
    ASSERT_EQ(LastError(files), 0);
    close(static_cast<int>(files.table[2].handle));
    c.act(files);
    EXPECT_EQ(LastError(files), 52);
    EXPECT_EQ(FailureReason(files), std::strerror(EBADF));
    CloseAllFiles(files);
  }
}

// Line i of the signal test: numbered, of many lengths, every 500th longer
// than the buffer.
Text NumberedLine(size_t i) {
  const size_t padding = i % 500 == 499 ? kLineBufferBytes + 100 : i * 7919 % 300;
  return "#" + std::to_string(i) + Text(padding, '.');
}

// How many WriteLine calls of the signal test's child had returned, told
// by an exit action after the outputs' one: a handler reaches only globals.
std::atomic<long> linesWritten{0};
int countFd = -1;

void TellLinesWritten() {
  char digits[24];
  int n = 0;
  for (long v = linesWritten.load(); n == 0 || v > 0; v /= 10)
    digits[n++] = static_cast<char>('0' + v % 10);
  while (n > 0 && write(countFd, &digits[--n], 1) == 1) {
  }
}

// A signal may come while a line is being gathered, while the buffer is
// being written or between the two: the exit action still leaves every
// line handed to WriteLine, whole, once, in order. The moments are spread
// at random over many runs, so that some land inside a write.
TEST(Writing, ASignalAtAnyMomentLeavesEveryLineWholeAndOnce) {
  TempDir dir;
  const std::string path = dir.Path("out.txt");
  std::mt19937 random(19940704);
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int ready[2], told[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(told), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      countFd = told[1];
      InstallExitHandlers();
      SetExitAction(kExitOutputs, FlushLinesOnExit);
      SetExitAction(kExitSettingsFile, TellLinesWritten);
      Files files;
      OpenForWriting(files, path, 2);
      if (write(ready[1], "r", 1) != 1) _exit(1);
      for (size_t i = 0; i < 2'000'000; ++i) {
        WriteLine(files, 2, NumberedLine(i));
        linesWritten.store(static_cast<long>(i) + 1);
      }
      _exit(2);  // the signal came too late
    }
    close(ready[1]);
    close(told[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    usleep(random() % 3000);
    kill(pid, SIGTERM);
    std::string reported;
    while (read(told[0], &byte, 1) == 1) reported += byte;
    close(told[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;

    const std::string bytes = ReadFile(path);
    size_t at = 0, count = 0;
    for (; at < bytes.size(); ++count) {
      const Text expected = NumberedLine(count) + "\r\n";
      ASSERT_EQ(bytes.compare(at, expected.size(), expected), 0)
          << "line " << count << " at byte " << at;
      at += expected.size();
    }
    // The line being gathered when the signal came may be there or not.
    ASSERT_FALSE(reported.empty());
    const size_t returned = std::stoul(reported);
    EXPECT_TRUE(count == returned || count == returned + 1)
        << count << " lines for " << returned << " written";
  }
}

TEST(OpenForWriting, ANewFileHasMode0666LessTheUmask) {
  TempDir dir;
  Files files;
  mode_t mask = umask(022);
  umask(mask);
  OpenForWriting(files, dir.Path("New.Txt"), 2);
  EXPECT_EQ(LastError(files), 0);
  CloseFile(files, 2);
  struct stat st;
  ASSERT_EQ(stat(dir.Path("New.Txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(OpenForWriting, AFifoWithNoReaderIsRefusedAtOnce) {
  TempDir dir;
  mkfifo(dir.Path("fifo").c_str(), 0666);
  Files files;
  OpenForWriting(files, dir.Path("fifo"), 2);  // never waits
  EXPECT_EQ(LastError(files), 68);
  EXPECT_EQ(WriteFailed(files, 2), false);
  CloseFile(files, 2);
}

}  // namespace
}  // namespace lstchk
