#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/descriptors.h"

namespace lstchk::testing {

// Binary descriptors, so that the C runtime never turns LF into CR LF on
// the bytes the test writes itself.

int CreateForWriting(const std::string& path) {
  const std::wstring wide = std::filesystem::path(path).wstring();
  return _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}

bool MakePipe(int& readEnd, int& writeEnd) {
  int fds[2];
  if (_pipe(fds, 65536, _O_BINARY) != 0) return false;
  readEnd = fds[0];
  writeEnd = fds[1];
  return true;
}

bool WriteBytes(int fd, const std::string& bytes) {
  return _write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) ==
         static_cast<int>(bytes.size());
}

void CloseDescriptor(int fd) {
  if (fd >= 0) _close(fd);
}

}  // namespace lstchk::testing
