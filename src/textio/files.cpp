#include "textio/files.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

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
  if (error == kNoError) files.table[number] = OpenFile{fd, forWriting, 0, false};
}

}  // namespace

void OpenForReading(Files& files, const Text& name, int number) {
  if (!MayOpen(files, number)) return;
  int fd = -1;
  int error = HostOpenForReading(files.fs, name, &fd);
  Take(files, number, error, fd, false);
}

void OpenForWriting(Files& files, const Text& name, int number) {
  if (!MayOpen(files, number)) return;
  int fd = -1;
  int error = HostOpenForWriting(files.fs, name, &fd);
  Take(files, number, error, fd, true);
}

void CloseFile(Files& files, int number) {
  if (!InRange(number) || files.table[number].fd < 0) return;
  files.lastError = kNoError;
  OpenFile& file = files.table[number];
  // Linux releases the descriptor even when close reports a failure, so the
  // number is freed either way: keeping it would close a stranger later.
  if (close(file.fd) != 0 && errno != EINTR) files.lastError = ErrorNumberOf(errno);
  file.fd = -1;
}

void CloseAllFiles(Files& files) {
  for (int number = 1; number <= kMaxFileNumber; ++number) {
    OpenFile& file = files.table[number];
    if (file.fd >= 0) close(file.fd);
    file.fd = -1;
  }
}

void WriteLine(Files& files, int number, const Text& text) {
  OpenFile* file = OpenedFile(files, number);
  if (file == nullptr) return;
  static const char kLineEnd[2] = {'\r', '\n'};
  iovec parts[2] = {{const_cast<char*>(text.data()), text.size()},
                    {const_cast<char*>(kLineEnd), sizeof kLineEnd}};
  iovec* next = parts;
  int count = 2;
  while (count > 0) {
    ssize_t n = writev(file->fd, next, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that stores nothing after a short one is a full disk.
      files.lastError = n == 0 ? kDiskFull : ErrorNumberOf(errno);
      file->writeFailed = true;
      return;
    }
    // Whatever did not fit is offered again; a full disk then says so.
    auto done = static_cast<size_t>(n);
    while (count > 0 && done >= next->iov_len) {
      done -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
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
