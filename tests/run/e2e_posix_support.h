// The end-to-end helpers that need the POSIX host: a file-size limit the
// started program inherits, and a dialog answered over pipes line by line.
#ifndef LSTCHK_TESTS_RUN_E2E_POSIX_SUPPORT_H
#define LSTCHK_TESTS_RUN_E2E_POSIX_SUPPORT_H

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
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
