// The end-to-end helpers that need the Windows host: a scratch directory
// of the host's own, named from the drive wine gives the host's root.
#ifndef LSTCHK_TESTS_RUN_E2E_WIN_SUPPORT_H
#define LSTCHK_TESTS_RUN_E2E_WIN_SUPPORT_H

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "run/e2e_support.h"

namespace lstchk::testing {

// A fresh directory under the host's /tmp, as Z:\tmp\..., removed with all
// it holds when the value goes away. Its names stay short: the program
// takes only the first 79 characters of a name, and the board's own
// directory seen from Z: (inside the wine prefix) may be longer than that.
struct HostDir {
  std::string root;

  HostDir() {
    static unsigned count = 0;
    for (int tries = 0; tries < 1000 && root.empty(); ++tries) {
      const std::string name = "Z:\\tmp\\lstchk-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(++count);
      if (CreateDirectoryA(name.c_str(), nullptr)) root = name;
    }
    if (root.empty()) throw std::runtime_error("no scratch directory on Z:\\tmp");
  }
  HostDir(const HostDir&) = delete;
  HostDir& operator=(const HostDir&) = delete;
  ~HostDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string Path(const std::string& name) const { return root + "\\" + name; }
};

// Upper case as the program shows names: the ASCII letters only.
inline std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The system's own words for an error, as the program gives them: without
// the full stop and the line end.
inline std::string SystemWords(DWORD code) {
  char words[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, words, sizeof words, nullptr);
  while (n > 0 && std::string_view("\r\n .").find(words[n - 1]) != std::string_view::npos) --n;
  return std::string(words, n);
}

}  // namespace lstchk::testing

#endif
