#include "run/usage.h"

namespace lstchk {

// Windows programs answer /? as well; a break or the console closing is
// the only way from outside to end the program early.
const char kUsageOptionsLine[] = "       lstchk /? | -? | -h | --help | -V | --version";
const char kUsageStatusEnd[] =
    "says why); 130 the break (Ctrl-C, Ctrl-Break) or the console closed.";

}  // namespace lstchk
