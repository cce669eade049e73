/*
 * Forks a child onto a new pseudo-terminal and plays the person at the other side, writing keys to
 * the master and gathering what comes back. The waiting loops go through PumpOnce, which keeps
 * draining the terminal and the output pipe, so a child with much to print does not stall while
 * the test waits for something else. Terminal output accumulates in PtyChild::screen, and the
 * CollectUntil functions search that whole record, not just new bytes. FinishChild reaps the child
 * but leaves the terminal open; the destructor closes it.
 */
#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace lstchk::testing {

namespace {

constexpr int kPatienceMs = 20000;

// Monotonic, so a change of the system clock cannot stretch or cut a deadline. 12 s and 345678901
// ns give 12345.
int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Appends what is waiting on fd; false at its end.
bool Collect(int fd, std::string& into) {
  char buffer[8192];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<size_t>(n));
  // The descriptors are non-blocking, so EAGAIN means nothing is waiting yet, not that the stream
  // has ended.
  return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

// Waits up to timeoutMs for the report descriptor, collecting the
// terminal and the standard output meanwhile (so the child never blocks
// on a full terminal). True when the report descriptor is readable.
bool PumpOnce(PtyChild& child, int timeoutMs, bool wantReport) {
  // poll ignores a descriptor of -1. Leaving the report out when it is not wanted keeps an unread
  // report line from ending each wait at once.
  pollfd fds[3] = {{child.master, POLLIN, 0},
                   {child.output, POLLIN, 0},
                   {wantReport ? child.report : -1, POLLIN, 0}};
  if (poll(fds, 3, timeoutMs) <= 0) return false;
  if (fds[0].revents & POLLIN) Collect(child.master, child.screen);
  if (fds[1].revents & (POLLIN | POLLHUP)) {
    // At its end the pipe is closed and set to -1; otherwise its lasting hangup would make every
    // later poll return immediately.
    if (!Collect(child.output, child.stdoutBytes)) {
      close(child.output);
      child.output = -1;
    }
  }
  // A hangup counts as readable, so the caller's read meets the end of file without waiting for
  // the deadline.
  return (fds[2].revents & (POLLIN | POLLHUP)) != 0;
}

void SetEnvironment(const PtyOptions& options) {
  setenv("LC_ALL", options.locale, 1);
  setenv("TERM", "xterm", 1);  // whatever the tests were started under
  // These come last, so an entry can override LC_ALL or TERM. The split is at the first '=':
  // "A=b=c" sets A to "b=c", and "A=" sets it empty.
  for (const std::string& entry : options.environment) {
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      unsetenv(entry.c_str());
    } else {
      setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
  }
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

PtyChild StartInPty(const PtyBody& body, const PtyOptions& options) {
  PtyChild child;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&child.master, &child.slave, nullptr, nullptr, &size) != 0) std::abort();
  if (tcgetattr(child.slave, &child.modesAtStart) != 0) std::abort();
  int report[2], control[2], input[2], output[2];
  if (pipe(report) != 0 || pipe(control) != 0 || pipe(input) != 0 || pipe(output) != 0)
    std::abort();
  child.pid = fork();
  if (child.pid == 0) {
    close(child.master);
    close(report[0]);
    close(control[1]);
    // Only a session leader without a controlling terminal can take one, so setsid must come
    // before TIOCSCTTY.
    setsid();
    ioctl(child.slave, TIOCSCTTY, 0);
    dup2(options.inputIsTerminal ? child.slave : input[0], 0);
    dup2(options.outputIsTerminal ? child.slave : output[1], 1);
    dup2(child.slave, 2);
    // The child's copy of input[1] has to go, or a piped standard input would never reach end of
    // file.
    close(input[0]);
    close(input[1]);
    close(output[0]);
    close(output[1]);
    if (child.slave > 2) close(child.slave);
    SetEnvironment(options);
    body(report[1], control[0]);
    _exit(0);
  }
  close(report[1]);
  close(control[0]);
  close(input[0]);
  close(output[1]);
  child.report = report[0];
  child.control = control[1];
  // Kept even when the output is the terminal: with no writer left the pipe hangs up, and PumpOnce
  // then closes it.
  child.output = output[0];
  if (options.inputIsTerminal) {
    close(input[1]);
  } else {
    child.input = input[1];
  }
  // Lets a read with nothing waiting, or a write to a full keyboard queue, return instead of
  // blocking the test.
  SetNonBlocking(child.master);
  SetNonBlocking(child.output);
  return child;
}

