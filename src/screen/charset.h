// Whether the user's locale sends glyphs as UTF-8.
#ifndef LSTCHK_SCREEN_CHARSET_H
#define LSTCHK_SCREEN_CHARSET_H

#include <string_view>

namespace lstchk {

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG; not the program's,
// which stays "C") has UTF-8 as its character set. A locale that names
// UTF-8 counts even when it is not installed on the host: the terminal
// still expects UTF-8 from the program.
bool UserLocaleIsUtf8();

// Whether a locale name such as "en_US.UTF-8" or "de_DE.utf8@euro" names
// the UTF-8 character set.
bool LocaleNameIsUtf8(std::string_view name);

}  // namespace lstchk

#endif
