/*
 * Reads the kernel's clocks as single nanosecond counts, and turns such a count back into a local
 * date.
 */
#include <time.h>

#include "host/clock.h"

namespace lstchk {

namespace {

int64_t Nanos(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

int64_t Read(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return Nanos(t);
}

}  // namespace

int64_t MonotonicNow() { return Read(CLOCK_MONOTONIC_COARSE); }

int64_t MonotonicStep() {
  timespec step{};
  if (clock_getres(CLOCK_MONOTONIC_COARSE, &step) != 0) return 10'000'000;
  return Nanos(step);
}

int64_t PreciseNow() { return Read(CLOCK_MONOTONIC); }

int64_t WallNow() { return Read(CLOCK_REALTIME); }

LocalDay LocalDayOf(int64_t wallNanos) {
  constexpr int64_t kSecond = 1'000'000'000;
  // Division truncates toward zero, so a negative remainder takes one more off: -1 ns falls in
  // second -1, not 0.
  const time_t seconds = static_cast<time_t>(wallNanos / kSecond - (wallNanos % kSecond < 0));
  tm local{};
  // On failure the day is all zeros, which no real date equals.
  if (localtime_r(&seconds, &local) == nullptr) return {};
  return LocalDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace lstchk
