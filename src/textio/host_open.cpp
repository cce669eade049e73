// Opening files by DOS names: for reading only regular files, for writing
// files, devices and FIFOs with a reader, never waiting for anything.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "textio/error_numbers.h"
#include "textio/host_fs.h"
#include "textio/host_lookup.h"

namespace lstchk {

namespace {

// Records the errno behind a failure for the operator's messages and
// gives the failure's number.
int Failed(HostFs& fs, int err, int number) {
  fs.lastErrno = err;
  return number;
}

// The same for the failure the last system call reported.
int FailedCall(HostFs& fs) { return Failed(fs, errno, LastErrnoNumber()); }

int ClearNonBlocking(HostFs& fs, int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) return FailedCall(fs);
  return kNoError;
}

// Nothing is truncated here: the caller first makes sure the open file is
// one it may empty.
int OpenExisting(HostFs& fs, const std::string& path, EntryKind kind, int* fd) {
  if (kind == EntryKind::kOther) {
    // O_NONBLOCK makes a FIFO without a reader fail with ENXIO at once
    // instead of waiting for one.
    *fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    return *fd < 0 ? FailedCall(fs) : kNoError;
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && IsReadOnly(st)) return Failed(fs, EACCES, kAccessError);
  *fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (*fd < 0 && errno == EACCES)  // write permission without read permission
    *fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  return *fd < 0 ? FailedCall(fs) : kNoError;
}

int OpenForReadingOnce(HostFs& fs, std::string_view name, int* fd, bool* stale) {
  DirCache& cache = *fs.cache;
  int64_t now = MonotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr) return Failed(fs, ENOENT, kPathNotFound);
  if (at.last.empty()) return Failed(fs, ENOENT, kFileNotFound);
  std::string path;
  EntryKind kind = Match(cache, at, Wanted::kFile, &path);
  if (kind == EntryKind::kMissing) return Failed(fs, ENOENT, kFileNotFound);
  if (kind != EntryKind::kFile)
    return Failed(fs, kind == EntryKind::kDirectory ? EISDIR : EACCES, kAccessError);
  // The kind was read up to 50 ms ago: O_NONBLOCK and the fstat keep a
  // FIFO put there since from blocking the open or being read.
  int opened = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (opened < 0) {
    if (Vanished(errno) && at.dir->listed) {
      ForgetDirectory(cache, *at.dir);
      *stale = true;
    }
    return FailedCall(fs);
  }
  struct stat st;
  if (fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(opened);
    return Failed(fs, EACCES, kAccessError);
  }
  *fd = opened;
  return kNoError;
}

}  // namespace

int HostOpenForReading(HostFs& fs, std::string_view name, int* fd) {
  bool stale = false;
  int error = OpenForReadingOnce(fs, name, fd, &stale);
  if (stale) error = OpenForReadingOnce(fs, name, fd, &stale);
  return error;
}

int HostOpenForWriting(HostFs& fs, std::string_view name, int* fd) {
  DirCache& cache = *fs.cache;
  int64_t now = MonotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr || at.last.empty() || HasNul(at.last))
    return Failed(fs, ENOENT, kPathNotFound);
  ReadAgain(cache, *at.dir, now);
  std::string path;
  EntryKind kind = Match(cache, at, Wanted::kNotDirectory, &path);
  if (kind == EntryKind::kDirectory) return Failed(fs, EISDIR, kAccessError);
  int error;
  if (kind == EntryKind::kMissing) {
    *fd = open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    // ENOENT here can only mean the directory went away since it was read.
    error = *fd >= 0          ? kNoError
            : errno == ENOENT ? Failed(fs, ENOENT, kPathNotFound)
                              : FailedCall(fs);
  } else {
    error = OpenExisting(fs, path, kind, fd);
  }
  if (error != kNoError) return error;
  struct stat st;
  if (fstat(*fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(*fd);
    return Failed(fs, EISDIR, kAccessError);
  }
  if (S_ISREG(st.st_mode)) {
    ForgetDirectory(cache, *at.dir);
  } else if ((error = ClearNonBlocking(fs, *fd)) != kNoError) {
    close(*fd);
    return error;
  }
  return kNoError;
}

}  // namespace lstchk
