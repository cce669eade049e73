// The error numbers of the system's error codes, as the POSIX host maps
// errno: the program's own number where one fits, else 1000 + the code.
#include <windows.h>

#include "host/error_numbers.h"

namespace lstchk {

int ErrorNumberOf(int err) {
  switch (err) {
    case ERROR_SUCCESS: return kNoError;
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;  // callers that know the directory is missing give 76
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return kAccessError;
    case ERROR_TOO_MANY_OPEN_FILES: return kTooManyFiles;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_PIPE_NOT_CONNECTED:
    case ERROR_NO_DATA: return kDeviceUnavailable;
    case ERROR_INVALID_HANDLE: return kBadFileNumber;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE: return kDiskFull;
    default: return 1000 + err;
  }
}

}  // namespace lstchk
