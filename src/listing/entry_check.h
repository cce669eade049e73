// Looking a file entry up in the download directories, and rebuilding a
// found entry with the file's current size.
#ifndef LSTCHK_LISTING_ENTRY_CHECK_H
#define LSTCHK_LISTING_ENTRY_CHECK_H

#include "listing/line_context.h"
#include "listing/line_kind.h"

namespace lstchk {

// The line an entry check hands back is either the rewritten entry, in
// context.scratch.rebuilt (good until the next line is checked), or the
// line exactly as read: nothing is copied.
struct EntryOutcome {
  bool found = false;
  int slot = 0;  // the download directory (1 to directoryCount) that holds the file; 0 for none
  std::string_view line;  // the line to be written
};

// Looks the entry up in the download directories (slots 1 to
// directoryCount in order, the first that holds the file; a name holding
// \, / or : is never looked up), measures a found file by the stat that
// confirms it, shows the outcome in the Last file found or Not Found box
// and gives the line to be written. Changes no state but the scratch
// buffers; for an entry not found the scratch line is left alone.
EntryOutcome CheckEntry(LineContext& context, std::string_view line, const EntryFields& fields);

}  // namespace lstchk

#endif
