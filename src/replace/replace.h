// lstchk-replace: checks a board's listing with lstchk and puts the new
// listing in its place only when the check is whole, few enough entries
// were dropped, and nothing else touched the files meanwhile.
#ifndef LSTCHK_REPLACE_REPLACE_H
#define LSTCHK_REPLACE_REPLACE_H

#include <string>
#include <vector>

namespace lstchk::replace {

// The exit statuses of its own, beside lstchk's (passed on when not 0).
enum ReplaceStatus : int {
  kReplaced = 0,
  kRefused = 2,         // a name, a link, a clash, a failed step: nothing replaced
  kTooManyDropped = 3,  // more entries not found than --max-drop allows
  kListingChanged = 4,  // the listing is no longer the file lstchk read
  kBoardLocked = 5,     // another run holds the board's lock
  kReplacedButOld = 6,  // replaced; an older generation or LISTING.old was not seen to
};

// The whole program on the arguments after its name; its exit status.
int RunReplace(const std::vector<std::string>& args);

}  // namespace lstchk::replace

#endif
