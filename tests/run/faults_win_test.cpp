// Faults in their Windows forms, end to end with lstchk.exe.
#include <windows.h>

#include <string>

#include "run/faults_support.h"

namespace lstchk::testing {

namespace {

// The system's words for the code, as the program quotes them: without the
// full stop and the line end.
std::string SystemWords(DWORD code) {
  char words[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, words, sizeof words, nullptr);
  while (n > 0 && std::string(" .\r\n").find(words[n - 1]) != std::string::npos) --n;
  return std::string(words, n);
}

}  // namespace

std::string AccessDeniedWords() { return SystemWords(ERROR_ACCESS_DENIED); }
std::string NoSuchDirectoryWords() { return SystemWords(ERROR_PATH_NOT_FOUND); }

}  // namespace lstchk::testing
