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

// A failure the program states itself, with the host's code for its reason.
OsError Refused(OsReason reason, int number) { return OsError{number, OsCodeOf(reason)}; }

OsError OpenForReadingOnce(HostFs& fs, std::string_view name, OsHandle* handle, bool* stale) {
  DirCache& cache = *fs.cache;
  int64_t now = fs.os->monotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr) return Refused(OsReason::kNoSuchDirectory, kPathNotFound);
  if (at.last.empty()) return Refused(OsReason::kNoSuchFile, kFileNotFound);
  std::string path;
  EntryKind kind = Match(cache, at, Wanted::kFile, &path);
  if (kind == EntryKind::kMissing) return Refused(OsReason::kNoSuchFile, kFileNotFound);
  if (kind != EntryKind::kFile) {
    return Refused(kind == EntryKind::kDirectory ? OsReason::kIsADirectory
                                                 : OsReason::kAccessDenied,
                   kAccessError);
  }
  const OsError error = fs.os->openForReading(path, handle);
  if (error.number != kNoError && Vanished(error) && StateOf(*at.dir).listed) {
    ForgetDirectory(cache, *at.dir);
    *stale = true;
  }
  return error;
}

// The opening for writing of both kinds: newOnly never opens a regular
// file that bears the name, and creates a missing one exclusively.
OsError OpenOutput(HostFs& fs, std::string_view name, OsHandle* handle, bool* regular,
                   bool newOnly) {
  DirCache& cache = *fs.cache;
  int64_t now = fs.os->monotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr || at.last.empty() || HasNul(at.last))
    return Refused(OsReason::kNoSuchDirectory, kPathNotFound);
  ReadAgain(cache, *at.dir, now);
  std::string path;
  EntryKind kind = Match(cache, at, Wanted::kNotDirectory, &path);
  if (kind == EntryKind::kDirectory) return Refused(OsReason::kIsADirectory, kAccessError);
  if (newOnly && kind == EntryKind::kFile) return Refused(OsReason::kExists, kAccessError);
  // Nothing is truncated here: the caller first makes sure the open file
  // is one it may empty.
  OsError error = kind != EntryKind::kMissing ? fs.os->openExisting(path, kind, handle)
                  : newOnly                   ? fs.os->createNew(path, handle)
                                              : fs.os->create(path, handle);
  if (error.number == kNoError) error = fs.os->readyForWriting(*handle, regular);
  if (error.number != kNoError) return error;
  if (*regular) ForgetDirectory(cache, *at.dir);
  return OsError{};
}

}  // namespace

OsError HostOpenForReading(HostFs& fs, std::string_view name, OsHandle* handle) {
  bool stale = false;
  OsError error = OpenForReadingOnce(fs, name, handle, &stale);
  if (stale) error = OpenForReadingOnce(fs, name, handle, &stale);
  return error;
}

OsError HostOpenForWriting(HostFs& fs, std::string_view name, OsHandle* handle, bool* regular) {
  return OpenOutput(fs, name, handle, regular, false);
}

OsError HostCreateNew(HostFs& fs, std::string_view name, OsHandle* handle, bool* regular) {
  return OpenOutput(fs, name, handle, regular, true);
}

OsError HostDeleteIfSame(HostFs& fs, std::string_view name, uint64_t volume, uint64_t fileId) {
  DirCache& cache = *fs.cache;
  int64_t now = fs.os->monotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr) return Refused(OsReason::kNoSuchDirectory, kPathNotFound);
  if (at.last.empty() || HasNul(at.last)) return Refused(OsReason::kNoSuchFile, kFileNotFound);
  ReadAgain(cache, *at.dir, now);
  std::string path;
  if (Match(cache, at, Wanted::kFile, &path) != EntryKind::kFile)
    return Refused(OsReason::kNoSuchFile, kFileNotFound);
  const OsStat st = fs.os->statPath(path);
  if (st.kind != EntryKind::kFile) return st.error;
  if (st.volume != volume || st.fileId != fileId)
    return Refused(OsReason::kNoSuchFile, kFileNotFound);
  const OsError error = fs.os->remove(path);
  ForgetDirectory(cache, *at.dir);
  return error;
}

OsError HostReplace(HostFs& fs, std::string_view from, std::string_view to) {
  DirCache& cache = *fs.cache;
  int64_t now = fs.os->monotonicNow();
  Located source = Locate(cache, from, now);
  if (source.dir == nullptr) return Refused(OsReason::kNoSuchDirectory, kPathNotFound);
  ReadAgain(cache, *source.dir, now);
  std::string sourcePath;
  if (source.last.empty() || Match(cache, source, Wanted::kFile, &sourcePath) != EntryKind::kFile)
    return Refused(OsReason::kNoSuchFile, kFileNotFound);
  Located target = Locate(cache, to, now);
  if (target.dir == nullptr || target.last.empty() || HasNul(target.last))
    return Refused(OsReason::kNoSuchDirectory, kPathNotFound);
  ReadAgain(cache, *target.dir, now);
  std::string targetPath;
  if (Match(cache, target, Wanted::kNotDirectory, &targetPath) == EntryKind::kDirectory)
    return Refused(OsReason::kIsADirectory, kAccessError);
  const OsError error = OsReplace(sourcePath, targetPath);
  ForgetDirectory(cache, *source.dir);
  ForgetDirectory(cache, *target.dir);
  return error;
}

}  // namespace lstchk
