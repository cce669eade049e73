// Settling the listing, new listing and trash file names from the settings
// file and the command words, with every refusal.
#ifndef LSTCHK_RUN_NAMES_H
#define LSTCHK_RUN_NAMES_H

#include "run/command_line.h"
#include "run/run.h"

namespace lstchk {

constexpr char kDefaultTrashName[] = "NOTFOUND.TXT";

// Needs the settings loaded and the settings file open at the new listing
// path item. Fills the three paths, as given, with each component that the
// disk holds spelled as the disk spells it; they are compared ignoring
// case. Returns false after printing the message of a refusal: the program
// is to end. Nothing is created or opened for writing here, and the
// settings file stays open.
bool ResolveNames(Run& run, const CommandLine& commandLine);

// The outputs that are refused because opening them would destroy a file,
// in the order they are tried: the new listing against the listing and
// LSTCHK.CNF, then the trash file against the listing or the new listing
// and LSTCHK.CNF, then the unlisted file against the listing, the outputs
// and LSTCHK.CNF.
enum class Clash {
  kNone,
  kNewIsListing,
  kNewIsSettings,
  kTrashIsListingOrNew,
  kTrashIsSettings,
  kUnlistedIsListingOrOutput,
  kUnlistedIsSettings,
};
// Prints the refusal's message and ends the run before the scan.
void RefuseClash(Run& run, Clash clash);

}  // namespace lstchk

#endif
