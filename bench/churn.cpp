// churn: another program busy in download directories.
//
//   churn DIR [MS [DIR ...]]
//
// Every MS milliseconds (default 10) it creates the file "churn.tmp" in each
// DIR or deletes it again, so that the directories' times change at every
// step, until SIGTERM or SIGINT. It then prints the number of steps made.

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t stopped = 0;

void Stop(int) { stopped = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: churn DIR [MS [DIR ...]]\n");
    return 2;
  }
  std::vector<std::string> files{std::string(argv[1]) + "/churn.tmp"};
  for (int i = 3; i < argc; ++i) files.push_back(std::string(argv[i]) + "/churn.tmp");
  const long ms = argc >= 3 ? std::strtol(argv[2], nullptr, 10) : 10;
  signal(SIGTERM, Stop);
  signal(SIGINT, Stop);
  long changes = 0;
  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  while (!stopped) {
    for (const std::string& file : files) {
      if (changes % 2 == 0) {
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) close(fd);
      } else {
        unlink(file.c_str());
      }
    }
    ++changes;
    next.tv_nsec += ms * 1000000;
    while (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
  for (const std::string& file : files) unlink(file.c_str());
  std::printf("changes=%ld\n", changes);
  return 0;
}
