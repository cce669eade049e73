#include "run/unlisted.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/archive.h"
#include "host/clock.h"
#include "host/dos_name.h"
#include "host/exit_actions.h"
#include "host/unnamed_file.h"
#include "listing/entry_check.h"
#include "textio/file_numbers.h"

namespace lstchk {

namespace {

constexpr size_t kShortestLine = 32;
constexpr size_t kNameWidth = 12;
constexpr int kMaxDescriptionLines = 10;

// One file no entry names, as it goes into the file.
struct Unreached {
  UnreachedFile file;
  int64_t size = 0;
  int64_t modified = 0;               // wall-clock nanoseconds
  Text entryName;                     // the name the entry is to carry
  const char* notListable = nullptr;  // why no entry can name it; nullptr: it can
  std::vector<Text> description;      // from its FILE_ID.DIZ
};

Text Filled(Text line) {
  if (line.size() < kShortestLine) line.resize(kShortestLine, ' ');
  return line;
}

Text TwoDigits(int n) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02d", ((n % 100) + 100) % 100);
  return digits;
}

// MM-DD-YY, in the host's time zone.
Text ShortDate(int64_t wallNanos) {
  const LocalDay day = LocalDayOf(wallNanos);
  return TwoDigits(day.month) + "-" + TwoDigits(day.day) + "-" + TwoDigits(day.year);
}

Text LongDate(int64_t wallNanos) {
  const LocalDay day = LocalDayOf(wallNanos);
  return std::to_string(day.year) + "-" + TwoDigits(day.month) + "-" + TwoDigits(day.day);
}

// Why a name cannot stand in an entry's name field and be looked up as
// itself; nullptr when it can.
const char* NotListable(const std::string& name) {
  if (name.size() > kNameWidth) return "longer than 12 characters";
  for (unsigned char c : name)
    if (c < 32) return "a control character in the name";
  // Read back, such a line would be a description, marker or pass line or
  // a prefixed entry, lose its trailing blanks, or never be looked up.
  if (name.find_first_of(" =\\*", 0) == 0 || name.back() == ' ' ||
      name.find_first_of("\\/:?*") != std::string::npos)
    return "a character no entry name can hold";
  return nullptr;
}

// The name shown in a pass line, with no byte that would end or break it.
Text Shown(const std::string& name) {
  Text shown = name;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  return shown;
}

// The files no entry reached, measured; those that are the run's own
// files or no longer regular files are left out.
std::vector<Unreached> Gather(Run& run) {
  Files& files = run.files;
  const int count = std::min<int>(run.settings.directoryCount, kMaxDirectories);
  const FileIdentity own[] = {IdentityOfOpen(files, kListingFile), run.settingsFile,
                              IdentityOfOpen(files, kNewListingFile),
                              IdentityOfOpen(files, kTrashFile)};
  const Text& unlistedPath = run.unlisted.path;
  const Text unlistedLast = UpperCase(unlistedPath.substr(ScanName(unlistedPath).dirLength));
  std::vector<Unreached> out;
  if (count < 1) return out;
  ProbedDirectory held;
  for (UnreachedFile& file : UnreachedFiles(files, &run.settings.downloadDirs[1], count)) {
    const ProbedFile probed = ProbeFile(held, file.path, file.name.size());
    const OsStat& st = probed.st;
    if (st.kind != EntryKind::kFile) continue;
    const FileIdentity identity{true, true, st.volume, st.fileId};
    if (std::any_of(std::begin(own), std::end(own),
                    [&](const FileIdentity& o) { return SameIdentity(o, identity); }))
      continue;
    const Text dosName = run.settings.downloadDirs[file.at + 1] + file.name;
    if (UpperCase(file.name) == unlistedLast && SameFile(files, dosName, run.unlisted.path))
      continue;
    Unreached u;
    u.size = st.size;
    u.modified = st.modifiedNanos;
    u.notListable = NotListable(file.name);
    u.entryName = file.caseTwin ? file.name : UpperCase(file.name);
    if (probed.described) u.description = DescriptionLines(probed.description);
    u.file = std::move(file);
    out.push_back(std::move(u));
  }
  // Newest first, then by name.
  std::stable_sort(out.begin(), out.end(), [](const Unreached& a, const Unreached& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    return a.file.name < b.file.name;
  });
  return out;
}

// The entry line and its description lines for one file; true when a
// FILE_ID.DIZ gave its description.
bool AddEntry(Run& run, const Unreached& u, std::vector<Text>& lines) {
  const std::vector<Text>& description = u.description;
  Text rest = "  " + ShortDate(u.modified) + "  ";
  if (!description.empty()) rest += description.front();
  Text line;
  BuildEntryLine(false, u.entryName, IntToText(u.size), rest, line);
  lines.push_back(Filled(line));
  for (size_t i = 1; i < description.size(); ++i) lines.push_back(Filled(" " + description[i]));
  if (u.file.shadowedAt >= 0)
    lines.push_back(" Also in " + run.settings.downloadDirs[u.file.shadowedAt + 1] +
                    ": an entry of this name finds the file there.");
  return !description.empty();
}

// The whole file, line by line, without line ends.
std::vector<Text> Compose(Run& run, const std::vector<Unreached>& unreached) {
  std::vector<Text> lines;
  lines.push_back("\\ FMS TOP: files on the disks that no entry named, " + LongDate(WallNow()));
  for (const Unreached& u : unreached) {
    if (u.notListable != nullptr) continue;
    if (AddEntry(run, u, lines)) ++run.unlisted.described;
  }
  for (const Unreached& u : unreached) {
    if (u.notListable == nullptr) continue;
    lines.push_back(Filled("* Not listable here: " + run.settings.downloadDirs[u.file.at + 1] +
                           Shown(u.file.name) + " (" + u.notListable + ")"));
  }
  run.unlisted.files = static_cast<int64_t>(unreached.size());
  return lines;
}

// A temporary file beside the unlisted file, made afresh; empty when none
// could be made (the failure is recorded).
Text CreateTemporary(Files& files, const Text& path) {
  for (int i = 0; i < kTemporaryTries; ++i) {
    const Text name = TemporaryName(path, i);
    if (CreateNew(files, name, kUnlistedFile)) return LastError(files) > 0 ? Text() : name;
  }
  return Text();
}

void WriteLines(Files& files, const std::vector<Text>& lines) {
  for (const Text& line : lines) WriteLine(files, kUnlistedFile, line);
}

// Writes the lines into a file without a name and gives it the unlisted
// file's name: a kill on the way leaves nothing. False when the host made
// no such file, or it could not be put in place (nothing is left then).
bool WrittenUnnamed(Files& files, const Text& path, const std::vector<Text>& lines) {
  if (!CreateUnnamed(files, path, kUnlistedFile)) return false;
  WriteLines(files, lines);
  PutInPlace(files, kUnlistedFile, path);
  const bool placed = LastError(files) <= 0;
  CloseFile(files, kUnlistedFile);
  return placed && LastError(files) <= 0;
}

// Writes the lines to a temporary file and puts it in the place of the
// unlisted file; the reason when that failed, with nothing left behind.
// A temporary file a killed run left is not this run's to delete: the
// next free name is taken.
Text WrittenByTemporary(Files& files, const Text& path, const std::vector<Text>& lines) {
  const Text temporary = CreateTemporary(files, path);
  if (temporary.empty()) return FailureReason(files);
  const FileIdentity own = IdentityOfOpen(files, kUnlistedFile);
  WriteLines(files, lines);
  CloseFile(files, kUnlistedFile);
  Text failure = WriteFailureReason(files, kUnlistedFile);
  if (failure.empty()) {
    ReplaceFile(files, temporary, path);
    if (LastError(files) <= 0) return Text();
    failure = FailureReason(files);
  }
  DeleteIfSame(files, temporary, own);
  return failure;
}

// A device or a FIFO is written into as it is, as the other outputs are:
// nothing is put in its place.
Text WrittenInto(Files& files, const Text& path, const std::vector<Text>& lines) {
  OpenForWriting(files, path, kUnlistedFile);
  if (LastError(files) > 0) return FailureReason(files);
  WriteLines(files, lines);
  CloseFile(files, kUnlistedFile);
  Text failure = WriteFailureReason(files, kUnlistedFile);
  return failure.empty() ? FailureReason(files) : failure;
}

// The whole file in the place of the unlisted file; the reason when that
// failed. An unnamed file is tried first, and where the host made none or
// it failed, a temporary one, whose failure is the one told.
Text WriteWhole(Run& run, const std::vector<Text>& lines) {
  Files& files = run.files;
  const Text& path = run.unlisted.path;
  const NotAFile bears = WhatBearsName(files, path);
  if (bears != NotAFile::kNothing && bears != NotAFile::kDirectory)
    return WrittenInto(files, path, lines);
  if (WrittenUnnamed(files, path, lines)) return Text();
  return WrittenByTemporary(files, path, lines);
}

}  // namespace

