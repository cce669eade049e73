#include "listing/entry_check.h"

#include <algorithm>

#include "screen/progress_screen.h"
#include "textio/file_numbers.h"

namespace lstchk {

namespace {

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

}  // namespace

bool BuildEntryLine(bool equalsPrefix, std::string_view name, std::string_view sizeText,
                    std::string_view rest, Text& line) {
  line.clear();
  if (name.size() > kEntryNameWidth) return false;
  const size_t sizeWidth = equalsPrefix ? kPrefixedSizeWidth : kPlainSizeWidth;
  if (equalsPrefix) line.push_back('=');
  line.append(name);
  line.append(kEntryNameWidth - name.size(), ' ');
  if (sizeText.size() < sizeWidth) line.append(sizeWidth - sizeText.size(), ' ');
  line.append(sizeText);
  line.append(rest);
  return true;
}

EntryOutcome CheckEntry(LineContext& context, std::string_view line, const EntryFields& fields) {
  // Finding the file and measuring it are one step: the stat that confirms
  // the file gives its length, so no file is opened to measure it, and a
  // file the program may not read still shows its true size (a pattern,
  // which names no one file, shows 0).
  // The next entry's lookup starts loading what it reads, far out of the
  // processor's caches with a large board: its first load while this entry
  // is looked up and measured, which gives it the time to arrive, and the
  // second, which needs the first, once this entry's own lookup is done.
  const std::string_view next = UpcomingEntryName(UnreadInBlock(context.files, kListingFile));
  PrefetchLookup(context.files, next, false);
  const Found found = Find(context, fields.lookupName);
  PrefetchLookup(context.files, next, true);
  // A found text may run over the Checking box: it is drawn again for
  // the next line.
  context.checkingShown = -1;
  if (found.slot == 0) {
    if (context.showProgress) ShowNotFound(context.screen, fields.lookupName);
    return {false, 0, ScratchLine{line}};
  }
  const Text sizeText = IntToText(found.length);
  if (context.showProgress)
    ShowFound(context.screen, context.geometry, context.settings.downloadDirs[found.slot],
              fields.lookupName, sizeText);
  BuildEntryLine(fields.equalsPrefix, fields.lookupName, sizeText, fields.restField,
                 context.scratch.rebuilt);
  return {true, found.slot, ScratchLine{context.scratch.rebuilt}};
}

}  // namespace lstchk
