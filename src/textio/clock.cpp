/*
 * Reads the kernel's coarse and precise monotonic clocks as single counts of nanoseconds.
 */
#include "textio/clock.h"

namespace lstchk {

int64_t MonotonicNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return Nanos(t);
}

int64_t PreciseNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return Nanos(t);
}

}  // namespace lstchk
