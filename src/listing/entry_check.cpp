#include "listing/entry_check.h"

#include <algorithm>

#include "screen/progress_screen.h"

namespace lstchk {

namespace {

constexpr size_t kNameWidth = 12;
constexpr size_t kPlainSizeWidth = 9;
constexpr size_t kPrefixedSizeWidth = 8;

// A separator or a drive colon would let a listing line reach outside the
// download directories.
bool IsPlainName(const Text& lookupName) { return lookupName.find_first_of("\\/:") == Text::npos; }

// The slot (1 to directoryCount) of the first download directory holding
// the file, 0 for none, and the file's length.
struct Found {
  int slot = 0;
  int64_t length = 0;
};

// The same answer as FileExists on each directory + name in slot order;
// the stat that confirms the file also measures it.
Found Find(LineContext& context, const Text& lookupName) {
  if (!IsPlainName(lookupName)) return {};
  const int last = std::min<int>(context.settings.directoryCount, kMaxDirectories);
  if (last < 1) return {};
  const FoundFile found =
      FindFirstExisting(context.files, &context.settings.downloadDirs[1], last, lookupName);
  return Found{found.at + 1, found.length};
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

EntryOutcome CheckEntry(LineContext& context, std::string_view line, const EntryFields& fields) {
  // Finding the file and measuring it are one step: the stat that confirms
  // the file gives its length, so no file is opened to measure it, and a
  // file the program may not read still shows its true size (a pattern,
  // which names no one file, shows 0).
  const Found found = Find(context, fields.lookupName);
  if (found.slot == 0) {
    if (context.showProgress) ShowNotFound(context.screen, fields.lookupName);
    context.checkingShown = -1;
    return {false, 0, line};
  }
  const Text sizeText = IntToText(found.length);
  context.checkingShown = -1;
  if (context.showProgress)
    ShowFound(context.screen, context.geometry, context.settings.downloadDirs[found.slot],
              fields.lookupName, sizeText, context.scratch.shown);
  Rebuild(fields, sizeText, context.scratch.rebuilt);
  return {true, found.slot, context.scratch.rebuilt};
}

}  // namespace lstchk
