// The file numbers under which the program opens its files.
#ifndef LSTCHK_TEXTIO_FILE_NUMBERS_H
#define LSTCHK_TEXTIO_FILE_NUMBERS_H

namespace lstchk {

constexpr int kSettingsFile = 1;    // LSTCHK.CNF, closed before the listing is opened
constexpr int kListingFile = 1;     // the listing, during the scan
constexpr int kNewListingFile = 2;  // the new listing
constexpr int kTrashFile = 3;       // the trash file
constexpr int kUnlistedFile = 5;    // the unlisted file's temporary file, written after the scan

}  // namespace lstchk

#endif
