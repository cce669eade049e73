/*
 * Builds today's date as ten characters and turns such a text into words by fixed positions,
 * without checking that it is a date.
 */
#include "screen/long_date.h"

namespace lstchk {

namespace {

constexpr const char* kMonthNames[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

void AppendTwoDigits(Text& text, int value) {
  text += static_cast<char>('0' + value / 10 % 10);
  text += static_cast<char>('0' + value % 10);
}

}  // namespace

Text SystemDateText() {
  const CalendarDay today = LocalToday();
  Text date;
  AppendTwoDigits(date, today.month);
  date += '-';
  AppendTwoDigits(date, today.day);
  date += '-';
  // The year goes out in two halves: 1994 gives "19", then "94".
  AppendTwoDigits(date, today.year / 100);
  AppendTwoDigits(date, today.year % 100);
  return date;
}

void FormatLongDate(Text& date) {
  Text month = LeftPart(date, 2);
  Text day = MidPart(date, 4, 2);
  const Text year = RightPart(date, 4);
  // Months are compared as text, so "07" matches on the seventh pass, while "7" would match
  // nothing.
  for (int i = 0; i < 12; ++i) {
    Text number;
    AppendTwoDigits(number, i + 1);
    if (month == number) {
      month = kMonthNames[i];
      break;
    }
  }
  // Drops one leading zero: "04" becomes "4", "10" stays.
  if (LeftPart(day, 1) == "0") day = RightPart(day, 1);
  date = month + " " + day + ", " + year;
}

}  // namespace lstchk
