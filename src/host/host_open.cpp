// Opening files by DOS names: for reading only regular files, for writing
// files, devices and FIFOs with a reader, never waiting for anything; and
// a file of the program's own made and deleted only as its own.
#include "host/dir_cache.h"
#include "host/error_numbers.h"
#include "host/host_fs.h"
#include "host/host_lookup.h"
#include "host/os_files.h"

namespace lstchk {

namespace {

// A failure the program states itself (OsFailure) for an open, which
// leaves no handle.
OsOpened NotOpened(OsReason reason, int number) {
  return OsOpened{kNoHandle, OsFailure(reason, number)};
}

OsOpened OpenForReadingOnce(HostFs& fs, std::string_view name, bool* stale) {
  DirCache& cache = *fs.cache;
  int64_t now = fs.os->monotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr) return NotOpened(OsReason::kNoSuchDirectory, kPathNotFound);
  if (at.last.empty()) return NotOpened(OsReason::kNoSuchFile, kFileNotFound);
  std::string path;
  EntryKind kind = Match(cache, at, Wanted::kFile, &path);
  if (kind == EntryKind::kMissing) return NotOpened(OsReason::kNoSuchFile, kFileNotFound);
  if (kind != EntryKind::kFile) {
    return NotOpened(kind == EntryKind::kDirectory ? OsReason::kIsADirectory
                                                   : OsReason::kAccessDenied,
                     kAccessError);
  }
  const OsOpened opened = fs.os->openForReading(path);
  if (opened.error.number != kNoError && Vanished(opened.error) && StateOf(*at.dir).listed) {
    ForgetDirectory(cache, *at.dir);
    *stale = true;
  }
  return opened;
}

// The opening for writing of both kinds: newOnly never opens a regular
// file that bears the name, and creates a missing one exclusively.
OsOutput OpenOutput(HostFs& fs, std::string_view name, bool newOnly) {
  const OutputPlace place = LocateOutput(*fs.cache, name, fs.os->monotonicNow());
  if (place.error.number != kNoError) return OsOutput{kNoHandle, false, place.error};
  const EntryKind kind = place.kind;
  if (newOnly && kind == EntryKind::kFile)
    return OsOutput{kNoHandle, false, OsFailure(OsReason::kExists, kAccessError)};
  // Nothing is truncated here: the caller first makes sure the open file
  // is one it may empty.
  const OsOpened opened = kind != EntryKind::kMissing ? fs.os->openExisting(place.path, kind)
                          : newOnly                   ? fs.os->createNew(place.path)
                                                      : fs.os->create(place.path);
  if (opened.error.number != kNoError) return OsOutput{kNoHandle, false, opened.error};
  const OsOutput output = fs.os->readyForWriting(opened.handle);
  if (output.error.number == kNoError && output.regular) ForgetDirectory(*fs.cache, *place.dir);
  return output;
}

}  // namespace

OsOpened HostOpenForReading(HostFs& fs, std::string_view name) {
  bool stale = false;
  OsOpened opened = OpenForReadingOnce(fs, name, &stale);
  if (stale) opened = OpenForReadingOnce(fs, name, &stale);
  return opened;
}

OsOutput HostOpenForWriting(HostFs& fs, std::string_view name) {
  return OpenOutput(fs, name, false);
}

OsOutput HostCreateNew(HostFs& fs, std::string_view name) { return OpenOutput(fs, name, true); }

OsError HostDeleteIfSame(HostFs& fs, std::string_view name, uint64_t volume, uint64_t fileId) {
  DirCache& cache = *fs.cache;
  int64_t now = fs.os->monotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr) return OsFailure(OsReason::kNoSuchDirectory, kPathNotFound);
  if (at.last.empty() || HasNul(at.last)) return OsFailure(OsReason::kNoSuchFile, kFileNotFound);
  ReadAgain(cache, *at.dir, now);
  std::string path;
  if (Match(cache, at, Wanted::kFile, &path) != EntryKind::kFile)
    return OsFailure(OsReason::kNoSuchFile, kFileNotFound);
  const OsStat st = fs.os->statPath(path);
  if (st.kind != EntryKind::kFile) return st.error;
  if (st.volume != volume || st.fileId != fileId)
    return OsFailure(OsReason::kNoSuchFile, kFileNotFound);
  const OsError error = fs.os->remove(path);
  ForgetDirectory(cache, *at.dir);
  return error;
}

OsError HostReplace(HostFs& fs, std::string_view from, std::string_view to) {
  DirCache& cache = *fs.cache;
  int64_t now = fs.os->monotonicNow();
  Located source = Locate(cache, from, now);
  if (source.dir == nullptr) return OsFailure(OsReason::kNoSuchDirectory, kPathNotFound);
  ReadAgain(cache, *source.dir, now);
  std::string sourcePath;
  if (source.last.empty() || Match(cache, source, Wanted::kFile, &sourcePath) != EntryKind::kFile)
    return OsFailure(OsReason::kNoSuchFile, kFileNotFound);
  const OutputPlace target = LocateOutput(cache, to, now);
  if (target.error.number != kNoError) return target.error;
  const OsError error = OsReplace(sourcePath, target.path);
  ForgetDirectory(cache, *source.dir);
  ForgetDirectory(cache, *target.dir);
  return error;
}

}  // namespace lstchk
