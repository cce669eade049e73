// The dialog that writes LSTCHK.CNF when it is missing.
#ifndef LSTCHK_RUN_SETUP_DIALOG_H
#define LSTCHK_RUN_SETUP_DIALOG_H

#include "run/run.h"

namespace lstchk {

// Asks for the settings, writes each line as its answer is accepted, reads
// the file back and keeps it on Y or deletes it on N (or at the end of the
// input). The program ends after it, whatever happened: with exit status 0
// only when the file was saved whole.
void RunSetupDialog(Run& run);

}  // namespace lstchk

#endif
