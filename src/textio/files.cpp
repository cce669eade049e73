#include "textio/files.h"

#include "host/os_files.h"
#include "host/unnamed_file.h"

namespace lstchk {

namespace {

bool InRange(int number) { return number >= 1 && number <= kMaxFileNumber; }

// The failure at hand, number and reason together, so that the reason is
// never an earlier failure's.
int Record(Files& files, const OsError& failure) {
  files.failure = failure.number == kNoError ? OsError{} : failure;
  return files.failure.number;
}

// A failure the program states itself.
void Refuse(Files& files, int number, OsReason reason) { Record(files, OsFailure(reason, number)); }

// A number that is not open (or not for this): 52.
void RecordBadNumber(Files& files) { Refuse(files, kBadFileNumber, OsReason::kBadHandle); }

bool MayOpen(Files& files, int number) {
  files.failure = OsError{};
  if (!InRange(number)) {
    RecordBadNumber(files);
    return false;
  }
  if (files.table[number].handle != kNoHandle) {
    Refuse(files, kFileAlreadyOpen, OsReason::kInUse);
    return false;
  }
  return true;
}

void Take(Files& files, int number, const OsError& error, OsHandle handle, bool forWriting) {
  if (Record(files, error) != kNoError) return;
  OpenFile& file = files.table[number];
  file = OpenFile{};
  file.handle = handle;
  file.forWriting = forWriting;
}

// An output made ready, taken under the number with a buffer for its
// lines; false, the failure recorded, when it was not made ready.
bool TakeOutput(Files& files, int number, const OsOutput& output) {
  Take(files, number, output.error, output.handle, true);
  if (output.error.number != kNoError) return false;
  files.table[number].lines =
      std::make_unique<LineBuffer>(output.handle, output.regular, files.fs.os);
  return true;
}

// The file's first failed write is kept beside the last operation's.
void NoteWriteFailure(OpenFile& file, const OsError& failure) {
  if (failure.number != kNoError && file.writeFailure.number == kNoError)
    file.writeFailure = failure;
}

// The gathered lines go out; a failure counts as a failed WriteLine.
OsError Flush(OpenFile& file) {
  if (!file.lines) return OsError{};
  const OsError failure = FlushLines(*file.lines);
  NoteWriteFailure(file, failure);
  return failure;
}

// The lines an output that is the terminal held, into its buffer.
void PutOutHeld(OpenFile& file) {
  if (!file.held || !file.lines) return;
  file.held = false;
  for (const Text& line : file.heldLines)
    NoteWriteFailure(file, AppendLine(*file.lines, line.data(), line.size()));
  file.heldLines.clear();
}

// The lines gathered for every other number go out before this one's do
// (or before a line of its goes out by itself): the outputs reach the
// kernel at the same moments, so that whenever the program ends, a kill
// included, together they hold the same leading lines of what was routed.
void FlushOthers(Files& files, int number) {
  for (int other = 1; other <= kMaxFileNumber; ++other)
    if (other != number) Flush(files.table[other]);
}

// Writes what is gathered and gives the number up; the exit action no
// longer reaches the buffer by the time the descriptor is closed.
OsError Release(const OsCalls& os, OpenFile& file) {
  PutOutHeld(file);
  OsError error = Flush(file);
  file.lines.reset();
  // The host releases the handle even when closing reports a failure, so
  // the number is freed either way: keeping it would close a stranger later.
  const OsError closed = os.close(file.handle);
  if (error.number == kNoError) error = closed;
  file.handle = kNoHandle;
  file.read = ReadBlock{};
  return error;
}

}  // namespace

void OpenForReading(Files& files, const Text& name, int number) {
  if (!MayOpen(files, number)) return;
  const OsOpened opened = HostOpenForReading(files.fs, name);
  Take(files, number, opened.error, opened.handle, false);
}

void OpenForWritingUncut(Files& files, const Text& name, int number) {
  if (!MayOpen(files, number)) return;
  // A regular file's offset tells the exit action how much of an
  // interrupted write landed; a device or a pipe cannot tell.
  const OsOutput output = HostOpenForWriting(files.fs, name);
  if (!TakeOutput(files, number, output)) return;
  const OsHandle handle = output.handle;
  const bool regular = output.regular;
  OpenFile& file = files.table[number];
  // Kept, so that a lookup that finds this file knows it with no call.
  const OsStat st = files.fs.os->statOpen(handle);
  file.identified = regular && st.kind == EntryKind::kFile;
  file.volume = st.volume;
  file.fileId = st.fileId;
  if (file.identified) file.hostName = OsNameOfOpen(handle);
  file.held = !regular && OsIsTerminal(handle);
}

void OpenForWriting(Files& files, const Text& name, int number) {
  OpenForWritingUncut(files, name, number);
  if (LastError(files) != kNoError) return;
  CutToLengthZero(files, number);
  if (LastError(files) == kNoError) return;
  const OsError failure = files.failure;  // a file that cannot be emptied is not taken
  CloseFile(files, number);
  files.failure = failure;
}

void CutToLengthZero(Files& files, int number) {
  OpenFile* file = OpenedFile(files, number);
  if (file == nullptr) return;
  const OsStat st = files.fs.os->statOpen(file->handle);
  if (st.kind == EntryKind::kMissing) {
    Record(files, st.error);
  } else if (st.kind == EntryKind::kFile) {
    Record(files, files.fs.os->truncate(file->handle, 0));
  }
}

bool CreateNew(Files& files, const Text& name, int number) {
  if (!MayOpen(files, number)) return true;
  const OsOutput output = HostCreateNew(files.fs, name);
  if (TakeOutput(files, number, output)) return true;
  const OsError& error = output.error;
  return !(error.number == kAccessError && error.code == OsCodeOf(OsReason::kExists));
}

bool CreateUnnamed(Files& files, const Text& name, int number) {
  if (!MayOpen(files, number)) return false;
  const OsOutput output = HostCreateUnnamed(files.fs, name);
  return output.error.number == kNoError && TakeOutput(files, number, output);
}

void PutInPlace(Files& files, int number, const Text& name) {
  OpenFile* file = OpenedFile(files, number);
  if (file == nullptr) return;
  const OsError flushed = Flush(*file);
  Record(files,
         flushed.number != kNoError ? flushed : HostPutInPlace(files.fs, file->handle, name));
}

Text FailureReason(const Files& files) {
  return files.failure.number == kNoError ? Text() : OsErrorText(files.failure.code);
}

FileIdentity IdentityOfOpen(const Files& files, int number) {
  if (!InRange(number) || files.table[number].handle == kNoHandle) return {};
  const OsStat st = files.fs.os->statOpen(files.table[number].handle);
  if (st.kind == EntryKind::kMissing) return {};
  return FileIdentity{true, st.kind == EntryKind::kFile, st.volume, st.fileId};
}

FileStamp StampOfOpen(Files& files, int number, const Text& name) {
  if (!InRange(number) || files.table[number].handle == kNoHandle) return {};
  const OsStat st = files.fs.os->statOpen(files.table[number].handle);
  if (st.kind == EntryKind::kMissing) return {};
  FileStamp stamp{true, st.volume, st.fileId, st.size, st.modifiedNanos};
  FoundFile found;
  const OsError failure = files.failure;
  if (HostFileExists(files.fs, name, &found) && found.identified) {
    stamp.named = true;
    stamp.namedDevice = found.volume;
    stamp.namedInode = found.fileId;
  }
  files.failure = failure;
  return stamp;
}

bool ChangedBetween(const FileStamp& before, const FileStamp& after) {
  if (!before.known || !after.known) return false;
  if (before.size != after.size || before.modifiedNanos != after.modifiedNanos) return true;
  return after.named && (after.namedDevice != before.device || after.namedInode != before.inode);
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

void CloseFile(Files& files, int number) {
  if (!InRange(number) || files.table[number].handle == kNoHandle) return;
  OpenFile& file = files.table[number];
  const OsError flushed = Flush(file);
  const OsError closed = Release(*files.fs.os, file);
  Record(files, flushed.number != kNoError ? flushed : closed);
}

void CloseAllFiles(Files& files) {
  for (int number = 1; number <= kMaxFileNumber; ++number) {
    OpenFile& file = files.table[number];
    if (file.handle != kNoHandle) Release(*files.fs.os, file);
  }
}

void WriteLine(Files& files, int number, std::string_view text) {
  OpenFile* file = OpenedFile(files, number);
  if (file == nullptr) return;
  if (!file->lines) {  // open for reading: the descriptor refuses it
    RecordBadNumber(files);
    NoteWriteFailure(*file, files.failure);
    return;
  }
  if (file->held) {
    file->handed += static_cast<int64_t>(text.size()) + 2;
    file->heldLines.emplace_back(text);
    return;
  }
  if (!LineFits(*file->lines, text.size())) FlushOthers(files, number);
  file->handed += static_cast<int64_t>(text.size()) + 2;
  if (Record(files, AppendLine(*file->lines, text.data(), text.size())) == kNoError) return;
  NoteWriteFailure(*file, files.failure);
}

void FlushOutputs(Files& files) {
  files.failure = OsError{};
  for (int number = 1; number <= kMaxFileNumber; ++number) {
    const OsError error = Flush(files.table[number]);
    if (files.failure.number == kNoError) Record(files, error);
  }
}

void WriteHeldLines(Files& files) {
  for (OpenFile& file : files.table) {
    if (!file.held) continue;
    PutOutHeld(file);
    Flush(file);
  }
}

bool WriteFailed(const Files& files, int number) {
  return InRange(number) && files.table[number].writeFailure.number != kNoError;
}

Text WriteFailureReason(const Files& files, int number) {
  if (!WriteFailed(files, number)) return Text();
  return OsErrorText(files.table[number].writeFailure.code);
}

bool FileExists(Files& files, const Text& name) {
  files.failure = OsError{};
  return HostFileExists(files.fs, name);
}

NotAFile WhatBearsName(Files& files, const Text& name) {
  const OsStat st = HostStatOfName(files.fs, name);
  switch (st.kind) {
    case EntryKind::kMissing:
    case EntryKind::kFile: return NotAFile::kNothing;
    case EntryKind::kDirectory: return NotAFile::kDirectory;
    default: break;
  }
  switch (st.special) {
    case OsSpecial::kFifo: return NotAFile::kFifo;
    case OsSpecial::kDevice: return NotAFile::kDevice;
    case OsSpecial::kSocket: return NotAFile::kSocket;
    case OsSpecial::kNone: break;
  }
  return NotAFile::kOther;
}

void PrefetchLookup(const Files& files, std::string_view name, bool deep) {
  HostPrefetchLookup(files.fs, name, deep);
}

FoundFile FindFirstExisting(Files& files, const Text* prefixes, int count, const Text& name) {
  files.failure = OsError{};
  FoundFile found = HostFindFirstExisting(files.fs, prefixes, count, name);
  if (!found.identified && !found.measuredOnly) return found;
  // An output's own lines may still be gathered in memory: its length on
  // the disk would leave them out.
  for (const OpenFile& file : files.table) {
    if (!file.identified || file.handle == kNoHandle) continue;
    const bool same = found.identified ? file.fileId == found.fileId && file.volume == found.volume
                                       : HostFoundIsOpen(files.fs, file.hostName);
    if (same) {
      found.length = file.handed;
      break;
    }
  }
  return found;
}

void CheckDirectories(Files& files, const Text* prefixes, int count) {
  HostCheckDirectories(files.fs, prefixes, count);
}

uint64_t EmptyDirectories(Files& files, const Text* prefixes, int count) {
  return HostEmptyDirectories(files.fs, prefixes, count);
}

std::vector<DirReport> DirectoryReports(const Files& files) {
  return HostDirectoryReports(files.fs);
}

void ReplaceFile(Files& files, const Text& from, const Text& to) {
  Record(files, HostReplace(files.fs, from, to));
}

void MarkFoundFiles(Files& files) { HostMarkFoundFiles(files.fs); }

std::vector<UnreachedFile> UnreachedFiles(Files& files, const Text* prefixes, int count) {
  return HostUnreachedFiles(files.fs, prefixes, count);
}

void DeleteIfSame(Files& files, const Text& name, const FileIdentity& identity) {
  Record(files, identity.known ? HostDeleteIfSame(files.fs, name, identity.device, identity.inode)
                               : OsFailure(OsReason::kNoSuchFile, kFileNotFound));
}

bool SameFile(Files& files, const Text& first, const Text& second) {
  return HostSameFile(files.fs, first, second);
}

Text SpelledOnDisk(Files& files, const Text& name, NameUse use) {
  return HostDiskSpelling(files.fs, name, use == NameUse::kWriting);
}

int LastError(const Files& files) { return files.failure.number; }

std::string_view UnreadInBlock(const Files& files, int number) {
  if (!InRange(number)) return {};
  const OpenFile& file = files.table[number];
  if (file.handle == kNoHandle || !file.read.bytes) return {};
  return std::string_view(file.read.bytes.get() + file.read.at, file.read.len - file.read.at);
}

OpenFile* OpenedFile(Files& files, int number) {
  files.failure = OsError{};
  if (!InRange(number) || files.table[number].handle == kNoHandle) {
    RecordBadNumber(files);
    return nullptr;
  }
  return &files.table[number];
}

}  // namespace lstchk
