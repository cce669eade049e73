// The half-written settings file on Windows: deleted by the exit actions
// when it is still the file of that volume and index, also while the
// dialog's handle on it is open.
#include <windows.h>

#include <cwchar>
#include <string>

#include "host/exit_actions.h"
#include "host/names_win.h"
#include "host/partial_file.h"

namespace lstchk {

namespace {

// What the exit action needs, prepared beforehand: a crash can reach no
// other state, and the heap may not be fit to build a path then.
wchar_t partialPath[MAX_PATH] = {};
FileIdentity partialIdentity;

bool IsThePartialFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  const uint64_t index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return info.dwVolumeSerialNumber == partialIdentity.device && index == partialIdentity.inode;
}

// Another file put under the name since is not the program's to delete.
// The dialog still holds the file open for writing (shared for deletion,
// OsCreateNew): it is opened here for deletion only, checked to be the
// same file and marked, and goes when the last handle closes, as the
// program ends.
void DeletePartial() {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = CreateFileW(partialPath, DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  if (IsThePartialFile(handle)) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  }
  CloseHandle(handle);
}

}  // namespace

void DeleteOnExit(const std::string& hostPath, const FileIdentity& identity) {
  ForgetPartialFile();
  if (!identity.known || !identity.regular || hostPath.empty() ||
      hostPath.find('\0') != std::string::npos)
    return;
  const std::wstring wide = WidePath(hostPath);
  if (wide.size() >= MAX_PATH) return;
  std::wmemcpy(partialPath, wide.c_str(), wide.size() + 1);
  partialIdentity = identity;
  SetExitAction(kExitSettingsFile, DeletePartial);
}

void ForgetPartialFile() { SetExitAction(kExitSettingsFile, nullptr); }

}  // namespace lstchk
