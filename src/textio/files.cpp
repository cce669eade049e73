#include "textio/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/dir_cache.h"

namespace lstchk {

namespace {

bool InRange(int number) { return number >= 1 && number <= kMaxFileNumber; }

bool MayOpen(Files& files, int number) {
  files.lastError = kNoError;
  if (!InRange(number)) {
    files.lastError = kBadFileNumber;
    return false;
  }
  if (files.table[number].fd >= 0) {
    files.lastError = kFileAlreadyOpen;
    return false;
  }
  return true;
}

void Take(Files& files, int number, int error, int fd, bool forWriting) {
  files.lastError = error;
  if (error != kNoError) return;
  OpenFile& file = files.table[number];
  file = OpenFile{};
  file.fd = fd;
  file.forWriting = forWriting;
}

// A regular file's offset tells the exit action how much of an
// interrupted write landed; a device or a pipe cannot tell.
bool IsRegularFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The gathered lines go out; a failure counts as a failed WriteLine.
int Flush(OpenFile& file) {
  if (!file.lines) return kNoError;
  const int error = FlushLines(*file.lines);
  if (error != kNoError) file.writeFailed = true;
  return error;
}

// The host's reason of the buffer's last failed write, for FailureReason.
void KeepWriteFailure(Files& files, const OpenFile& file) {
  if (file.lines && file.lines->failedErrno != 0) files.fs.lastErrno = file.lines->failedErrno;
}

// Writes what is gathered and gives the number up; the exit action no
// longer reaches the buffer by the time the descriptor is closed.
int Release(OpenFile& file) {
  int error = Flush(file);
  file.lines.reset();
  // Linux releases the descriptor even when close reports a failure, so the
  // number is freed either way: keeping it would close a stranger later.
  if (close(file.fd) != 0 && errno != EINTR && error == kNoError) error = ErrorNumberOf(errno);
  file.fd = -1;
  file.read = ReadBlock{};
  return error;
}

}  // namespace

void OpenForReading(Files& files, const Text& name, int number) {
  if (!MayOpen(files, number)) return;
  int fd = -1;
  int error = HostOpenForReading(files.fs, name, &fd);
  Take(files, number, error, fd, false);
}

void OpenForWritingUncut(Files& files, const Text& name, int number) {
  if (!MayOpen(files, number)) return;
  int fd = -1;
  int error = HostOpenForWriting(files.fs, name, &fd);
  Take(files, number, error, fd, true);
  if (error == kNoError)
    files.table[number].lines = std::make_unique<LineBuffer>(fd, IsRegularFile(fd));
}

void OpenForWriting(Files& files, const Text& name, int number) {
  OpenForWritingUncut(files, name, number);
  if (files.lastError != kNoError) return;
  CutToLengthZero(files, number);
  if (files.lastError == kNoError) return;
  const int error = files.lastError;  // a file that cannot be emptied is not taken
  CloseFile(files, number);
  files.lastError = error;
}

void CutToLengthZero(Files& files, int number) {
  OpenFile* file = OpenedFile(files, number);
  if (file == nullptr) return;
  struct stat st;
  if (fstat(file->fd, &st) != 0) {
    files.lastError = ErrorNumberOf(errno);
  } else if (S_ISREG(st.st_mode) && ftruncate(file->fd, 0) != 0) {
    files.fs.lastErrno = errno;
    files.lastError = ErrorNumberOf(errno);
  }
}

Text FailureReason(const Files& files) { return std::strerror(files.fs.lastErrno); }

FileIdentity IdentityOfOpen(const Files& files, int number) {
  struct stat st;
  if (!InRange(number) || files.table[number].fd < 0 || fstat(files.table[number].fd, &st) != 0)
    return {};
  return FileIdentity{true, S_ISREG(st.st_mode), static_cast<uint64_t>(st.st_dev),
                      static_cast<uint64_t>(st.st_ino)};
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

void CloseFile(Files& files, int number) {
  if (!InRange(number) || files.table[number].fd < 0) return;
  OpenFile& file = files.table[number];
  const int flushed = Flush(file);
  KeepWriteFailure(files, file);
  const int closed = Release(file);
  files.lastError = flushed != kNoError ? flushed : closed;
}

void CloseAllFiles(Files& files) {
  for (int number = 1; number <= kMaxFileNumber; ++number) {
    OpenFile& file = files.table[number];
    if (file.fd >= 0) Release(file);
  }
}

void WriteLine(Files& files, int number, const Text& text) {
  OpenFile* file = OpenedFile(files, number);
  if (file == nullptr) return;
  if (!file->lines) {  // open for reading: the descriptor refuses it
    files.lastError = kBadFileNumber;
    file->writeFailed = true;
    return;
  }
  files.lastError = AppendLine(*file->lines, text.data(), text.size());
  if (files.lastError == kNoError) return;
  file->writeFailed = true;
  KeepWriteFailure(files, *file);
}

void FlushOutputs(Files& files) {
  files.lastError = kNoError;
  for (int number = 1; number <= kMaxFileNumber; ++number) {
    const int error = Flush(files.table[number]);
    if (files.lastError == kNoError) files.lastError = error;
  }
}

bool WriteFailed(const Files& files, int number) {
  return InRange(number) && files.table[number].writeFailed;
}

bool FileExists(Files& files, const Text& name) {
  files.lastError = kNoError;
  return HostFileExists(files.fs, name);
}

FoundFile FindFirstExisting(Files& files, const Text* prefixes, int count, const Text& name) {
  files.lastError = kNoError;
  return HostFindFirstExisting(files.fs, prefixes, count, name);
}

int64_t FileSize(Files& files, int number) {
  OpenFile* file = OpenedFile(files, number);
  if (file == nullptr) return 0;
  struct stat st;
  if (fstat(file->fd, &st) != 0) {
    files.lastError = ErrorNumberOf(errno);
    return 0;
  }
  return static_cast<int64_t>(st.st_size);
}

void DeleteFiles(Files& files, const Text& name) {
  files.lastError = HostDeleteFiles(files.fs, name);
}

bool SameFile(Files& files, const Text& first, const Text& second) {
  return HostSameFile(files.fs, first, second);
}

int LastError(const Files& files) { return files.lastError; }

OpenFile* OpenedFile(Files& files, int number) {
  files.lastError = kNoError;
  if (!InRange(number) || files.table[number].fd < 0) {
    files.lastError = kBadFileNumber;
    return nullptr;
  }
  return &files.table[number];
}

}  // namespace lstchk
