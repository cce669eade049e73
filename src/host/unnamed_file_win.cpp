// Windows makes no file without a name that can be given one later: the
// callers write under a temporary name.
#include "host/unnamed_file.h"

namespace lstchk {

OsOpened OsCreateUnnamed(const std::string&) {
  return OsOpened{kNoHandle, OsFailure(OsReason::kAccessDenied)};
}

OsError OsLinkOpen(OsHandle, const std::string&) { return OsFailure(OsReason::kAccessDenied); }

}  // namespace lstchk
