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

// The slot (1 to directoryCount) of the first download directory holding
// the file, 0 for none, and the file's length.
struct Found {
  int slot = 0;
  int64_t length = 0;
};

// The same answer as FileExists on each directory + name in slot order;
// the stat that confirms the file also measures it.
Found Find(Run& run, const Text& lookupName) {
  if (!IsPlainName(lookupName)) return {};
  const int last = std::min<int>(run.settings.directoryCount, kMaxDirectories);
  if (last < 1) return {};
  const FoundFile found =
      FindFirstExisting(run.files, &run.settings.downloadDirs[1], last, lookupName);
  return Found{found.at + 1, found.length};
}

void ShowNotFound(Screen& screen, const Text& lookupName) {
  static const Text blanks(kNameWidth, ' ');
  WriteAt(screen, blanks, kNotFoundRow, kNotFoundColumn, kBoxAttribute);
  WriteAt(screen, lookupName, kNotFoundRow, kNotFoundColumn, kBoxAttribute);
  PlaceCursor(screen, kNotFoundRow,
              kNotFoundColumn + static_cast<int>(lookupName.size()));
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

// Digits that do not fit the size field widen it: cutting them would
// write a wrong size, so the rest of the line moves right instead.
void Rebuild(const EntryFields& fields, const Text& sizeText, Text& rebuilt) {
  rebuilt.clear();
  if (fields.equalsPrefix) rebuilt.push_back('=');
  rebuilt.append(fields.lookupName);
  if (fields.lookupName.size() < kNameWidth)
    rebuilt.append(kNameWidth - fields.lookupName.size(), ' ');
  const size_t width = fields.equalsPrefix ? kPrefixedSizeWidth : kPlainSizeWidth;
  if (sizeText.size() < width) rebuilt.append(width - sizeText.size(), ' ');
  rebuilt.append(sizeText);
  rebuilt.append(fields.restField);
}

}  // namespace

Text FindInDownloadDirs(Run& run, const Text& lookupName) {
  const Found found = Find(run, lookupName);
  return found.slot > 0 ? run.settings.downloadDirs[found.slot] + lookupName : Text();
}

bool CheckEntryInto(Run& run, const EntryFields& fields, Text& rebuilt) {
  // Finding the file and measuring it are one step: the stat that confirms
  // the file gives its length, so the size probe (file number 4) is never
  // opened, and a file the program may not read still shows its true size
  // (a pattern, which names no one file, shows 0).
  const Found found = Find(run, fields.lookupName);
  if (found.slot == 0) {
    ShowNotFound(run.screen, fields.lookupName);
    return false;
  }
  Text& foundPath = run.state.scratch.candidate;
  foundPath.assign(run.settings.downloadDirs[found.slot]);
  foundPath.append(fields.lookupName);
  const Text sizeText = IntToText(found.length);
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
