// Opening files by DOS names: for reading only regular files, for writing
// files, devices and FIFOs with a reader, never waiting for anything; and
// a file of the program's own made and deleted only as its own.
#include "textio/error_numbers.h"
#include "textio/host_fs.h"
#include "textio/host_lookup.h"
#include "textio/os_files.h"

namespace lstchk {

namespace {

// Records the host's code behind a failure for the operator's messages and
// gives the failure's number.
int Failed(HostFs& fs, const OsError& error) {
  if (error.number != kNoError) fs.lastCode = error.code;
  return error.number;
}

// The same for a failure the program states itself.
int Refused(HostFs& fs, OsReason reason, int number) {
  return Failed(fs, OsError{number, OsCodeOf(reason)});
}

int OpenForReadingOnce(HostFs& fs, std::string_view name, OsHandle* handle, bool* stale) {
  DirCache& cache = *fs.cache;
  int64_t now = CoarseNow(cache.clock);
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr) return Refused(fs, OsReason::kNoSuchDirectory, kPathNotFound);
  if (at.last.empty()) return Refused(fs, OsReason::kNoSuchFile, kFileNotFound);
  std::string path;
  EntryKind kind = Match(cache, at, Wanted::kFile, &path);
  if (kind == EntryKind::kMissing) return Refused(fs, OsReason::kNoSuchFile, kFileNotFound);
  if (kind != EntryKind::kFile) {
    return Refused(fs,
                   kind == EntryKind::kDirectory ? OsReason::kIsADirectory
                                                 : OsReason::kAccessDenied,
                   kAccessError);
  }
  const OsError error = OsOpenForReading(path, handle);
  if (error.number != kNoError && Vanished(error) && at.dir->listed) {
    ForgetDirectory(cache, *at.dir);
    *stale = true;
  }
  return Failed(fs, error);
}

// The opening for writing of both kinds: newOnly never opens a regular
// file that bears the name, and creates a missing one exclusively.
int OpenOutput(HostFs& fs, std::string_view name, OsHandle* handle, bool* regular, bool newOnly) {
  DirCache& cache = *fs.cache;
  int64_t now = CoarseNow(cache.clock);
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr || at.last.empty() || HasNul(at.last))
    return Refused(fs, OsReason::kNoSuchDirectory, kPathNotFound);
  ReadAgain(cache, *at.dir, now);
  std::string path;
  EntryKind kind = Match(cache, at, Wanted::kNotDirectory, &path);
  if (kind == EntryKind::kDirectory) return Refused(fs, OsReason::kIsADirectory, kAccessError);
  if (newOnly && kind == EntryKind::kFile) return Refused(fs, OsReason::kExists, kAccessError);
  // Nothing is truncated here: the caller first makes sure the open file
  // is one it may empty.
  OsError error = kind != EntryKind::kMissing ? OsOpenExisting(path, kind, handle)
                  : newOnly                   ? OsCreateNew(path, handle)
                                              : OsCreate(path, handle);
  if (error.number == kNoError) error = OsReadyForWriting(*handle, regular);
  if (error.number != kNoError) return Failed(fs, error);
  if (*regular) ForgetDirectory(cache, *at.dir);
  return kNoError;
}

}  // namespace

int HostOpenForReading(HostFs& fs, std::string_view name, OsHandle* handle) {
  bool stale = false;
  int error = OpenForReadingOnce(fs, name, handle, &stale);
  if (stale) error = OpenForReadingOnce(fs, name, handle, &stale);
  return error;
}

int HostOpenForWriting(HostFs& fs, std::string_view name, OsHandle* handle, bool* regular) {
  return OpenOutput(fs, name, handle, regular, false);
}

int HostCreateNew(HostFs& fs, std::string_view name, OsHandle* handle, bool* regular) {
  return OpenOutput(fs, name, handle, regular, true);
}

int HostDeleteIfSame(HostFs& fs, std::string_view name, uint64_t volume, uint64_t fileId) {
  DirCache& cache = *fs.cache;
  int64_t now = CoarseNow(cache.clock);
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr) return Refused(fs, OsReason::kNoSuchDirectory, kPathNotFound);
  if (at.last.empty() || HasNul(at.last)) return Refused(fs, OsReason::kNoSuchFile, kFileNotFound);
  ReadAgain(cache, *at.dir, now);
  std::string path;
  if (Match(cache, at, Wanted::kFile, &path) != EntryKind::kFile)
    return Refused(fs, OsReason::kNoSuchFile, kFileNotFound);
  const OsStat st = OsStatPath(path);
  if (st.kind != EntryKind::kFile) return Failed(fs, st.error);
  if (st.volume != volume || st.fileId != fileId)
    return Refused(fs, OsReason::kNoSuchFile, kFileNotFound);
  const OsError error = OsDelete(path);
  ForgetDirectory(cache, *at.dir);
  return Failed(fs, error);
}

}  // namespace lstchk
