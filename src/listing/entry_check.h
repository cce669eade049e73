// Looking a file entry up in the download directories, and rebuilding a
// found entry with the file's current size.
#ifndef LSTCHK_LISTING_ENTRY_CHECK_H
#define LSTCHK_LISTING_ENTRY_CHECK_H

#include "listing/line_kind.h"
#include "run/run.h"

namespace lstchk {

struct EntryOutcome {
  bool found = false;
  Text line;  // the rebuilt line when found, else the line exactly as read
};

// The first candidate (directory prefix + lookupName, slots 1 to
// directoryCount in order) that FileExists accepts, or an empty text.
// A name holding \, / or : is never looked up.
Text FindInDownloadDirs(Run& run, const Text& lookupName);

// Looks the entry up, measures a found file by the stat that confirms it
// (file number 4 is not needed for it), shows the outcome in the Last file
// found or Not Found box and gives the line to be written. Changes no run
// state.
EntryOutcome CheckEntry(Run& run, const Text& line, const EntryFields& fields);

// CheckEntry without copying the line: true for a found entry, whose
// rewritten line is then in `rebuilt` (its storage reused); for an entry
// not found the line as read is the one to write and `rebuilt` is left
// alone. Uses run.state.scratch.shown on the way, so it may not be passed
// in.
bool CheckEntryInto(Run& run, const EntryFields& fields, Text& rebuilt);

}  // namespace lstchk

#endif
