// The clocks on Windows: the tick count for the coarse clock, the
// performance counter for the precise one, and the system time in the
// terms of file times.
#include <windows.h>

#include "host/clock.h"
#include "host/names_win.h"

namespace lstchk {

int64_t MonotonicNow() { return static_cast<int64_t>(GetTickCount64()) * 1'000'000; }

int64_t MonotonicStep() {
  DWORD adjustment = 0, increment = 0;
  BOOL disabled = FALSE;
  // The increment is the tick's length, in 100 ns.
  if (!GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || increment == 0)
    return 10'000'000;
  return int64_t{increment} * 100;
}

int64_t PreciseNow() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Seconds and the rest apart, so that a long uptime does not overflow.
  const int64_t seconds = now.QuadPart / frequency;
  const int64_t rest = now.QuadPart % frequency;
  return seconds * 1'000'000'000 + rest * 1'000'000'000 / frequency;
}

int64_t WallNow() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return NanosOfFileTime((int64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
}

LocalDay LocalDayOf(int64_t wallNanos) {
  constexpr int64_t kFrom1601To1970 = 116'444'736'000'000'000;  // in 100 ns
  const int64_t ticks = wallNanos / 100 + kFrom1601To1970;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  FILETIME local{};
  SYSTEMTIME day{};
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &day)) return {};
  return LocalDay{day.wYear, day.wMonth, day.wDay};
}

}  // namespace lstchk
