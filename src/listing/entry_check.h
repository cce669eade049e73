// Looking a file entry up in the download directories, and rebuilding a
// found entry with the file's current size.
#ifndef LSTCHK_LISTING_ENTRY_CHECK_H
#define LSTCHK_LISTING_ENTRY_CHECK_H

#include <string_view>

#include "listing/line_context.h"
#include "listing/line_kind.h"
#include "listing/line_scratch.h"

namespace lstchk {

// The line an entry check hands back is either the rewritten entry, in
// context.scratch.rebuilt, or the line exactly as read: nothing is copied.
struct EntryOutcome {
  bool found = false;
  int slot = 0;      // the download directory (1 to directoryCount) that holds the file; 0 for none
  ScratchLine line;  // the line to be written
};

// The entry line for a file of the size given in digits: an equals sign
// first for a prefixed entry, the name left-aligned in its 12 columns, the
// size right-aligned in its field (9 columns, 8 after an equals sign, so
// that it ends in column 21), then the rest. A size wider than its field
// is never cut and never takes a column of the name: it runs on past
// column 21 and moves the rest right by its extra digits, which
// ClassifyLine takes into the size field again when the line is read. A
// name longer than 12 bytes makes no entry: false, the line left empty.
bool BuildEntryLine(bool equalsPrefix, std::string_view name, std::string_view sizeText,
                    std::string_view rest, Text& line);

// Looks the entry up in the download directories (slots 1 to
// directoryCount in order, the first that holds the file; a name holding
// \, / or : is never looked up), measures a found file by the stat that
// confirms it, shows the outcome in the Last file found or Not Found box
// and gives the line to be written. Changes no state but the scratch
// buffers; for an entry not found the scratch line is left alone.
EntryOutcome CheckEntry(LineContext& context, std::string_view line, const EntryFields& fields);

}  // namespace lstchk

#endif
