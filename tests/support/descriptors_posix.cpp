/*
 * Thin wrappers over the POSIX descriptor calls, which report failure through their return value.
 */
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "support/descriptors.h"

namespace lstchk::testing {

int CreateForWriting(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

bool MakePipe(int& readEnd, int& writeEnd) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  readEnd = fds[0];
  writeEnd = fds[1];
  return true;
}

bool WriteBytes(int fd, const std::string& bytes) {
  // A short write and the -1 of a failed one both differ from the size.
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void CloseDescriptor(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace lstchk::testing
