// The system's case folding of file names, brought to code page 437 bytes.
// The file system compares names with the system's own upper-case table,
// which is what CompareStringOrdinal's ignore-case form uses; two bytes
// whose characters it takes as equal name one file, and the byte that
// stands for their upper case represents them both.
#include <windows.h>

#include <array>

#include "host/dos_name.h"
#include "host/names_win.h"

namespace lstchk {

namespace {

using FoldTable = std::array<unsigned char, 128>;  // for the bytes 0x80 to 0xFF

wchar_t WideOf(unsigned char byte) {
  const char narrow = static_cast<char>(byte);
  wchar_t wide = 0;
  if (MultiByteToWideChar(kNameCodePage, 0, &narrow, 1, &wide, 1) != 1) return 0;
  return wide;
}

bool SameIgnoringCase(wchar_t a, wchar_t b) {
  return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

bool IsOwnUpperCase(wchar_t c) {
  wchar_t upper = 0;
  return LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &c, 1, &upper, 1, nullptr, nullptr,
                       0) == 1 &&
         upper == c;
}

// Each byte's class is the high bytes whose characters the system takes as
// equal to its own; the class is represented by its first member that is
// its own upper case, or by its first member when none is.
FoldTable MakeFoldTable() {
  std::array<wchar_t, 128> wide{};
  for (int i = 0; i < 128; ++i) wide[i] = WideOf(static_cast<unsigned char>(0x80 + i));
  FoldTable table{};
  for (int i = 0; i < 128; ++i) {
    int first = i, upper = -1;
    for (int j = 0; j < 128; ++j) {
      if (wide[i] == 0 || wide[j] == 0 || !SameIgnoringCase(wide[i], wide[j])) continue;
      if (j < first) first = j;
      if (upper < 0 && IsOwnUpperCase(wide[j])) upper = j;
    }
    table[i] = static_cast<unsigned char>(0x80 + (upper >= 0 ? upper : first));
  }
  return table;
}

}  // namespace

char HostUpperHigh(char c) {
  static const FoldTable table = MakeFoldTable();
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x80 ? c : static_cast<char>(table[byte - 0x80]);
}

}  // namespace lstchk
