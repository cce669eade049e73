/*
 * Maps an errno to the error number callers report, several causes sharing one number, so the
 * original errno cannot always be recovered.
 */
#include <cerrno>

#include "host/error_numbers.h"

namespace lstchk {

int ErrorNumberOf(int err) {
  switch (err) {
    case 0: return kNoError;
    case ENOENT: return kFileNotFound;  // callers that know the directory is missing give 76
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return kAccessError;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case ENXIO:
    case ENODEV: return kDeviceUnavailable;
    case EBADF: return kBadFileNumber;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    // EINVAL, 22 on Linux, becomes 1022, clear of the listed numbers.
    default: return 1000 + err;
  }
}

}  // namespace lstchk
