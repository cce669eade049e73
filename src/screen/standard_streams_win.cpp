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

const char* StreamLineEnd() { return "\r\n"; }

// The console shows each byte 128 to 255 as a character of its code page.
HighBytes TerminalHighBytes(bool) { return HighBytes::kKept; }

bool StreamIsTerminal(int fd) {
  const HANDLE handle = StreamHandle(fd);
  DWORD mode = 0;
  return handle != nullptr && GetConsoleMode(handle, &mode);
}

int WriteToStream(int fd, const char* data, size_t size) {
  const HANDLE handle = StreamHandle(fd);
  if (handle == nullptr) return ERROR_INVALID_HANDLE;
  while (size > 0) {
    const DWORD part = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, data, part, &written, nullptr)) return static_cast<int>(GetLastError());
    if (written == 0) return ERROR_DISK_FULL;
    data += written;
    size -= written;
  }
  return 0;
}

// Both consoles count as one (the console is one terminal); files by their
// volume and index. Pipes and other devices cannot be told apart.
bool SameStreamFile(int fd, int other) {
  const HANDLE a = StreamHandle(fd);
  const HANDLE b = StreamHandle(other);
  if (a == nullptr || b == nullptr) return false;
  if (a == b) return true;
  DWORD mode = 0;
  if (GetConsoleMode(a, &mode) && GetConsoleMode(b, &mode)) return true;
  BY_HANDLE_FILE_INFORMATION infoA{};
  BY_HANDLE_FILE_INFORMATION infoB{};
  if (!GetFileInformationByHandle(a, &infoA) || !GetFileInformationByHandle(b, &infoB))
    return false;
  return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
         infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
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
