// The scan: the three files opened, the listing fed line by line to the
// line processor, and the stop rules of the loop.
#ifndef LSTCHK_RUN_SCAN_H
#define LSTCHK_RUN_SCAN_H

#include <cstdint>

#include "host/exit_actions.h"
#include "run/run.h"

namespace lstchk {

// Why the scan stopped. Only kNaturalEnd means that every line of the
// listing reached an output.
enum class ScanStop {
  kNaturalEnd,        // the data ended after a line end, or after a short last line
  kCtrlZInside,       // a Ctrl-Z ended the data, and more text follows it
  kShortLine,         // a line shorter than 32 bytes with more text after it
  kNoCrLineEnds,      // the data ended inside a line, and the listing has no CR at all
  kUnterminatedLine,  // the data ended inside a line that holds something
  kReadFailure,       // reading failed with an error other than the end of the data
  kEsc,               // Esc was waiting
  kBreak,             // a break (Ctrl-C, SIGTERM, SIGHUP) came during the scan
};

struct ScanEnd {
  ScanStop stop = ScanStop::kNaturalEnd;
  int64_t lineNumber = 0;       // the listing line (from 1) at which it stopped
  int error = 0;                // kReadFailure: the error number
  Break by = Break::kNone;      // kBreak: which one
  int64_t longLine = 0;         // the first processed line cut at 16 MiB; 0 for none
  int64_t longLines = 0;        // how many processed lines were cut at 16 MiB
  bool listingChanged = false;  // another program changed or replaced the listing meanwhile
  uint64_t emptyDirs = 0;       // the download directories (bit i: slot i + 1) that held
                                // no file when the scan began
};

// Opens the listing as file 1 and the new listing and the trash file as
// files 2 and 3, and empties the outputs only once the open files are
// known to be neither the listing, LSTCHK.CNF nor each other. Returns false
// after clearing the screen and printing the message of a listing that
// cannot be opened or an output that cannot be created or is refused.
bool OpenScanFiles(Run& run);
// Reads the listing until the data ends, a read fails, Esc is waiting, a
// break has come or a line is shorter than 32 bytes; every line before
// that is processed. During the scan the first break is only recorded
// (DeferBreaks), to be ended by after the summary. The description lines
// still held then are counted in run.state.lost.
ScanEnd ScanListing(Run& run);

}  // namespace lstchk

#endif
