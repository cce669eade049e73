#include "screen/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace lstchk {

void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open takes the lowest free descriptor, which is this one.
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

void WriteErrorLine(const Text& line) {
  const Text bytes = "lstchk: " + line + "\n";
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // nobody can be told
    }
  }
}

void ReportOnErrorStream(const Screen& screen, const Text& line) {
  if (!IsAttachedTerminal(screen.terminal, STDERR_FILENO)) WriteErrorLine(line);
}

}  // namespace lstchk
