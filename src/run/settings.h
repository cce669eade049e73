// The settings file LSTCHK.CNF: the count line, one line per download
// directory, the listing path line and the new listing path item.
#ifndef LSTCHK_RUN_SETTINGS_H
#define LSTCHK_RUN_SETTINGS_H

#include "run/run.h"
#include "textio/file_numbers.h"

namespace lstchk {

constexpr char kSettingsFileName[] = "LSTCHK.CNF";
// The reason given on the standard error for a count above 50.
constexpr char kTooManyDirectories[] = "LSTCHK.CNF: more than 50 download directories";

// Opens LSTCHK.CNF as file number 1, reads and checks the count, the
// directories, widestDir and the listing path line (into run.listingPath).
// Leaves the file open at the new listing path line. Returns false after
// printing the message of a refused count and ending the run before the
// scan with its reason: the program is to end.
bool LoadSettings(Run& run);
// One text item from the open settings file.
Text ReadNewListingPath(Run& run);

// Where no regular file is LSTCHK.CNF: true after refusing, before the
// scan, a LSTCHK.CNF that is something else (a directory, a FIFO, a
// device), which the setup could not write and a FIFO would make wait;
// false when nothing bears the name and the setup may make the file.
bool RefuseSettingsThatAreNoFile(Run& run);

}  // namespace lstchk

#endif
