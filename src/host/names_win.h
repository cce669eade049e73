// What the Windows host files share: names as code page 437 bytes turned
// into the wide strings of the system's file calls and back, and the
// system's file times in the nanoseconds of the program's clocks.
#ifndef LSTCHK_HOST_NAMES_WIN_H
#define LSTCHK_HOST_NAMES_WIN_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace lstchk {

// The code page of the listing's and the settings' bytes.
constexpr UINT kNameCodePage = 437;

// The wide form of a path in code page 437 ("" is the working directory).
std::wstring WidePath(std::string_view path);
// The code page 437 form of a name read from the system; false when some
// character of it has none (such a name cannot be named by a listing line).
bool NarrowName(const wchar_t* name, std::string* out);

// A file time (100 ns since 1601) in nanoseconds since 1970, the terms of
// the POSIX host's times.
int64_t NanosOfFileTime(int64_t fileTime);

}  // namespace lstchk

#endif
