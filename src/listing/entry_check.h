// Looking a file entry up in the download directories, and rebuilding a
// found entry with the file's current size.
#ifndef LSTCHK_LISTING_ENTRY_CHECK_H
#define LSTCHK_LISTING_ENTRY_CHECK_H

#include "listing/line_context.h"
#include "listing/line_kind.h"

namespace lstchk {

struct EntryOutcome {
  bool found = false;
  Text line;  // the rebuilt line when found, else the line exactly as read
};

// The first candidate (directory prefix + lookupName, slots 1 to
// directoryCount in order) that FileExists accepts, or an empty text.
// A name holding \, / or : is never looked up.
Text FindInDownloadDirs(LineContext& context, const Text& lookupName);

// Looks the entry up, measures a found file by the stat that confirms it
// (kSizeProbeFile is not needed for it), shows the outcome in the Last file
// found or Not Found box and gives the line to be written. Changes no
// state but the scratch buffers.
EntryOutcome CheckEntry(LineContext& context, const Text& line, const EntryFields& fields);

// CheckEntry without copying the line: true for a found entry, whose
// rewritten line is then in context.scratch.rebuilt (its storage
// reused); for an entry not found the line as read is the one to write and
// the scratch line is left alone.
bool CheckEntryInto(LineContext& context, const EntryFields& fields);

}  // namespace lstchk

#endif
