/*
 * Judges a locale name by its spelling alone, without asking the system.
 */
#include "screen/charset.h"

#include <string>

namespace lstchk {

bool LocaleNameIsUtf8(std::string_view name) {
  const size_t point = name.find('.');
  if (point == std::string_view::npos) return false;
  std::string_view codeset = name.substr(point + 1);
  // Without an '@', find gives npos and substr keeps the whole codeset.
  codeset = codeset.substr(0, codeset.find('@'));
  std::string letters;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    letters += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  return letters == "utf8";
}

}  // namespace lstchk
