#include "screen/standard_streams.h"

#include <io.h>
#include <windows.h>

namespace lstchk {

namespace {

// The handle of a C runtime descriptor (0 to 2 are the standard streams);
// nullptr when there is none.
HANDLE StreamHandle(int fd) {
  if (fd < 0) return nullptr;
  const intptr_t handle = _get_osfhandle(fd);
  return handle == -1 || handle == -2 ? nullptr : reinterpret_cast<HANDLE>(handle);
}

// Whether a read of the handle would give a byte or the end at once.
bool ByteWaiting(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      DWORD waiting = 0;
      // A pipe whose writer is gone fails here: the read finds its end.
      return !PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0;
    }
    case FILE_TYPE_CHAR: {
      DWORD mode = 0;
      if (!GetConsoleMode(handle, &mode)) return true;  // NUL and other devices
      return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    }
    default: return true;
  }
}

}  // namespace

// A Windows program that was started without a standard handle has none;
// the files it opens never take that handle's place.
void OpenClosedStandardStreams() {}

void WriteToStream(int fd, const char* data, size_t size) {
  const HANDLE handle = StreamHandle(fd);
  if (handle == nullptr) return;
  while (size > 0) {
    const DWORD part = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, data, part, &written, nullptr) || written == 0) return;
    data += written;
    size -= written;
  }
}

int ReadStreamByte(int fd, bool wait) {
  const HANDLE handle = StreamHandle(fd);
  if (handle == nullptr) return kStreamEnded;
  if (!wait && !ByteWaiting(handle)) return kNoByteWaiting;
  unsigned char byte = 0;
  DWORD read = 0;
  if (!ReadFile(handle, &byte, 1, &read, nullptr) || read != 1) return kStreamEnded;
  return byte;
}

}  // namespace lstchk
