// An unnamed file made beside the name it is to take, and put in place.
#include <string>

#include "host/dir_cache.h"
#include "host/error_numbers.h"
#include "host/host_lookup.h"
#include "host/unnamed_file.h"

namespace lstchk {

namespace {

// The place a DOS name writes a regular file at (LocateOutput): also a
// failure when something other than a regular file bears the name.
OutputPlace Target(HostFs& fs, std::string_view name) {
  OutputPlace place = LocateOutput(*fs.cache, name, fs.os->monotonicNow());
  if (place.error.number == kNoError && place.kind != EntryKind::kFile &&
      place.kind != EntryKind::kMissing)
    place.error = OsFailure(OsReason::kAccessDenied, kAccessError);
  return place;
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

std::string TemporaryName(std::string_view name, int attempt) {
  std::string temporary(name);
  temporary += ".lstchk-new";
  if (attempt > 0) temporary += std::to_string(attempt);
  return temporary;
}

OsOutput HostCreateUnnamed(HostFs& fs, std::string_view name) {
  const OutputPlace target = Target(fs, name);
  if (target.error.number != kNoError) return OsOutput{kNoHandle, false, target.error};
  const OsOpened opened = OsCreateUnnamed(PathOf(*target.dir));
  if (opened.error.number != kNoError) return OsOutput{kNoHandle, false, opened.error};
  return fs.os->readyForWriting(opened.handle);
}

OsError HostPutInPlace(HostFs& fs, OsHandle handle, std::string_view name) {
  const OutputPlace target = Target(fs, name);
  if (target.error.number != kNoError) return target.error;
  const std::string& path = target.path;
  OsError error = OsLinkOpen(handle, path);
  if (Exists(error)) {
    std::string temporary;
    for (int i = 0; i < kTemporaryTries; ++i) {
      temporary = TemporaryName(path, i);
      error = OsLinkOpen(handle, temporary);
      if (!Exists(error)) break;
    }
    if (error.number == kNoError) error = OsReplace(temporary, path);
    if (error.number != kNoError) RemoveIfOpen(*fs.os, temporary, handle);
  }
  ForgetDirectory(*fs.cache, *target.dir);
  return error;
}

}  // namespace lstchk
