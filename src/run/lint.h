// The lint: every line of a listing that a check would stop at or lose,
// found in one pass over the listing alone.
#ifndef LSTCHK_RUN_LINT_H
#define LSTCHK_RUN_LINT_H

#include <cstdint>
#include <functional>

#include "run/run.h"

namespace lstchk {

struct LintFinding {
  int64_t line = 0;  // from 1; 0 for the listing as a whole
  Text reason;
};

// Reads the listing open as kListingFile to its end and hands each line a
// check would stop at, cut or lose to `take`, in listing order. A fault is
// looked for past an earlier one as if that one were mended: a short line
// filled with blanks to 32 characters, a missing last line end added.
// False when reading failed (LastError and FailureReason tell why); the
// findings before it were handed over.
bool LintListing(Files& files, const std::function<void(const LintFinding&)>& take);

// --lint: the listing named by the word, or when it is empty the one
// LSTCHK.CNF names, is read and nothing else (no download directory, no
// output, no screen). Prints "L:N: reason" for each finding. Exit status 0
// with no line printed, 1 with some, 2 when the listing cannot be read or
// the answer not written.
void RunLint(Run& run, const Text& listingWord);

}  // namespace lstchk

#endif
