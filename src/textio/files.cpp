#include "textio/files.h"

#include "textio/dir_cache.h"
#include "textio/os_files.h"

namespace lstchk {

namespace {

bool InRange(int number) { return number >= 1 && number <= kMaxFileNumber; }

// A number that is not open (or not for this): 52, and words for it that
// are not those of an earlier failure.
void RecordBadNumber(Files& files) {
  files.lastError = kBadFileNumber;
  files.fs.lastCode = OsCodeOf(OsReason::kBadHandle);
}

bool MayOpen(Files& files, int number) {
  files.lastError = kNoError;
  if (!InRange(number)) {
    RecordBadNumber(files);
    return false;
  }
  if (files.table[number].handle != kNoHandle) {
    files.lastError = kFileAlreadyOpen;
    return false;
  }
  return true;
}

void Take(Files& files, int number, int error, OsHandle handle, bool forWriting) {
  files.lastError = error;
  if (error != kNoError) return;
  OpenFile& file = files.table[number];
  file = OpenFile{};
  file.handle = handle;
  file.forWriting = forWriting;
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
  if (file.lines && file.lines->failedCode != 0) files.fs.lastCode = file.lines->failedCode;
}

// The lines gathered for every other number go out before this one's do
// (or before a line of its goes out by itself): the outputs reach the
// kernel at the same moments, so that whenever the program ends, a kill
// included, together they hold the same leading lines of what was routed.
void FlushOthers(Files& files, int number) {
  for (int other = 1; other <= kMaxFileNumber; ++other)
    if (other != number) Flush(files.table[other]);
}

// A failure's number, with the host's reason behind it kept for
// FailureReason.
int Recorded(Files& files, const OsError& error) {
  if (error.number != kNoError) files.fs.lastCode = error.code;
  return error.number;
}

// Writes what is gathered and gives the number up; the exit action no
// longer reaches the buffer by the time the descriptor is closed.
int Release(Files& files, OpenFile& file) {
  int error = Flush(file);
  file.lines.reset();
  // The host releases the handle even when closing reports a failure, so
  // the number is freed either way: keeping it would close a stranger later.
  const OsError closed = OsClose(file.handle);
  if (error == kNoError) error = Recorded(files, closed);
  file.handle = kNoHandle;
  file.read = ReadBlock{};
  return error;
}

}  // namespace

void OpenForReading(Files& files, const Text& name, int number) {
  if (!MayOpen(files, number)) return;
  OsHandle handle = kNoHandle;
  int error = HostOpenForReading(files.fs, name, &handle);
  Take(files, number, error, handle, false);
}

void OpenForWritingUncut(Files& files, const Text& name, int number) {
  if (!MayOpen(files, number)) return;
  OsHandle handle = kNoHandle;
  // A regular file's offset tells the exit action how much of an
  // interrupted write landed; a device or a pipe cannot tell.
  bool regular = false;
  int error = HostOpenForWriting(files.fs, name, &handle, &regular);
  Take(files, number, error, handle, true);
  if (error != kNoError) return;
  OpenFile& file = files.table[number];
  file.lines = std::make_unique<LineBuffer>(handle, regular);
  // Kept, so that a lookup that finds this file knows it with no call.
  const OsStat st = OsStatOpen(handle);
  file.identified = regular && st.kind == EntryKind::kFile;
  file.volume = st.volume;
  file.fileId = st.fileId;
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
  const OsStat st = OsStatOpen(file->handle);
  if (st.kind == EntryKind::kMissing) {
    files.lastError = Recorded(files, st.error);
  } else if (st.kind == EntryKind::kFile) {
    files.lastError = Recorded(files, OsTruncate(file->handle));
  }
}

bool CreateNew(Files& files, const Text& name, int number) {
  if (!MayOpen(files, number)) return true;
  OsHandle handle = kNoHandle;
  bool regular = false;
  const int error = HostCreateNew(files.fs, name, &handle, &regular);
  Take(files, number, error, handle, true);
  if (error == kNoError) {
    files.table[number].lines = std::make_unique<LineBuffer>(handle, regular);
    return true;
  }
  return !(error == kAccessError && files.fs.lastCode == OsCodeOf(OsReason::kExists));
}

Text FailureReason(const Files& files) { return OsErrorText(files.fs.lastCode); }

FileIdentity IdentityOfOpen(const Files& files, int number) {
  if (!InRange(number) || files.table[number].handle == kNoHandle) return {};
  const OsStat st = OsStatOpen(files.table[number].handle);
  if (st.kind == EntryKind::kMissing) return {};
  return FileIdentity{true, st.kind == EntryKind::kFile, st.volume, st.fileId};
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

void CloseFile(Files& files, int number) {
  if (!InRange(number) || files.table[number].handle == kNoHandle) return;
  OpenFile& file = files.table[number];
  const int flushed = Flush(file);
  KeepWriteFailure(files, file);
  const int closed = Release(files, file);
  files.lastError = flushed != kNoError ? flushed : closed;
}

void CloseAllFiles(Files& files) {
  for (int number = 1; number <= kMaxFileNumber; ++number) {
    OpenFile& file = files.table[number];
    if (file.handle != kNoHandle) Release(files, file);
  }
}

void WriteLine(Files& files, int number, const Text& text) {
  OpenFile* file = OpenedFile(files, number);
  if (file == nullptr) return;
  if (!file->lines) {  // open for reading: the descriptor refuses it
    RecordBadNumber(files);
    file->writeFailed = true;
    return;
  }
  if (!LineFits(*file->lines, text.size())) FlushOthers(files, number);
  file->handed += static_cast<int64_t>(text.size()) + 2;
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
  FoundFile found = HostFindFirstExisting(files.fs, prefixes, count, name);
  if (!found.identified) return found;
  // An output's own lines may still be gathered in memory: its length on
  // the disk would leave them out.
  for (const OpenFile& file : files.table)
    if (file.identified && file.fileId == found.fileId && file.volume == found.volume &&
        file.handle != kNoHandle)
      found.length = file.handed;
  return found;
}

void CheckDirectories(Files& files, const Text* prefixes, int count) {
  HostCheckDirectories(files.fs, prefixes, count);
}

std::vector<DirReport> DirectoryReports(const Files& files) {
  return HostDirectoryReports(files.fs);
}

// The program deletes only through DeleteIfSame; the tests clear files
// with wildcards through this one.
// cppcheck-suppress unusedFunction
void DeleteFiles(Files& files, const Text& name) {
  files.lastError = HostDeleteFiles(files.fs, name);
}

void DeleteIfSame(Files& files, const Text& name, const FileIdentity& identity) {
  files.lastError = identity.known
                        ? HostDeleteIfSame(files.fs, name, identity.device, identity.inode)
                        : kFileNotFound;
}

bool SameFile(Files& files, const Text& first, const Text& second) {
  return HostSameFile(files.fs, first, second);
}

Text SpelledOnDisk(Files& files, const Text& name, NameUse use) {
  return HostDiskSpelling(files.fs, name, use == NameUse::kWriting);
}

int LastError(const Files& files) { return files.lastError; }

OpenFile* OpenedFile(Files& files, int number) {
  files.lastError = kNoError;
  if (!InRange(number) || files.table[number].handle == kNoHandle) {
    RecordBadNumber(files);
    return nullptr;
  }
  return &files.table[number];
}

}  // namespace lstchk
