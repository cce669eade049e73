// What the POSIX fault tests share: the built program run with its streams
// in a file or on a pseudo-terminal, with a hook while it runs, and the
// long listing whose scan is still running when a change lands.
#ifndef LSTCHK_TESTS_RUN_FAULTS_POSIX_SUPPORT_H
#define LSTCHK_TESTS_RUN_FAULTS_POSIX_SUPPORT_H

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "run/e2e_posix_support.h"
#include "run/faults_support.h"
#include "run/terminal_support.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace lstchk::testing {

// Large enough that a scan is still running long after its first line is
// written, so that a change made then lands in the middle of it.
inline constexpr int kLongListingLines = 200000;

inline std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

inline bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

inline off_t SizeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Runs the program in the directory with the standard input on /dev/null
// and the standard output and error in a file (or on outputFd), calling
// whileRunning about every millisecond until it ends. A run that has not
// ended after two minutes is killed, so that a hang fails the test instead
// of stalling it.
inline ProcessResult Spawn(const std::string& directory, const std::vector<std::string>& arguments,
                           const std::function<void(pid_t)>& whileRunning = {}, int outputFd = -1) {
  TempDir streams;
  const std::string outPath = streams.Path("stdout");
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = outputFd >= 0
                      ? outputFd
                      : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) {
    ADD_FAILURE() << "cannot open the standard streams";
    return {};
  }
  RunOptions options;
  options.directory = directory;
  options.arguments = arguments;
  options.stdinFd = in;
  options.stdoutFd = options.stderrFd = out;
  options.whileRunning = whileRunning;
  options.hangGuard = std::chrono::minutes(2);
  ProcessResult outcome = RunLstchk(options);
  close(in);
  if (out != outputFd) close(out);
  outcome.out = ReadFile(outPath);
  return outcome;
}

// Calls the action once, the first time the file has any bytes.
inline std::function<void(pid_t)> OnceWritten(const std::string& path,
                                              const std::function<void(pid_t)>& action) {
  return [path, action, done = false](pid_t pid) mutable {
    if (!done && SizeOf(path) > 0) {
      done = true;
      action(pid);
    }
  };
}

struct PtyOutcome {
  int exitStatus = -1;
  int signal = 0;
  std::string terminal;  // every byte the program sent to the terminal
  bool modesRestored = false;
};

// The modes a fresh pseudo-terminal starts with, which a run must leave.
inline termios FreshTerminalModes() {
  termios modes{};
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &modes);
    close(master);
    close(slave);
  }
  return modes;
}

// Runs the program on a pseudo-terminal of 80 by 25, collecting what it
// sends; the hook sees that so far and may type (write to the master) or
// signal the child. A run still going after a minute is killed.
inline PtyOutcome RunInPty(const std::string& directory, const std::vector<std::string>& arguments,
                           const std::function<void(pid_t, const std::string&, int)>& hook = {},
                           const PtyOptions& options = {}) {
  const termios fresh = FreshTerminalModes();
  PtyChild child = StartProgramInPty(directory, arguments, options);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    pollfd fd{child.master, POLLIN, 0};
    poll(&fd, 1, 2);
    char buffer[65536];
    ssize_t n;
    while ((n = read(child.master, buffer, sizeof buffer)) > 0)
      child.screen.append(buffer, static_cast<size_t>(n));
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != 0)
      break;
    if (std::chrono::steady_clock::now() > deadline) kill(child.pid, SIGKILL);
    if (hook) hook(child.pid, child.screen, child.master);
  }
  PtyOutcome outcome;
  const int status = FinishChild(child);
  const termios after = TerminalModes(child);
  outcome.modesRestored = after.c_lflag == fresh.c_lflag && after.c_iflag == fresh.c_iflag &&
                          after.c_oflag == fresh.c_oflag && after.c_cc[VMIN] == fresh.c_cc[VMIN] &&
                          after.c_cc[VTIME] == fresh.c_cc[VTIME];
  outcome.terminal = child.screen;
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace lstchk::testing

#endif
