// The user's locale as the host's environment and C library give it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "screen/charset.h"

namespace lstchk {
namespace {

// The variables as a terminal session sets them, restored afterwards.
struct LocaleVariables {
  LocaleVariables(const char* all, const char* ctype, const char* lang) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved.push_back(value ? std::string(value) : std::string("\x01"));
    }
    Set("LC_ALL", all);
    Set("LC_CTYPE", ctype);
    Set("LANG", lang);
  }
  ~LocaleVariables() {
    for (size_t i = 0; i < saved.size(); ++i)
      Set(kNames[i], saved[i] == "\x01" ? nullptr : saved[i].c_str());
  }
  static void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::string> saved;
};

TEST(CharsetTest, AUtf8LocaleCountsAlsoWhenTheHostLacksIt) {
  struct Case {
    const char* all;
    const char* ctype;
    const char* lang;
    bool utf8;
  };
  // xx_YY is installed nowhere; C.UTF-8 and C come with the C library.
  const Case cases[] = {
      {nullptr, nullptr, "xx_YY.UTF-8", true},
      {"", nullptr, "xx_YY.UTF-8", true},
      {nullptr, "xx_YY.ISO-8859-1", "xx_YY.UTF-8", false},
      {"C", nullptr, "xx_YY.UTF-8", false},
      {"C.UTF-8", nullptr, "C", true},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    LocaleVariables variables(c.all, c.ctype, c.lang);
    EXPECT_EQ(UserLocaleIsUtf8(), c.utf8)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace lstchk
