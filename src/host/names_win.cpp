// Names and times between the program's terms and the system's.
#include "host/names_win.h"

namespace lstchk {

std::wstring WidePath(std::string_view path) {
  if (path.empty()) return L".";
  const int size = static_cast<int>(path.size());
  // This call only measures; given an explicit size, it counts no terminating zero, so wide holds
  // exactly the path.
  const int n = MultiByteToWideChar(kNameCodePage, 0, path.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(kNameCodePage, 0, path.data(), size, wide.data(), n);
  return wide;
}

bool NarrowName(const wchar_t* name, std::string* out) {
  BOOL lossy = FALSE;
  // Without best-fit mapping, a character with no exact form sets lossy instead of becoming a
  // lookalike; length -1 makes n include the terminating zero.
  const int n = WideCharToMultiByte(kNameCodePage, WC_NO_BEST_FIT_CHARS, name, -1, nullptr, 0,
                                    nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  out->resize(static_cast<size_t>(n));
  WideCharToMultiByte(kNameCodePage, WC_NO_BEST_FIT_CHARS, name, -1, out->data(), n, nullptr,
                      &lossy);
  out->pop_back();  // the terminating zero
  return !lossy;
}

int64_t NanosOfFileTime(int64_t fileTime) {
  constexpr int64_t kFrom1601To1970 = 116'444'736'000'000'000;  // in 100 ns
  // Subtracting first keeps the product in range: 116444736010000000 leaves 10000000, times 100 is
  // one second; multiplying first would overflow 64 bits.
  return (fileTime - kFrom1601To1970) * 100;
}

}  // namespace lstchk