std::vector<Text> DescriptionLines(std::string_view diz) {
  std::vector<Text> lines;
  for (size_t at = 0; at < diz.size();) {
    const size_t end = std::min(diz.find_first_of("\r\n", at), diz.size());
    Text line(diz.substr(at, end - at));
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty() || !lines.empty()) lines.push_back(std::move(line));
    at = end + (diz.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  // The first ten, and of them none empty at the end.
  if (lines.size() > kMaxDescriptionLines) lines.resize(kMaxDescriptionLines);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

void PrepareUnlisted(Run& run) {
  if (run.unlisted.wanted) MarkFoundFiles(run.files);
}

void WriteUnlisted(Run& run, const ScanEnd& end) {
  Unlisted& unlisted = run.unlisted;
  if (!unlisted.wanted) return;
  if (end.stop != ScanStop::kNaturalEnd || end.longLine != 0) {
    unlisted.checkIncomplete = true;
    return;
  }
  // A listing changed meanwhile may name files the check never saw named.
  if (end.listingChanged) {
    unlisted.listingChanged = true;
    return;
  }
  // A break now waits until the file is in place or gone: no temporary
  // file is left behind by it.
  DeferBreaks(true);
  const std::vector<Text> lines = Compose(run, Gather(run));
  unlisted.failure = WriteWhole(run, lines);
  unlisted.written = unlisted.failure.empty();
  DeferBreaks(false);
}

}  // namespace lstchk