PtyChild StartShellInPty(const std::string& directory, const std::string& command,
                         const PtyOptions& options) {
  // Capturing by reference is enough, because the child runs the body before StartInPty returns
  // there.
  return StartInPty(
      [&directory, &command](int, int) {
        if (chdir(directory.c_str()) != 0) return;
        setenv("LSTCHK", LSTCHK_BINARY, 1);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      },
      options);
}

void TypeKeys(PtyChild& child, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(child.master, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      // The child may itself be waiting for room on the terminal and so not reading keys; draining
      // its output lets it go on.
      PumpOnce(child, 10, false);
    }
  }
}

void SendControl(PtyChild& child, const std::string& bytes) {
  if (write(child.control, bytes.data(), bytes.size()) < 0) std::abort();
}

std::string ReadReportLine(PtyChild& child) {
  std::string line;
  const int64_t deadline = NowMs() + kPatienceMs;
  while (NowMs() < deadline) {
    if (!PumpOnce(child, 50, true)) continue;
    char c = 0;
    // One byte at a time, since anything read past the newline would be lost to the next call.
    const ssize_t n = read(child.report, &c, 1);
    if (n <= 0) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

// Collects terminal output until `done` holds (at most 20 s).
template <typename Done>
bool CollectWhileNot(PtyChild& child, Done done) {
  const int64_t deadline = NowMs() + kPatienceMs;
  while (NowMs() < deadline) {
    // Tested before pumping, so output already collected can satisfy the condition without a wait.
    if (done()) return true;
    PumpOnce(child, 50, false);
  }
  return false;
}

bool CollectUntil(PtyChild& child, const std::string& suffix) {
  return CollectWhileNot(child, [&] {
    // The size check keeps the unsigned subtraction from wrapping. With 10 bytes on the screen and
    // a suffix of 3, the comparison starts at 7.
    return child.screen.size() >= suffix.size() &&
           child.screen.compare(child.screen.size() - suffix.size(), suffix.size(), suffix) == 0;
  });
}

bool CollectUntilHolds(PtyChild& child, const std::string& text, size_t from) {
  return CollectWhileNot(child, [&] { return child.screen.find(text, from) != std::string::npos; });
}

bool CollectUntilNonCanonical(PtyChild& child) {
  return CollectWhileNot(child, [&] { return (TerminalModes(child).c_lflag & ICANON) == 0; });
}

void CollectWaiting(PtyChild& child) {
  pollfd p{child.master, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && Collect(child.master, child.screen)) {
  }
}

termios TerminalModes(const PtyChild& child) {
  termios modes{};
  tcgetattr(child.slave, &modes);
  return modes;
}

int FinishChild(PtyChild& child) {
  int status = 0;
  const int64_t deadline = NowMs() + kPatienceMs;
  for (;;) {
    const pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) break;
    // Past the deadline the kill repeats each round until waitpid reports the child.
    if (NowMs() > deadline) kill(child.pid, SIGKILL);
    PumpOnce(child, 10, false);
  }
  // Keeps the destructor from signalling a pid that is already reaped and may belong to another
  // process.
  child.pid = -1;
  CollectWaiting(child);
  // What the child wrote to a standard output pipe just before it ended.
  if (child.output >= 0) {
    char buffer[8192];
    // Ends at end of file or when nothing is waiting, so a descendant still holding the pipe
    // cannot stall it.
    for (ssize_t n; (n = read(child.output, buffer, sizeof buffer)) > 0;)
      child.stdoutBytes.append(buffer, static_cast<size_t>(n));
  }
  return status;
}

PtyChild::PtyChild(PtyChild&& other) noexcept
    : pid(other.pid), master(other.master), slave(other.slave), report(other.report),
      control(other.control), input(other.input), output(other.output),
      modesAtStart(other.modesAtStart), screen(std::move(other.screen)),
      stdoutBytes(std::move(other.stdoutBytes)) {
  // The moved-from value must own nothing, or its destructor would kill the child and close
  // descriptors now held here.
  other.pid = -1;
  for (int* fd :
       {&other.master, &other.slave, &other.report, &other.control, &other.input, &other.output})
    *fd = -1;
}

PtyChild::~PtyChild() {
  // The check matters: kill with -1 would signal every process the test may signal. SIGKILL also
  // ends a stopped child, so the wait returns.
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  for (int fd : {master, slave, report, control, input, output}) {
    if (fd >= 0) close(fd);
  }
}

}  // namespace lstchk::testing
