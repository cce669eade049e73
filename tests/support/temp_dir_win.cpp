#include <windows.h>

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

}  // namespace lstchk::testing
