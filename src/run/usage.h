// The lines of the usage text (--help) that differ by host, in
// usage_<host>.cpp: the ways of asking for it, and the end of the exit
// statuses (signals on POSIX; the break and the console on Windows).
#ifndef LSTCHK_RUN_USAGE_H
#define LSTCHK_RUN_USAGE_H

namespace lstchk {

extern const char kUsageOptionsLine[];
extern const char kUsageStatusEnd[];

}  // namespace lstchk

#endif
