#include "support/delete_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/dos_name.h"
#include "host/error_numbers.h"
#include "host/host_lookup.h"

namespace lstchk::testing {

namespace {

// The host path of a DOS directory part, each component spelled as the
// disk spells it (every drive is the one tree on POSIX).
std::string HostDirectory(HostFs& fs, std::string_view dirPart) {
  std::string path = HostDiskSpelling(fs, dirPart, false);
  if (OsSeparator() == '/') {
    path.assign(WithoutDrive(path));
    std::replace(path.begin(), path.end(), '\\', '/');
  }
  if (path.empty()) return ".";
  if (!IsSeparator(path.back())) path.push_back(OsSeparator());
  return path;
}

// The names of a listing that may be regular files: links are told by a
// stat at their turn.
void TakeName(void* context, const char* name, EntryKind kind) {
  if (kind == EntryKind::kFile || kind == EntryKind::kUnknown)
    static_cast<std::vector<std::string>*>(context)->emplace_back(name);
}

// The names a last component may match in its directory, as the disk
// spells them, in listing order.
std::vector<std::string> Candidates(HostFs& fs, std::string_view name, const std::string& dir) {
  const std::string_view last = name.substr(DirPartLength(name));
  std::vector<std::string> found;
  if (last.empty() || last.find('\0') != std::string_view::npos) return found;
  if (!HasWildcards(last)) {
    const std::string spelled = HostDiskSpelling(fs, name, false);
    found.push_back(spelled.substr(DirPartLength(spelled)));
    return found;
  }
  std::vector<std::string> listed;
  if (OsListDirectory(dir, TakeName, &listed).error.number != kNoError) return found;
  for (const std::string& entry : listed)
    if (WildcardMatch(last, entry)) found.push_back(entry);
  return found;
}

}  // namespace

OsError DeleteFiles(HostFs& fs, std::string_view name) {
  const std::string dirPart(name.substr(0, DirPartLength(name)));
  const std::string dir = HostDirectory(fs, dirPart);
  if (OsStatPath(dir).kind != EntryKind::kDirectory)
    return OsFailure(OsReason::kNoSuchDirectory, kPathNotFound);
  int deleted = 0;
  for (const std::string& file : Candidates(fs, name, dir)) {
    const OsStat st = OsStatPath(dir + file);
    OsError error = st.error;
    if (st.kind != EntryKind::kMissing && st.kind != EntryKind::kFile) continue;
    if (st.kind == EntryKind::kFile) {
      error = st.readOnly ? OsFailure(OsReason::kAccessDenied, kAccessError)
                          : HostDeleteIfSame(fs, dirPart + file, st.volume, st.fileId);
    }
    if (Vanished(error)) continue;
    if (error.number != kNoError) return error;
    ++deleted;
  }
  return deleted == 0 ? OsFailure(OsReason::kNoSuchFile, kFileNotFound) : OsError{};
}

}  // namespace lstchk::testing
