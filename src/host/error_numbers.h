// The error numbers by which every file operation reports failure, and the
// one for a host errno.
#ifndef LSTCHK_HOST_ERROR_NUMBERS_H
#define LSTCHK_HOST_ERROR_NUMBERS_H

namespace lstchk {

// The error numbers the callers rely on; a host failure that matches none
// of them records 1000 + errno.
enum ErrorNumber : int {
  kNoError = 0,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kAccessError = 75,
  kPathNotFound = 76,
};

// The error number for a host's error code (errno on POSIX, the system's
// error code on Windows), by the host file's table. Defined in
// error_numbers_<host>.cpp.
int ErrorNumberOf(int err);

}  // namespace lstchk

#endif
