// The program from start-up to the end. PrintSummary is defined in
// summary.cpp.
#ifndef LSTCHK_RUN_PROGRAM_H
#define LSTCHK_RUN_PROGRAM_H

#include <array>

#include "run/command_line.h"
#include "run/run.h"
#include "run/scan.h"
#include "version.h"

namespace lstchk {

// The last lines of the closing summary.
constexpr std::array<const char*, 4> kSignOffLines = {
    "Look over the files not found before the new FMS directory",
    "takes the place of the old one, and run LSTCHK again",
    "whenever files are added, moved or deleted, so that the",
    "listing stays in step with the disks.",
};

// The whole program for one command line: setup dialog or verification,
// every refusal with its message, the scan and the summary. Returns when
// the program is to end, with run.exitStatus set; files are left open for
// EndProgram. --help and --version print the usage or the title and
// nothing else, and a word of the form --word that is no option, or a
// fourth name, is refused on the standard error: the screen is not touched.
void RunProgram(Run& run, const CommandLine& commandLine);
// The closing summary and the line of the entry counts; after them a
// warning when the scan stopped before the listing's natural end, one when
// a line was cut at 16 MiB, the lines of the download directories that
// could not be used or held no file, one when description lines reached
// neither output, then one for each output file a write failed. Each sets
// the exit status 1.
void PrintSummary(Run& run, const ScanEnd& end);
// Closes every file and hands the terminal back; gives the exit status,
// or ends the program by the break that stopped the scan.
int EndProgram(Run& run);

}  // namespace lstchk

#endif
