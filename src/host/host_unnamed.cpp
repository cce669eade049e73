// An unnamed file made beside the name it is to take, and put in place.
#include <string>

#include "host/dir_cache.h"
#include "host/error_numbers.h"
#include "host/host_lookup.h"
#include "host/unnamed_file.h"

namespace lstchk {

namespace {

constexpr int kTemporaryTries = 10;

// The host path a DOS name writes a regular file at (the file that bears
// it, else the name as given), and its directory; a failure when its
// directory does not resolve or something else bears the name.
OsError Target(HostFs& fs, std::string_view name, CachedDir** dir, std::string* path) {
  DirCache& cache = *fs.cache;
  const int64_t now = fs.os->monotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr || at.last.empty() || HasNul(at.last))
    return OsFailure(OsReason::kNoSuchDirectory, kPathNotFound);
  ReadAgain(cache, *at.dir, now);
  const EntryKind kind = Match(cache, at, Wanted::kNotDirectory, path);
  if (kind == EntryKind::kDirectory) return OsFailure(OsReason::kIsADirectory, kAccessError);
  if (kind != EntryKind::kFile && kind != EntryKind::kMissing)
    return OsFailure(OsReason::kAccessDenied, kAccessError);
  *dir = at.dir;
  return OsError{};
}

bool Exists(const OsError& error) { return error.code == OsCodeOf(OsReason::kExists); }

// A link made here is deleted only while it is still the open file.
void RemoveIfOpen(const OsCalls& os, const std::string& path, OsHandle handle) {
  const OsStat linked = os.statPath(path);
  const OsStat open = os.statOpen(handle);
  if (linked.kind == EntryKind::kFile && linked.volume == open.volume &&
      linked.fileId == open.fileId)
    os.remove(path);
}

}  // namespace

OsOutput HostCreateUnnamed(HostFs& fs, std::string_view name) {
  CachedDir* dir = nullptr;
  std::string path;
  const OsError target = Target(fs, name, &dir, &path);
  if (target.number != kNoError) return OsOutput{kNoHandle, false, target};
  const OsOpened opened = OsCreateUnnamed(PathOf(*dir));
  if (opened.error.number != kNoError) return OsOutput{kNoHandle, false, opened.error};
  return fs.os->readyForWriting(opened.handle);
}

OsError HostPutInPlace(HostFs& fs, OsHandle handle, std::string_view name) {
  CachedDir* dir = nullptr;
  std::string path;
  const OsError target = Target(fs, name, &dir, &path);
  if (target.number != kNoError) return target;
  OsError error = OsLinkOpen(handle, path);
  if (Exists(error)) {
    std::string temporary;
    for (int i = 0; i < kTemporaryTries; ++i) {
      temporary = path + ".lstchk-new" + (i == 0 ? std::string() : std::to_string(i));
      error = OsLinkOpen(handle, temporary);
      if (!Exists(error)) break;
    }
    if (error.number == kNoError) error = OsReplace(temporary, path);
    if (error.number != kNoError) RemoveIfOpen(*fs.os, temporary, handle);
  }
  ForgetDirectory(*fs.cache, *dir);
  return error;
}

}  // namespace lstchk
