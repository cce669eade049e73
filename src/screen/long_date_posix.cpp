/*
 * Takes today's date from localtime_r, whose years count from 1900 and months from 0.
 */
#include "screen/long_date.h"

#include <time.h>

namespace lstchk {

CalendarDay LocalToday() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return CalendarDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace lstchk
