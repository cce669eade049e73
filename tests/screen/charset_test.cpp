/*
 * Checks from a table that a locale name counts as UTF-8 by the codeset after its dot, in either
 * spelling, and that a bare codeset does not.
 */
#include "screen/charset.h"

#include <gtest/gtest.h>

namespace lstchk {
namespace {

TEST(CharsetTest, LocaleNamesThatNameUtf8) {
  struct Case {
    const char* name;
    bool utf8;
  };
  const Case cases[] = {
      {"en_US.UTF-8", true}, {"de_DE.utf8@euro", true},
      {"C.UTF-8", true},     {"POSIX", false},
      {"C", false},          {"en_US.ISO-8859-1", false},
      {"UTF-8", false},      {"ja_JP.utf-16", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LocaleNameIsUtf8(c.name), c.utf8) << c.name;
}

}  // namespace
}  // namespace lstchk
