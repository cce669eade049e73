// The end-to-end helpers that need the POSIX host: a file-size limit the
// started program inherits, and a dialog answered over pipes line by line.
#ifndef LSTCHK_TESTS_RUN_E2E_POSIX_SUPPORT_H
#define LSTCHK_TESTS_RUN_E2E_POSIX_SUPPORT_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "run/e2e_support.h"

namespace lstchk::testing {

// While it lives, files are limited to the given size for the programs
// started meanwhile, which inherit the limit (and start with SIGXFSZ in its
// default action, which would end them). The test itself ignores SIGXFSZ.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = bytes;
    previous = signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
  }
  rlimit saved{};
  sighandler_t previous = SIG_DFL;
};

// True while the process waits in poll or ppoll (its kernel wait channel
// says so): for a test that must act only once the program waits.
inline bool WaitsInPoll(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string where;
  std::getline(wchan, where);
  return where == "do_sys_poll";
}

// A listing that takes a while to scan: pairs of a found and a missing
// entry (dl1/util.zip, 5 bytes, is made for the found one).
inline void WriteLongListing(const Board& board, int pairs) {
  board.AddFile("dl1/util.zip", 5);
  const std::string pair = CrLf({Entry("UTIL.ZIP", "1"), Entry("GONE.ZIP", "1")});
  std::string listing;
  for (int i = 0; i < pairs; ++i) listing += pair;
  board.WriteListing(listing);
}

// An output (the new listing unless another is named) as a FIFO that the
// test reads: once the pipe is full the scan waits on it, so that a signal
// or a key is sure to come during the scan. Made, and its reading end
// opened, before the program starts (a FIFO without a reader is refused).
struct HeldNewListing {
  int fd = -1;
  std::string bytes;  // what the program wrote into it

  explicit HeldNewListing(const Board& board, const std::string& name = "NEW.FMS") {
    EXPECT_EQ(mkfifo(board.Path(name).c_str(), 0644), 0);
    fd = open(board.Path(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0);
  }
  HeldNewListing(const HeldNewListing&) = delete;
  HeldNewListing& operator=(const HeldNewListing&) = delete;
  ~HeldNewListing() {
    if (fd >= 0) close(fd);
  }
  // Waits (at most 20 s) until the program has written into it: the scan
  // is under way and cannot end before the pipe is read.
  bool AwaitScan(const std::function<void()>& meanwhile = [] {}) const {
    for (int tries = 0; tries < 2000; ++tries) {
      if (Waiting()) return true;
      meanwhile();
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 10);
    }
    return false;
  }
  // Whether the program has written into it and the bytes wait unread.
  bool Waiting() const {
    int waiting = 0;
    return ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
  }
  // Takes what the program has written so far, without waiting.
  void ReadWaiting() {
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<size_t>(n));
  }
  // Reads it until the program closes it (at its end), calling meanwhile
  // between reads (at most 20 s without a byte).
  void Drain(const std::function<void()>& meanwhile = [] {}) {
    for (int idle = 0; idle < 2000;) {
      char buffer[65536];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        bytes.append(buffer, static_cast<size_t>(n));
        idle = 0;
        continue;
      }
      if (n == 0) return;
      if (errno != EAGAIN && errno != EINTR) return;
      meanwhile();
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 10) == 0) ++idle;
    }
    ADD_FAILURE() << "the program never closed the new listing";
  }
};

// The program with its standard input held open, for a dialog answered one
// line at a time. Every wait is for output, never for a time.
struct Conversation {
  Child child;
  std::string shown;  // the standard output so far
  int signal = 0;     // after Finish: the signal that ended the program, or 0

  Conversation(const std::string& directory, const std::vector<std::string>& arguments) {
    RunOptions options;
    options.directory = directory;
    options.arguments = arguments;
    options.stderrFd = STDERR_FILENO;  // the test's own: nobody reads a pipe of it here
    child = StartLstchk(options);
  }
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;
  ~Conversation() { Finish(); }

  void Type(const std::string& bytes) {
    if (write(child.in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      ADD_FAILURE() << "the program stopped reading";
  }
  // Reads until the output holds the text; false when the program ended
  // first.
  bool WaitFor(const std::string& text) {
    while (shown.find(text) == std::string::npos) {
      if (!ReadSome()) return false;
    }
    return true;
  }
  // Ends the input, reads the rest and gives the exit status.
  int Finish() {
    if (child.pid < 0) return -1;
    ProcessResult rest = FinishLstchk(child, RunOptions{});
    shown += rest.out;
    signal = rest.signal;
    return rest.exitStatus;
  }

 private:
  bool ReadSome() {
    char buffer[4096];
    ssize_t n;
    while ((n = read(child.out, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (n <= 0) return false;
    shown.append(buffer, static_cast<size_t>(n));
    return true;
  }
};

}  // namespace lstchk::testing

#endif
