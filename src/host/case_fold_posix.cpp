// POSIX names fold ASCII letters only: every other byte is itself.
#include "host/dos_name.h"

namespace lstchk {

char HostUpperHigh(char c) { return c; }

}  // namespace lstchk
