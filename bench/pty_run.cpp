// pty_run: runs a program in a fresh pseudo-terminal and counts its output.
//
//   pty_run [--cols C] [--rows R] [--timeout S] DIR PROGRAM [ARGS...]
//
// The program starts in DIR with the pseudo-terminal (C x R, default 80 x 25)
// as its controlling terminal, standard input, output and error. Everything
// it sends is read at once and counted, never interpreted; nothing is typed.
// When it exits, one line is printed:
//
//   bytes=N wall_s=T maxrss_kb=K status=X
//
// A program still running after the timeout (default 600 s) is killed and
// reported with status=timeout.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: pty_run [--cols C] [--rows R] [--timeout S] DIR PROGRAM [ARGS...]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  double timeout = 600;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    std::string a = argv[i];
    long v = std::strtol(argv[i + 1], nullptr, 10);
    if (a == "--cols") size.ws_col = static_cast<unsigned short>(v);
    else if (a == "--rows") size.ws_row = static_cast<unsigned short>(v);
    else if (a == "--timeout") timeout = static_cast<double>(v);
    else Usage();
  }
  if (argc - i < 2) Usage();
  const char* dir = argv[i];
  char** program = argv + i + 1;

  double start = Now();
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("pty_run: forkpty");
    return 1;
  }
  if (child == 0) {
    if (chdir(dir) != 0) {
      std::perror("pty_run: chdir");
      _exit(127);
    }
    execvp(program[0], program);
    std::perror("pty_run: exec");
    _exit(127);
  }

  static char buf[1 << 16];
  long long bytes = 0;
  bool timedOut = false;
  for (;;) {
    double left = timeout - (Now() - start);
    if (left <= 0) {
      timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    pollfd p{master, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left * 1000) + 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      bytes += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EIO: every copy of the terminal's other side is closed
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  double wall = Now() - start;
  std::string how = timedOut            ? "timeout"
                    : WIFEXITED(status) ? std::to_string(WEXITSTATUS(status))
                                        : "signal" + std::to_string(WTERMSIG(status));
  std::printf("bytes=%lld wall_s=%.4f maxrss_kb=%ld status=%s\n", bytes, wall, usage.ru_maxrss,
              how.c_str());
  return timedOut ? 1 : 0;
}
