// The host file system on Windows: the wide file calls over names in code
// page 437, FindFirstFileExW for the names of a directory, and the volume
// serial number and file index for which file a name is. Drive letters,
// both separators, "." and "..", and matching names without regard to
// case are the system's own.
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "host/dos_name.h"
#include "host/error_numbers.h"
#include "host/names_win.h"
#include "host/os_files.h"

namespace lstchk {

namespace {

OsError Failure(DWORD code) { return OsErrorOf(static_cast<int>(code)); }
OsError LastFailure() { return Failure(GetLastError()); }

HANDLE Handle(OsHandle handle) { return reinterpret_cast<HANDLE>(handle); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int64_t Join(DWORD high, DWORD low) { return (int64_t{high} << 32) | low; }

EntryKind KindOfAttributes(DWORD attributes) {
  // A reparse point (a link, a junction) may point anywhere: its target is
  // looked at when it is looked up.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::kUnknown;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::kDirectory;
  return EntryKind::kFile;
}

// What a disk entry's attributes and size say of it.
void TakeAttributes(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, OsStat& out) {
  out.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kDirectory : EntryKind::kFile;
  out.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  out.size = Join(sizeHigh, sizeLow);
}

// No disk's volume serial number (32 bits) is one of these: the first
// holds the devices named by a path, the second the open ones.
constexpr uint64_t kNamedDevices = uint64_t{1} << 32;
constexpr uint64_t kOpenDevices = kNamedDevices + 1;

OsStat StatOfHandle(HANDLE handle) {
  OsStat out;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    // An open device or pipe says nothing of which one it is: each handle
    // is a file of its own. Two names of one device are told by their
    // names (NamedDevice).
    out.kind = EntryKind::kOther;
    out.volume = kOpenDevices;
    out.fileId = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
    return out;
  }
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    out.error = LastFailure();
    return out;
  }
  TakeAttributes(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, out);
  out.volume = info.dwVolumeSerialNumber;
  out.fileId = static_cast<uint64_t>(Join(info.nFileIndexHigh, info.nFileIndexLow));
  out.modifiedNanos = NanosOfFileTime(basic.LastWriteTime.QuadPart);
  out.changedNanos = NanosOfFileTime(basic.ChangeTime.QuadPart);
  return out;
}

// Opens what a path names to look at it only: directories and devices
// too, shared with everyone.
HANDLE OpenToLookAt(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

OsOpened Opened(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return OsOpened{kNoHandle, LastFailure()};
  return OsOpened{reinterpret_cast<OsHandle>(handle), {}};
}

// The pattern of every name in a directory.
std::wstring AllNamesIn(const std::string& path) {
  std::wstring pattern = WidePath(path);
  if (path.empty()) return L"*";
  const wchar_t last = pattern.back();
  if (last != L'\\' && last != L'/' && last != L':') pattern.push_back(L'\\');
  pattern.push_back(L'*');
  return pattern;
}

// Whether the system takes the path for a DOS device (NUL, CON, COM1 in
// any directory, "nul.txt" where it drops the extension), by its own full
// name of the path ("\\.\NUL"); if so *out is that device, the same file
// as another name of it and no other. The device is not opened: a look at
// a serial port must leave the port alone.
bool NamedDevice(const std::string& path, OsStat* out) {
  if (!OsIsDeviceName(std::string_view(path).substr(DirPartLength(path)))) return false;
  constexpr wchar_t kDevicePrefix[] = L"\\\\.\\";
  constexpr size_t kPrefixLength = sizeof kDevicePrefix / sizeof kDevicePrefix[0] - 1;
  wchar_t full[32];
  const DWORD n = GetFullPathNameW(WidePath(path).c_str(), 32, full, nullptr);
  if (n == 0 || n >= 32 || std::wcsncmp(full, kDevicePrefix, kPrefixLength) != 0) return false;
  std::string name;
  if (!NarrowName(full + kPrefixLength, &name) || name.size() > sizeof out->fileId) return false;
  for (char& c : name) c = UpperByte(c);
  *out = OsStat{};
  out->kind = EntryKind::kOther;
  out->special = OsSpecial::kDevice;
  out->volume = kNamedDevices;
  std::memcpy(&out->fileId, name.data(), name.size());
  return true;
}

bool IsDotOrDotDot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

int OsCodeOf(OsReason reason) {
  switch (reason) {
    case OsReason::kNoSuchFile: return ERROR_FILE_NOT_FOUND;
    case OsReason::kNoSuchDirectory:
    case OsReason::kNotADirectory: return ERROR_PATH_NOT_FOUND;
    case OsReason::kIsADirectory: return ERROR_ACCESS_DENIED;
    case OsReason::kAccessDenied: return ERROR_ACCESS_DENIED;
    case OsReason::kNoSpace: return ERROR_DISK_FULL;
    case OsReason::kExists: return ERROR_FILE_EXISTS;
    case OsReason::kBadHandle: return ERROR_INVALID_HANDLE;
    case OsReason::kTooLarge: return ERROR_NOT_ENOUGH_MEMORY;
    case OsReason::kInUse: return ERROR_BUSY;
    case OsReason::kEndOfData: return ERROR_HANDLE_EOF;
  }
  return 0;
}

std::string OsErrorText(int code) {
  char words[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(code), 0, words, sizeof words, nullptr);
  // The system's words end in a full stop and a line end; the program's
  // messages go on after them.
  while (n > 0 && (words[n - 1] == '\r' || words[n - 1] == '\n' || words[n - 1] == ' ' ||
                   words[n - 1] == '.'))
    --n;
  if (n == 0) return "Error " + std::to_string(code);
  return std::string(words, n);
}

namespace {

// The length of "\\SERVER\SHARE" at the start of a part, or 0 when the
// part names no share.
size_t ShareLength(std::string_view part) {
  if (part.size() < 3 || !IsSeparator(part[0]) || !IsSeparator(part[1])) return 0;
  size_t at = 2;
  for (int names = 0; names < 2; ++names) {
    if (names == 1) ++at;  // the separator after the server
    const size_t start = at;
    while (at < part.size() && !IsSeparator(part[at])) ++at;
    if (at == start || (names == 0 && at == part.size())) return 0;
  }
  return at;
}

}  // namespace

std::string OsStartOf(std::string_view dirPart, std::string_view* walked) {
  if (const size_t share = ShareLength(dirPart)) {
    *walked = dirPart.substr(share);
    // With its backslash: "\\.\C:" alone is the volume, not its root.
    std::string start(dirPart.substr(0, share));
    for (char& c : start)
      if (c == '/') c = '\\';
    return start + '\\';
  }
  *walked = dirPart;
  std::string_view rest = WithoutDrive(dirPart);
  const bool fromRoot = !rest.empty() && IsSeparator(rest.front());
  const std::string drive(dirPart.substr(0, dirPart.size() - rest.size()));
  if (drive.empty()) return fromRoot ? "\\" : "";
  // "C:." is the working directory of drive C, which a name joined to it
  // ("C:./X") keeps.
  return drive + (fromRoot ? "\\" : ".");
}

char OsSeparator() { return '\\'; }

bool OsIsDeviceName(std::string_view last) {
  // The device names hold in any case and with any extension ("nul.txt").
  std::string base(last.substr(0, last.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = UpperByte(c);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
      base == "CONOUT$")
    return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

bool OsReadsNamesAsText() { return true; }

bool OsHidesName(std::string_view) { return false; }

OsStat OsStatPath(const std::string& path) {
  if (OsStat device; NamedDevice(path, &device)) return device;
  HANDLE handle = OpenToLookAt(WidePath(path));
  if (handle == INVALID_HANDLE_VALUE) {
    OsStat out;
    out.error = LastFailure();
    return out;
  }
  OsStat out = StatOfHandle(handle);
  CloseHandle(handle);
  return out;
}

OsStat OsStatOpen(OsHandle handle) { return StatOfHandle(Handle(handle)); }

OsStat OsMeasurePath(const std::string& path) {
  // One call where an open, two questions and a close would be four: a
  // found entry of a big listing is measured by it.
  if (OsStat device; NamedDevice(path, &device)) return device;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
    OsStat out;
    out.error = LastFailure();
    return out;
  }
  // A link is measured by its target, which only an open reaches.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return OsStatPath(path);
  OsStat out;
  TakeAttributes(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, out);
  return out;
}

// The host measures a path in one call and has none for a name relative
// to a directory's handle: every measure goes by the path.
OsOpened OsOpenDirectory(const std::string&) {
  return OsOpened{kNoHandle, Failure(ERROR_NOT_SUPPORTED)};
}
void OsAdviseHugePages(void*, size_t) {}
OsStat OsMeasureIn(OsHandle, const char*) {
  OsStat out;
  out.error = Failure(ERROR_INVALID_HANDLE);
  return out;
}
void OsCloseDirectory(OsHandle) {}

OsListed OsListDirectory(const std::string& path, OsNameSink sink, void* context) {
  OsListed listed;
  listed.identity = OsStatPath(path);
  if (listed.identity.kind != EntryKind::kDirectory) {
    listed.error = listed.identity.kind == EntryKind::kMissing ? listed.identity.error
                                                               : Failure(ERROR_PATH_NOT_FOUND);
    return listed;
  }
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(AllNamesIn(path).c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) listed.error = LastFailure();
    return listed;
  }
  std::string name;
  do {
    if (IsDotOrDotDot(data.cFileName) || !NarrowName(data.cFileName, &name)) continue;
    sink(context, name.c_str(), KindOfAttributes(data.dwFileAttributes));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return listed;
}

// Windows lets every user pass through a directory to its names.
OsError OsCanSearch(const std::string&) { return OsError{}; }

namespace {

// A full name as GetFinalPathNameByHandleW gives it, without the prefix of
// the long form ("\\?\C:\X" is "C:\X", "\\?\UNC\S\H\X" is "\\S\H\X").
std::wstring WithoutLongPrefix(std::wstring name) {
  if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + name.substr(7);
  if (name.rfind(L"\\\\?\\", 0) == 0) return name.substr(4);
  return name;
}

// The full name of a path as the system reads it, in code page 437; empty
// when it has none there.
std::string FullNameOf(const std::string& path) {
  wchar_t full[MAX_PATH];
  const DWORD n = GetFullPathNameW(WidePath(path).c_str(), MAX_PATH, full, nullptr);
  std::string narrow;
  if (n == 0 || n >= MAX_PATH || !NarrowName(full, &narrow)) return "";
  return narrow;
}

std::string_view LastComponent(std::string_view path) { return path.substr(DirPartLength(path)); }

// Names the file system takes for one: equal but for case, by the
// system's own case folding of code page 437.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperByte(a[i]) != UpperByte(b[i])) return false;
  return true;
}

}  // namespace

bool OsIsTerminal(OsHandle handle) {
  DWORD mode = 0;
  return GetFileType(Handle(handle)) == FILE_TYPE_CHAR && GetConsoleMode(Handle(handle), &mode);
}

OsOpenName OsNameOfOpen(OsHandle handle) {
  OsOpenName name;
  const OsStat st = StatOfHandle(Handle(handle));
  name.volume = st.volume;
  name.fileId = st.fileId;
  std::wstring wide(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(Handle(handle), wide.data(), MAX_PATH, FILE_NAME_NORMALIZED);
  if (n >= MAX_PATH) {
    wide.assign(n, L'\0');
    n = GetFinalPathNameByHandleW(Handle(handle), wide.data(), n, FILE_NAME_NORMALIZED);
  }
  if (n == 0 || n >= wide.size()) return name;
  wide = WithoutLongPrefix(wide.substr(0, n));
  // A folder with a name code page 437 cannot hold leaves the identity to
  // decide.
  if (!NarrowName(wide.c_str(), &name.full)) name.full.clear();
  const size_t last = wide.find_last_of(L"\\/:");
  if (!NarrowName(wide.c_str() + (last == std::wstring::npos ? 0 : last + 1), &name.last))
    name.last.clear();
  return name;
}

bool OsIsOpenFile(const std::string& path, const OsOpenName& open) {
  if (open.last.empty() || !SameIgnoringCase(LastComponent(path), open.last)) return false;
  if (!open.full.empty() && SameIgnoringCase(FullNameOf(path), open.full)) return true;
  const OsStat st = OsStatPath(path);
  return st.kind == EntryKind::kFile && st.volume == open.volume && st.fileId == open.fileId;
}

OsOpened OsOpenForReading(const std::string& path) {
  // Shared with every other reader and writer: the listing and a measured
  // file are read without denying others access.
  HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return OsOpened{kNoHandle, Failure(ERROR_ACCESS_DENIED)};
  }
  return Opened(h);
}

namespace {

// Creates under the path as given, with the disposition and sharing of
// CreateFileW.
OsOpened CreateAs(const std::string& path, DWORD disposition, DWORD share) {
  HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD code = GetLastError();
  // Not found here can only mean the directory went away since it was read.
  if (h == INVALID_HANDLE_VALUE && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND))
    return OsOpened{kNoHandle, OsError{kPathNotFound, static_cast<int>(code)}};
  return Opened(h);
}

}  // namespace

OsOpened OsCreate(const std::string& path) { return CreateAs(path, OPEN_ALWAYS, 0); }

// The settings file of the setup: its exit action must be able to delete
// it while it is open (the break comes on a thread of its own, at any
// moment), and what was written so far may be read.
OsOpened OsCreateNew(const std::string& path) {
  return CreateAs(path, CREATE_NEW, FILE_SHARE_READ | FILE_SHARE_DELETE);
}

OsOpened OsOpenExisting(const std::string& path, EntryKind kind) {
  const std::wstring wide = WidePath(path);
  if (kind == EntryKind::kOther) {
    return Opened(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return OsOpened{kNoHandle, Failure(ERROR_ACCESS_DENIED)};
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
    h = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return Opened(h);
}

OsOutput OsReadyForWriting(OsHandle handle) {
  const OsStat st = StatOfHandle(Handle(handle));
  if (st.kind == EntryKind::kDirectory || st.kind == EntryKind::kMissing) {
    CloseHandle(Handle(handle));
    return OsOutput{kNoHandle, false,
                    st.kind == EntryKind::kMissing ? st.error : Failure(ERROR_ACCESS_DENIED)};
  }
  // Writes to a device or a pipe wait for it as they do on every handle.
  return OsOutput{handle, st.kind == EntryKind::kFile, {}};
}

OsError OsTruncate(OsHandle handle, int64_t length) {
  // The end moves; the position where the writes go does not.
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  return SetFileInformationByHandle(Handle(handle), FileEndOfFileInfo, &end, sizeof end)
             ? OsError{}
             : LastFailure();
}

OsError OsClose(OsHandle handle) { return CloseHandle(Handle(handle)) ? OsError{} : LastFailure(); }

OsError OsDelete(const std::string& path) {
  return DeleteFileW(WidePath(path).c_str()) ? OsError{} : LastFailure();
}

OsError OsReplace(const std::string& from, const std::string& to) {
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? OsError{}
             : LastFailure();
}

OsMoved OsReadAt(OsHandle handle, char* bytes, size_t size, int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD n = 0;
  if (ReadFile(Handle(handle), bytes, chunk, &n, &at)) return OsMoved{n, {}};
  const DWORD code = GetLastError();
  if (code == ERROR_HANDLE_EOF) return OsMoved{};
  return OsMoved{0, Failure(code)};
}

OsMoved OsWrite(OsHandle handle, const OsPiece* pieces, int count) {
  int64_t stored = 0;
  for (int i = 0; i < count && i < 2; ++i) {
    const DWORD size = pieces[i].size > 0x40000000 ? 0x40000000
                                                   : static_cast<DWORD>(pieces[i].size);
    DWORD n = 0;
    if (!WriteFile(Handle(handle), pieces[i].bytes, size, &n, nullptr)) {
      if (stored > 0) return OsMoved{stored, {}};
      return OsMoved{0, LastFailure()};
    }
    stored += n;
    if (n < pieces[i].size) break;
  }
  return OsMoved{stored, {}};
}

// The console's control handler runs on a thread of its own, at any
// moment of a write: while one is made the count is unknown.
OsMoved OsWriteCounted(OsHandle handle, const OsPiece* pieces, int count,
                       std::atomic<size_t>* landed) {
  const size_t before = landed->exchange(kLandedUnknown);
  const OsMoved moved = OsWrite(handle, pieces, count);
  landed->store(before + static_cast<size_t>(moved.bytes));
  return moved;
}

void OsWriteOnExit(OsHandle handle, const char* bytes, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD n = 0;
    if (!WriteFile(Handle(handle), bytes, chunk, &n, nullptr) || n == 0) return;
    bytes += n;
    size -= n;
  }
}

int64_t OsPositionOnExit(OsHandle handle) {
  LARGE_INTEGER zero{}, at{};
  if (!SetFilePointerEx(Handle(handle), zero, &at, FILE_CURRENT)) return -1;
  return at.QuadPart;
}

}  // namespace lstchk
