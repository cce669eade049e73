// Writing every byte to a POSIX descriptor, for the writes that must not
// stop half-way (the terminal, the standard streams, the outputs on the
// way out, lstchk-replace's copy of the listing).
#ifndef LSTCHK_HOST_WRITE_ALL_POSIX_H
#define LSTCHK_HOST_WRITE_ALL_POSIX_H

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace lstchk {

// Writes the bytes, again after a signal interrupts the write. Where the
// descriptor would block, awaitRoom (nullptr: none) decides: true to try
// again, false to fail. Gives 0, or the errno of the failure (ENOSPC for a
// write that stores nothing); *written holds the bytes written either way.
// Async-signal-safe as long as awaitRoom is.
inline int WriteAll(int fd, const char* bytes, size_t size, bool (*awaitRoom)(int fd),
                    size_t* written) {
  *written = 0;
  while (*written < size) {
    const ssize_t n = write(fd, bytes + *written, size - *written);
    if (n > 0) {
      *written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && awaitRoom != nullptr && awaitRoom(fd))
      continue;
    return n < 0 ? errno : ENOSPC;
  }
  return 0;
}

// The wait of a write that would block on a pipe or a non-blocking
// stream: until the descriptor takes bytes again, however long its reader
// takes; a signal that ends the program ends the wait with it. False when
// it cannot wait. Async-signal-safe.
inline bool AwaitRoomToWrite(int fd) {
  pollfd room{fd, POLLOUT, 0};
  int n;
  while ((n = poll(&room, 1, -1)) < 0 && errno == EINTR) {
  }
  return n > 0;
}

}  // namespace lstchk

#endif
