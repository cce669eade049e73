// The host file system on POSIX: open(2) with O_NONBLOCK wherever a FIFO
// could make the program wait, readdir(3) for the names, stat(2) for the
// rest.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/dos_name.h"
#include "host/error_numbers.h"
#include "host/os_files.h"
#include "host/write_all_posix.h"

namespace lstchk {

namespace {

OsError LastFailure() { return OsErrorOf(errno); }

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  return EntryKind::kOther;
}

EntryKind KindOfType(unsigned char type) {
  switch (type) {
    case DT_REG: return EntryKind::kFile;
    case DT_DIR: return EntryKind::kDirectory;
    case DT_LNK:
    case DT_UNKNOWN: return EntryKind::kUnknown;
    default: return EntryKind::kOther;
  }
}

int64_t NanosOf(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

OsStat StatOf(int result, const struct stat& st) {
  OsStat out;
  if (result != 0) {
    out.error = LastFailure();
    return out;
  }
  out.kind = KindOfMode(st.st_mode);
  if (S_ISFIFO(st.st_mode)) out.special = OsSpecial::kFifo;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) out.special = OsSpecial::kDevice;
  if (S_ISSOCK(st.st_mode)) out.special = OsSpecial::kSocket;
  // Read-only on the host: no write permission bit at all.
  out.readOnly = (st.st_mode & 0222) == 0;
  out.size = static_cast<int64_t>(st.st_size);
  out.volume = static_cast<uint64_t>(st.st_dev);
  out.fileId = static_cast<uint64_t>(st.st_ino);
  out.modifiedNanos = NanosOf(st.st_mtim);
  out.changedNanos = NanosOf(st.st_ctim);
  return out;
}

const char* PathName(const std::string& path) { return path.empty() ? "." : path.c_str(); }

int Fd(OsHandle handle) { return static_cast<int>(handle); }

OsOpened Opened(int fd) { return fd < 0 ? OsOpened{kNoHandle, LastFailure()} : OsOpened{fd, {}}; }

OsError SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return LastFailure();
  return OsError{};
}

}  // namespace

int OsCodeOf(OsReason reason) {
  switch (reason) {
    case OsReason::kNoSuchFile:
    case OsReason::kNoSuchDirectory: return ENOENT;
    case OsReason::kNotADirectory: return ENOTDIR;
    case OsReason::kIsADirectory: return EISDIR;
    case OsReason::kAccessDenied: return EACCES;
    case OsReason::kNoSpace: return ENOSPC;
    case OsReason::kExists: return EEXIST;
    case OsReason::kBadHandle: return EBADF;
    case OsReason::kTooLarge: return EOVERFLOW;
    case OsReason::kInUse: return EBUSY;
    case OsReason::kEndOfData: return ENODATA;
  }
  return 0;
}

std::string OsErrorText(int code) { return std::strerror(code); }

std::string OsStartOf(std::string_view dirPart, std::string_view* walked) {
  *walked = dirPart;
  std::string_view rest = WithoutDrive(dirPart);
  return !rest.empty() && IsSeparator(rest.front()) ? "/" : "";
}

char OsSeparator() { return '/'; }

bool OsIsDeviceName(std::string_view) { return false; }

bool OsReadsNamesAsText() { return false; }

bool OsHidesName(std::string_view name) { return !name.empty() && name[0] == '.'; }

OsStat OsMeasurePath(const std::string& path) { return OsStatPath(path); }

OsStat OsStatPath(const std::string& path) {
  struct stat st;
  const int result = stat(PathName(path), &st);
  return StatOf(result, st);
}

void OsAdviseHugePages(void* bytes, size_t size) { madvise(bytes, size, MADV_HUGEPAGE); }

