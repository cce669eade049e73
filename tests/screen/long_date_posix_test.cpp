// Today's date by the host's clock and time zone.
#include <time.h>

#include <gtest/gtest.h>

#include "screen/long_date.h"

namespace lstchk {
namespace {

TEST(SystemDateTextTest, IsTodayAsMonthDayYear) {
  char expected[16];
  Text date;
  for (int attempt = 0; attempt < 2; ++attempt) {  // in case midnight passes
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    strftime(expected, sizeof expected, "%m-%d-%Y", &local);
    date = SystemDateText();
    if (date == expected) break;
  }
  EXPECT_EQ(date, expected);
}

}  // namespace
}  // namespace lstchk
