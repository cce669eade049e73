// The program's clocks, both monotonic: a cheap coarse one, fine enough for
// the 50 ms steps of the directory cache, and a precise one for the
// millisecond spans of measuring files and drawing the screen; and the
// wall clock that file times are compared with. A second host provides
// the four calls, in nanoseconds, in clock_<host>.cpp.
#ifndef LSTCHK_HOST_CLOCK_H
#define LSTCHK_HOST_CLOCK_H

#include <cstdint>

namespace lstchk {

// Moves in steps of a few milliseconds (4 ms on most hosts).
int64_t MonotonicNow();
// How far one step of MonotonicNow goes (10 ms when the host cannot say).
int64_t MonotonicStep();
// To the nanosecond, for what the steps of MonotonicNow are too coarse.
int64_t PreciseNow();
// The wall clock, in the terms of file times.
int64_t WallNow();

// The day of the calendar a wall-clock time falls on in the host's time
// zone, the month and day counting from 1.
struct LocalDay {
  int year = 0;
  int month = 0;
  int day = 0;
};
LocalDay LocalDayOf(int64_t wallNanos);

}  // namespace lstchk

#endif