OsOpened OsOpenDirectory(const std::string& path) {
  return Opened(open(PathName(path), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

OsStat OsMeasureIn(OsHandle directory, const char* name) {
  struct stat st;
  const int result = fstatat(Fd(directory), name, &st, 0);
  return StatOf(result, st);
}

void OsCloseDirectory(OsHandle directory) { close(Fd(directory)); }

OsStat OsStatOpen(OsHandle handle) {
  struct stat st;
  const int result = fstat(Fd(handle), &st);
  return StatOf(result, st);
}

OsListed OsListDirectory(const std::string& path, OsNameSink sink, void* context) {
  OsListed listed;
  int fd = open(PathName(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    listed.error = LastFailure();
    return listed;
  }
  listed.identity = OsStatOpen(fd);
  const bool measured = listed.identity.kind != EntryKind::kMissing;
  DIR* stream = measured ? fdopendir(fd) : nullptr;
  if (stream == nullptr) {
    listed.error = measured ? LastFailure() : listed.identity.error;
    close(fd);
    return listed;
  }
  while (dirent* d = readdir(stream)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    sink(context, d->d_name, KindOfType(d->d_type));
  }
  closedir(stream);
  return listed;
}

OsError OsCanSearch(const std::string& path) {
  // The effective ids decide, as they do for every lookup made there.
  return faccessat(AT_FDCWD, PathName(path), X_OK, AT_EACCESS) == 0 ? OsError{} : LastFailure();
}

bool OsIsTerminal(OsHandle handle) { return isatty(static_cast<int>(handle)) == 1; }

// The measure is a stat, which tells the identity: no name is needed.
OsOpenName OsNameOfOpen(OsHandle) { return OsOpenName{}; }
bool OsIsOpenFile(const std::string&, const OsOpenName&) { return false; }

OsOpened OsOpenForReading(const std::string& path) {
  // The kind was read up to 50 ms ago: O_NONBLOCK and the fstat keep a
  // FIFO put there since from blocking the open or being read.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Opened(fd);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return OsOpened{kNoHandle, OsErrorOf(EACCES)};
  }
  return Opened(fd);
}

namespace {

// ENOENT when creating can only mean the directory went away since it was
// read.
OsOpened Created(int fd) {
  if (fd < 0 && errno == ENOENT) return OsOpened{kNoHandle, OsError{kPathNotFound, ENOENT}};
  return Opened(fd);
}

}  // namespace

OsOpened OsCreate(const std::string& path) {
  return Created(open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
}

OsOpened OsCreateNew(const std::string& path) {
  return Created(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

OsOpened OsOpenExisting(const std::string& path, EntryKind kind) {
  if (kind == EntryKind::kOther) {
    // O_NONBLOCK makes a FIFO without a reader fail with ENXIO at once
    // instead of waiting for one.
    return Opened(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0)
    return OsOpened{kNoHandle, OsErrorOf(EACCES)};
  int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == EACCES)  // write permission without read permission
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  return Opened(fd);
}

OsOutput OsReadyForWriting(OsHandle handle) {
  struct stat st;
  OsOutput output{handle, false, {}};
  if (fstat(Fd(handle), &st) != 0) {
    output.error = LastFailure();
  } else if (S_ISDIR(st.st_mode)) {
    output.error = OsErrorOf(EISDIR);
  } else {
    output.regular = S_ISREG(st.st_mode);
    // The writes to anything else never block: OsWriteCounted waits itself.
    if (!output.regular) output.error = SetNonBlocking(Fd(handle));
  }
  if (output.error.number == kNoError) return output;
  close(Fd(handle));
  return OsOutput{kNoHandle, false, output.error};
}

OsError OsTruncate(OsHandle handle, int64_t length) {
  return ftruncate(Fd(handle), static_cast<off_t>(length)) == 0 ? OsError{} : LastFailure();
}

OsError OsClose(OsHandle handle) {
  // Linux releases the descriptor even when close reports a failure.
  if (close(Fd(handle)) != 0 && errno != EINTR) return LastFailure();
  return OsError{};
}

OsError OsDelete(const std::string& path) {
  return unlink(path.c_str()) == 0 ? OsError{} : LastFailure();
}

OsError OsReplace(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? OsError{} : LastFailure();
}

OsMoved OsReadAt(OsHandle handle, char* bytes, size_t size, int64_t offset) {
  ssize_t n;
  do {
    n = pread(Fd(handle), bytes, size, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return OsMoved{0, LastFailure()};
  return OsMoved{n, {}};
}

OsMoved OsWrite(OsHandle handle, const OsPiece* pieces, int count) {
  iovec parts[2];
  if (count > 2) count = 2;
  for (int i = 0; i < count; ++i) parts[i] = {const_cast<char*>(pieces[i].bytes), pieces[i].size};
  for (;;) {
    const ssize_t n = writev(Fd(handle), parts, count);
    if (n >= 0) return OsMoved{n, {}};
    if (errno == EINTR) continue;
    return OsMoved{0, LastFailure()};
  }
}

// The signals are held while the write runs and until its count is in
// *landed; ppoll lets them through only while nothing is being written, so
// a handler that ends the program meanwhile knows exactly which bytes went.
OsMoved OsWriteCounted(OsHandle handle, const OsPiece* pieces, int count,
                       std::atomic<size_t>* landed) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  OsMoved moved;
  while ((moved = OsWrite(handle, pieces, count)).error.number != kNoError &&
         (moved.error.code == EAGAIN || moved.error.code == EWOULDBLOCK)) {
    pollfd room{Fd(handle), POLLOUT, 0};
    if (ppoll(&room, 1, nullptr, &previous) < 0 && errno != EINTR) {
      moved.error = LastFailure();
      break;
    }
  }
  if (moved.bytes > 0)
    landed->fetch_add(static_cast<size_t>(moved.bytes), std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_release);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return moved;
}

void OsWriteOnExit(OsHandle handle, const char* bytes, size_t size) {
  size_t written = 0;
  WriteAll(Fd(handle), bytes, size, AwaitRoomToWrite, &written);
}

int64_t OsPositionOnExit(OsHandle handle) {
  const off_t at = lseek(Fd(handle), 0, SEEK_CUR);
  return at < 0 ? -1 : static_cast<int64_t>(at);
}

}  // namespace lstchk
