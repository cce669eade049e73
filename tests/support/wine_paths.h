// Paths between wine and its host: wine's kernel32 converts a Windows path
// to the host's and back. On Windows itself those exports do not exist.
// Windows builds only.
#ifndef LSTCHK_TESTS_SUPPORT_WINE_PATHS_H
#define LSTCHK_TESTS_SUPPORT_WINE_PATHS_H

#include <string>

namespace lstchk::testing {

// The host's path of a Windows path; "" when not under wine.
std::string HostPathOf(const std::wstring& path);

// The Windows path of a host path; "" when not under wine.
std::wstring WindowsPathOf(const std::string& hostPath);

}  // namespace lstchk::testing

#endif
