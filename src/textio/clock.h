// The program's clocks, both monotonic: a cheap coarse one, fine enough for
// the 50 ms steps of the directory cache, and a precise one for the
// millisecond spans of measuring files and drawing the screen.
#ifndef LSTCHK_TEXTIO_CLOCK_H
#define LSTCHK_TEXTIO_CLOCK_H

#include <cstdint>
#include <ctime>

namespace lstchk {

inline int64_t Nanos(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// Moves in steps of a few milliseconds (4 ms on most hosts).
int64_t MonotonicNow();
// To the nanosecond, for what the steps of MonotonicNow are too coarse.
int64_t PreciseNow();

}  // namespace lstchk

#endif
