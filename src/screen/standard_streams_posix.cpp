#include "screen/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/write_all_posix.h"

namespace lstchk {

void OpenClosedStandardStreams() {
  // Going upwards matters: the descriptors below fd are already taken when open looks for the
  // lowest free one.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open takes the lowest free descriptor, which is this one.
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

const char* StreamLineEnd() { return "\n"; }

// Bytes 128 to 159 are controls to a terminal that is not UTF-8 (CSI is
// 155); in UTF-8 only a printable character's sequence is safe.
HighBytes TerminalHighBytes(bool utf8) { return utf8 ? HighBytes::kUtf8 : HighBytes::kEscaped; }

bool StreamIsTerminal(int fd) { return isatty(fd) == 1; }

// A write that stores nothing is a full device (ENOSPC). A stream left
// non-blocking by whoever shares it, and full for the moment, is waited
// for as the outputs are: a line dropped there would be a warning lost.
int WriteToStream(int fd, const char* data, size_t size) {
  size_t written = 0;
  return WriteAll(fd, data, size, AwaitRoomToWrite, &written);
}

bool SameStreamFile(int fd, int other) {
  struct stat a {};
  struct stat b {};
  return fstat(fd, &a) == 0 && fstat(other, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

namespace {

bool ByteWaiting(int fd) {
  pollfd p{fd, POLLIN, 0};
  // A hang-up or error counts as waiting, so that the read goes ahead and reports the end.
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
}

}  // namespace

int ReadStreamByte(int fd, bool wait) {
  if (!wait && !ByteWaiting(fd)) return kNoByteWaiting;
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = read(fd, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    // A non-blocking descriptor has nothing yet: a waiting caller sleeps in poll and then reads
    // again.
    if (n < 0 && errno == EAGAIN) {
      if (!wait) return kNoByteWaiting;
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, -1);
      continue;
    }
    return kStreamEnded;
  }
}

}  // namespace lstchk
