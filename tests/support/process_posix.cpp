/*
 * Starts a program with fork and execv, carries its standard streams over pipes and records how it
 * ended. StartLstchk prepares the argument vector and the pipes before the fork, and the child
 * goes straight to ExecInChild. FinishLstchk empties the output pipes until they close and only
 * then waits, because a child stuck writing to a full pipe would never exit. Both stages call the
 * same Ticker, whose deadline counts from FinishLstchk, not from the start.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace lstchk::testing {

namespace {

void MakePipe(int fds[2]) {
  // Close-on-exec keeps the test's ends out of the program: holding the write end of its own input
  // pipe, it would never read an end of file. The copies dup2 makes do not carry the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The child's end of each standard stream: the descriptor supplied, or a
// new pipe whose other end goes to the test.
struct Streams {
  int child[3] = {-1, -1, -1};
  int test[3] = {-1, -1, -1};
  bool piped[3] = {false, false, false};
};

void CloseAll(Streams& s) {
  for (int i = 0; i < 3; ++i) {
    if (s.piped[i]) CloseFd(s.child[i]);
    CloseFd(s.test[i]);
  }
}

Streams MakeStreams(const RunOptions& options) {
  Streams s;
  const int given[3] = {options.stdinFd, options.stdoutFd, options.stderrFd};
  for (int i = 0; i < 3; ++i) {
    if (given[i] >= 0 || given[i] == kClosedStream) {
      s.child[i] = given[i];
      continue;
    }
    int fds[2];
    MakePipe(fds);
    s.child[i] = i == 0 ? fds[0] : fds[1];
    s.test[i] = i == 0 ? fds[1] : fds[0];
    s.piped[i] = true;
  }
  // Written before the fork, then closed so that end of file follows the last byte. Pump later
  // finds no input descriptor, so nothing is sent twice.
  if (options.inputWaiting && s.test[0] >= 0) {
    const std::string& input = options.input;
    fcntl(s.test[0], F_SETFL, O_NONBLOCK);  // more than the pipe holds fails, never blocks
    if (write(s.test[0], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      CloseAll(s);
      throw std::runtime_error("the input does not fit into the pipe");
    }
    CloseFd(s.test[0]);
  }
  return s;
}

// The signal resets are needed because an ignored signal stays ignored across execv.
[[noreturn]] void ExecInChild(const RunOptions& options, const Streams& s, char** argv) {
  setsid();
  // As from a shell: SIGPIPE and SIGXFSZ as the system has them, not as the
  // test has them.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  // Every copy is made before a descriptor is closed, since one may serve two streams: with 7
  // given for both output and error, closing it after the first copy would leave nothing for the
  // second.
  for (int i = 0; i < 3; ++i)
    if (s.child[i] != kClosedStream) dup2(s.child[i], i);
  for (int fd : s.child)
    if (fd > 2) close(fd);
  for (int i = 0; i < 3; ++i)
    if (s.child[i] == kClosedStream) close(i);
  if (chdir(options.directory.c_str()) != 0) _exit(127);
  for (const std::string& word : options.environment) putenv(const_cast<char*>(word.c_str()));
  execv(argv[0], argv);
  _exit(127);
}

// Whether the run needs looking after while it goes, not just waiting.
bool Ticking(const RunOptions& options) {
  return options.whileRunning || options.hangGuard.count() > 0;
}

struct Ticker {
  const RunOptions& options;
  pid_t pid;
  std::chrono::steady_clock::time_point deadline =
      std::chrono::steady_clock::now() + options.hangGuard;

  void operator()() const {
    // Later ticks may repeat the kill: the pid cannot pass to another process before wait4
    // collects the child.
    if (options.hangGuard.count() > 0 && std::chrono::steady_clock::now() > deadline)
      kill(pid, SIGKILL);
    if (options.whileRunning) options.whileRunning(pid);
  }
};

// Moves the input into the child and its output into the result until
// both output pipes close.
void Pump(Child& child, const RunOptions& options, const Ticker& tick, ProcessResult& result) {
  const std::string& input = options.input;
  size_t written = 0;
  if (input.empty()) CloseFd(child.in);
  const int timeout = Ticking(options) ? 1 : -1;
  while (child.out >= 0 || child.err >= 0) {
    // poll skips negative descriptors, so closed or supplied streams need no special case.
    pollfd fds[3] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}, {child.in, POLLOUT, 0}};
    if (poll(fds, 3, timeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
      } else {
        // A hangup can come with data still unread, so only a read that returns nothing more
        // closes the pipe.
        CloseFd(i == 0 ? child.out : child.err);
      }
    }
    if (child.in >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(child.in, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // A program that stops reading early makes write fail with EPIPE, as SIGPIPE is ignored; the
      // rest of the input is dropped without an error.
      if (n < 0 || written == input.size()) CloseFd(child.in);
    }
    if (timeout > 0) tick();
  }
  CloseFd(child.in);
}

void Reap(Child& child, const RunOptions& options, const Ticker& tick, ProcessResult& result) {
  int status = 0;
  struct rusage usage {};
  const int flags = Ticking(options) ? WNOHANG : 0;
  for (;;) {
    pid_t done = wait4(child.pid, &status, flags, &usage);
    if (done == child.pid) break;
    if (done < 0 && errno != EINTR) break;
    // Without ticks wait4 blocks, so only an interrupted call gets here.
    if (flags == 0) continue;
    tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  child.pid = -1;
  // An exit with code 3 gives exitStatus 3 and signal 0; a SIGKILL leaves exitStatus at -1 and
  // sets signal to 9.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.maxRssKb = usage.ru_maxrss;
}

}  // namespace

Child StartLstchk(const RunOptions& options) {
  std::vector<std::string> argvStore{options.program.empty() ? LSTCHK_BINARY : options.program};
  argvStore.insert(argvStore.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  // Pointers are taken only once argvStore is complete, as its growth would move the strings.
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  Streams s = MakeStreams(options);
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid == 0) ExecInChild(options, s, argv.data());
  // While the test held a write end too, its reads would never reach end of file.
  for (int i = 0; i < 3; ++i)
    if (s.piped[i]) CloseFd(s.child[i]);  // the pipe ends only the child uses
  if (pid < 0) {
    CloseAll(s);
    throw std::runtime_error("fork failed");
  }
  return Child{pid, s.test[0], s.test[1], s.test[2]};
}

ProcessResult FinishLstchk(Child& child, const RunOptions& options) {
  ProcessResult result;
  const Ticker tick{options, child.pid};
  Pump(child, options, tick, result);
  Reap(child, options, tick, result);
  return result;
}

ProcessResult RunLstchk(const RunOptions& options) {
  Child child = StartLstchk(options);
  return FinishLstchk(child, options);
}

}  // namespace lstchk::testing
