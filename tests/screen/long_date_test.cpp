#include <gtest/gtest.h>

#include "screen/long_date.h"

namespace lstchk {
namespace {

TEST(FormatLongDateTest, RewritesTheShortDateByPositions) {
  const std::pair<Text, Text> cases[] = {
      {"07-04-1994", "July 4, 1994"},
      {"12-25-1999", "December 25, 1999"},
      {"10-10-2000", "October 10, 2000"},  // only a leading zero goes
      {"01-01-2000", "January 1, 2000"},
      {"09-30-1994", "September 30, 1994"},
      {"05-01-1994", "May 1, 1994"},
      {"13-05-1994", "13 5, 1994"},        // an unknown month keeps its two characters
      {"02/09+2031", "February 9, 2031"},  // the separators play no part
  };
  for (const auto& [shortDate, longDate] : cases) {
    Text date = shortDate;
    FormatLongDate(date);
    EXPECT_EQ(date, longDate) << shortDate;
  }
}

}  // namespace
}  // namespace lstchk
