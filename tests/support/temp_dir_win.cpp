#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace lstchk::testing {

TempDir::TempDir() {
  // The system's temporary directory, as the program would see it; the
  // name is made unique by the process and a count, and created only when
  // it is new.
  static unsigned count = 0;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int tries = 0; tries < 1000; ++tries) {
    const std::filesystem::path dir =
        base /
        ("lstchk-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count));
    if (CreateDirectoryW(dir.c_str(), nullptr)) {
      root = dir.string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

void MakeOld(const std::string& path) { DateFromNow(path, -3600); }

void DateFromNow(const std::string& path, long long seconds) {
  // A directory is opened only with backup semantics.
  HANDLE handle = CreateFileW(std::filesystem::path(path).c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER at{{now.dwLowDateTime, now.dwHighDateTime}};
  at.QuadPart += static_cast<ULONGLONG>(seconds * 10'000'000);  // in 100 ns, wrapping back
  const FILETIME then{at.LowPart, at.HighPart};
  const BOOL set = SetFileTime(handle, nullptr, &then, &then);
  CloseHandle(handle);
  ASSERT_TRUE(set) << path;
}

// No process can be forked here: the change is made in this one, through
// the system's calls directly, which the program's caches never see.
void InAnotherProcess(const std::function<void()>& change) { change(); }

}  // namespace lstchk::testing
