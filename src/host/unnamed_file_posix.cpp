// Unnamed files by O_TMPFILE (Linux); a name is linked to one through its
// /proc entry, which needs no privilege, else by AT_EMPTY_PATH.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/unnamed_file.h"

namespace lstchk {

OsOpened OsCreateUnnamed(const std::string& directory) {
#ifdef O_TMPFILE
  const int fd =
      open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return OsOpened{kNoHandle, OsErrorOf(errno)};
  return OsOpened{fd, {}};
#else
  (void)directory;
  return OsOpened{kNoHandle, OsErrorOf(EOPNOTSUPP)};
#endif
}

OsError OsLinkOpen(OsHandle handle, const std::string& path) {
  const int fd = static_cast<int>(handle);
  const std::string entry = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return OsError{};
  const int err = errno;
  if (err == EEXIST) return OsErrorOf(err);
#ifdef AT_EMPTY_PATH
  if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return OsError{};
#endif
  return OsErrorOf(err);
}

}  // namespace lstchk
