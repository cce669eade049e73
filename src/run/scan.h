// The scan: the three files opened, the listing fed line by line to the
// line processor, and the stop rules of the loop.
#ifndef LSTCHK_RUN_SCAN_H
#define LSTCHK_RUN_SCAN_H

#include "run/run.h"

namespace lstchk {

// Opens the listing as file 1 and creates the new listing and the trash
// file as files 2 and 3. Returns false after clearing the screen and
// printing the message of an output that cannot be created.
bool OpenScanFiles(Run& run);
// Reads the listing until the data ends, a read fails, Esc is waiting or a
// line is shorter than 32 bytes; every line before that is processed.
void ScanListing(Run& run);

}  // namespace lstchk

#endif
