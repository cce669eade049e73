/*
 * Looks up wine's path converters by name at run time, since linking to them would fail on
 * Windows; a missing export becomes an empty result.
 */
#include "support/wine_paths.h"

#include <windows.h>

namespace lstchk::testing {
namespace {

template <typename Function>
Function WineExport(const char* name) {
  // Takes no reference on the module, so there is nothing to release.
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  FARPROC found = kernel == nullptr ? nullptr : GetProcAddress(kernel, name);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

}  // namespace

std::string HostPathOf(const std::wstring& path) {
  using UnixNameOf = char*(CDECL*)(LPCWSTR);
  auto unixName = WineExport<UnixNameOf>("wine_get_unix_file_name");
  char* name = unixName == nullptr ? nullptr : unixName(path.c_str());
  // Also covers a path that wine fails to convert.
  if (name == nullptr) return "";
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

std::wstring WindowsPathOf(const std::string& hostPath) {
  using DosNameOf = WCHAR*(CDECL*)(LPCSTR);
  auto dosName = WineExport<DosNameOf>("wine_get_dos_file_name");
  WCHAR* name = dosName == nullptr ? nullptr : dosName(hostPath.c_str());
  if (name == nullptr) return L"";
  std::wstring result(name);
  // The caller owns wine's buffer, from the process heap; result already holds a copy.
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

}  // namespace lstchk::testing
