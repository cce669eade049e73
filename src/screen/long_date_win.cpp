/*
 * Takes today's date from GetLocalTime, whose year and month need no offset.
 */
#include "screen/long_date.h"

#include <windows.h>

namespace lstchk {

CalendarDay LocalToday() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return CalendarDay{local.wYear, local.wMonth, local.wDay};
}

}  // namespace lstchk
