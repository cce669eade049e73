// The long date of the title bar, as in "July 4, 1994".
#ifndef LSTCHK_SCREEN_LONG_DATE_H
#define LSTCHK_SCREEN_LONG_DATE_H

#include "textio/text.h"

namespace lstchk {

// A day of the calendar, the month and day counting from 1.
struct CalendarDay {
  int year = 0;
  int month = 0;
  int day = 0;
};
// Today by the host's clock and time zone (long_date_posix.cpp).
CalendarDay LocalToday();
// Today's date as "MM-DD-YYYY".
Text SystemDateText();
// Rewrites a short date text into the long form, by positions only: an
// unknown month keeps its two characters ("13-05-1994" gives "13 5, 1994").
void FormatLongDate(Text& date);

}  // namespace lstchk

#endif
