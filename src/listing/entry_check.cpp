#include "listing/entry_check.h"

#include <algorithm>

#include "listing/routing.h"

namespace lstchk {

namespace {

constexpr int kNotFoundRow = 21;
constexpr int kNotFoundColumn = 34;
constexpr int kFoundRow = 16;
constexpr int kBoxAttribute = 14;
constexpr size_t kNameWidth = 12;
constexpr size_t kPlainSizeWidth = 9;
constexpr size_t kPrefixedSizeWidth = 8;

// A separator or a drive colon would let a listing line reach outside the
// download directories.
bool IsPlainName(const Text& lookupName) {
  return lookupName.find_first_of("\\/:") == Text::npos;
}

// Leaves the first candidate that names a file in `candidate`.
bool FindInto(Run& run, const Text& lookupName, Text& candidate) {
  if (!IsPlainName(lookupName)) return false;
  const int last = std::min<int>(run.settings.directoryCount, kMaxDirectories);
  if (last < 1) return false;
  // The same answer as FileExists on each directory + name in slot order.
  const int at = FindFirstExisting(run.files, &run.settings.downloadDirs[1], last, lookupName);
  if (at < 0) return false;
  candidate.assign(run.settings.downloadDirs[at + 1]);
  candidate.append(lookupName);
  return true;
}

void ShowNotFound(Screen& screen, const Text& lookupName) {
  static const Text blanks(kNameWidth, ' ');
  WriteAt(screen, blanks, kNotFoundRow, kNotFoundColumn, kBoxAttribute);
  WriteAt(screen, lookupName, kNotFoundRow, kNotFoundColumn, kBoxAttribute);
  PlaceCursor(screen, kNotFoundRow,
              kNotFoundColumn + static_cast<int>(lookupName.size()));
}

// The probe is opened shared and closed at once; a file that cannot be
// opened (a pattern, a file held by another program) measures 0.
int64_t MeasureFile(Files& files, const Text& path) {
  OpenForReading(files, path, kProbeFile);
  const int64_t length = FileSize(files, kProbeFile);
  CloseFile(files, kProbeFile);
  return length;
}

void ShowFound(Run& run, const Text& foundPath, const Text& sizeText) {
  Text& shown = run.state.scratch.shown;
  const ProgressGeometry& box = run.geometry;
  shown.assign(static_cast<size_t>(std::max(box.foundBoxWidth - 1, 0)), ' ');
  WriteAt(run.screen, shown, kFoundRow, box.foundTextCol, kBoxAttribute);
  shown.assign(foundPath);
  shown.append(" = ");
  shown.append(sizeText);
  shown.append(" bytes");
  WriteAt(run.screen, shown, kFoundRow, box.foundTextCol, kBoxAttribute);
  PlaceCursor(run.screen, kFoundRow,
              box.foundTextCol + static_cast<int>(shown.size()));
}

// Digits that do not fit the size field are never cut (that would write a
// wrong size). Readers find the rest of an entry by its column, so the
// extra digits take the name's padding first, down to the one blank that
// keeps the name apart from them; only what is still missing moves the
// rest of the line right.
void Rebuild(const EntryFields& fields, const Text& sizeText, Text& rebuilt) {
  const size_t nameSize = fields.lookupName.size();
  const size_t sizeWidth = fields.equalsPrefix ? kPrefixedSizeWidth : kPlainSizeWidth;
  const size_t extra = sizeText.size() > sizeWidth ? sizeText.size() - sizeWidth : 0;
  const size_t spare = nameSize + 1 < kNameWidth ? kNameWidth - nameSize - 1 : 0;
  const size_t nameWidth = kNameWidth - std::min(extra, spare);
  rebuilt.clear();
  if (fields.equalsPrefix) rebuilt.push_back('=');
  rebuilt.append(fields.lookupName);
  if (nameSize < nameWidth) rebuilt.append(nameWidth - nameSize, ' ');
  if (sizeText.size() < sizeWidth) rebuilt.append(sizeWidth - sizeText.size(), ' ');
  rebuilt.append(sizeText);
  rebuilt.append(fields.restField);
}

}  // namespace

Text FindInDownloadDirs(Run& run, const Text& lookupName) {
  Text candidate;
  if (!FindInto(run, lookupName, candidate)) candidate.clear();
  return candidate;
}

bool CheckEntryInto(Run& run, const EntryFields& fields, Text& rebuilt) {
  Text& foundPath = run.state.scratch.candidate;
  if (!FindInto(run, fields.lookupName, foundPath)) {
    ShowNotFound(run.screen, fields.lookupName);
    return false;
  }
  const Text sizeText = IntToText(MeasureFile(run.files, foundPath));
  ShowFound(run, foundPath, sizeText);
  Rebuild(fields, sizeText, rebuilt);
  return true;
}

EntryOutcome CheckEntry(Run& run, const Text& line, const EntryFields& fields) {
  EntryOutcome outcome;
  outcome.found = CheckEntryInto(run, fields, outcome.line);
  if (!outcome.found) outcome.line = line;
  return outcome;
}

}  // namespace lstchk
