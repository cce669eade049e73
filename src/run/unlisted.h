// The unlisted file: the files of the download directories that no entry
// of the listing reached, as entries ready to append to the listing.
#ifndef LSTCHK_RUN_UNLISTED_H
#define LSTCHK_RUN_UNLISTED_H

#include <string_view>
#include <vector>

#include "run/run.h"
#include "run/scan.h"

namespace lstchk {

// The description lines of a FILE_ID.DIZ: at most ten, each without its
// trailing blanks, control bytes shown as blanks, the empty lines at the
// start and end dropped (an empty one inside is kept, as an empty text).
// Lines end at CR LF, CR or LF.
std::vector<Text> DescriptionLines(std::string_view diz);

// Before the scan: the lookups are to mark the files they find.
void PrepareUnlisted(Run& run);
// After the scan: when it reached the listing's natural end, writes
// run.unlisted.path whole (a temporary file renamed over it, so that a
// failed or ended run leaves no half file) and fills run.unlisted with
// what was written; otherwise leaves the file alone and says so there.
void WriteUnlisted(Run& run, const ScanEnd& end);

}  // namespace lstchk

#endif
