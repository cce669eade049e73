// The program from start-up to the end.
#ifndef LSTCHK_RUN_PROGRAM_H
#define LSTCHK_RUN_PROGRAM_H

#include <array>

#include "run/run.h"
#include "run/version.h"

namespace lstchk {

// The last lines of the closing summary.
constexpr std::array<const char*, 4> kSignOffLines = {
    "Look over the files not found before the new FMS directory",
    "takes the place of the old one, and run LSTCHK again",
    "whenever files are added, moved or deleted, so that the",
    "listing stays in step with the disks.",
};

// The whole program for one command tail: setup dialog or verification,
// every refusal with its message, the scan and the summary. Returns when
// the program is to end (always with exit status 0); files are left open
// for EndProgram. A tail of exactly "--help" or "--version" prints the
// usage or the title and nothing else: the screen is not touched.
void RunProgram(Run& run, const Text& commandTail);
// The closing summary, with a warning for each output file a write failed.
void PrintSummary(Run& run);
// Closes every file and hands the terminal back; the exit status is 0.
int EndProgram(Run& run);

}  // namespace lstchk

#endif
