/*
 * Splits names into drive, directory part and the rest, and matches * and ? patterns, comparing
 * other bytes through UpperByte.
 */
#include "textio/dos_name.h"

namespace lstchk {

namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && IsDriveLetter(name[0]);
}

// Plain glob matching with one backtrack point, which is enough for * runs.
bool GlobMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpperByte(pattern[p]) == UpperByte(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // The last * takes one more byte and matching resumes after it: for *ab against aab, b fails
      // at name[1], so the retry starts there and succeeds.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::string_view WithoutDrive(std::string_view name) {
  return HasDrive(name) ? name.substr(2) : name;
}

size_t DirPartLength(std::string_view name) {
  for (size_t i = name.size(); i > 0; --i)
    if (IsSeparator(name[i - 1])) return i;
  // With no separator, a drive alone is the directory part: A:X gives 2, X gives 0.
  return HasDrive(name) ? 2 : 0;
}

bool HasWildcards(std::string_view component) {
  for (char c : component)
    if (c == '?' || c == '*') return true;
  return false;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (GlobMatch(pattern, name)) return true;
  // A final .* may also stand for no extension: README fails *.* for want of a dot, then matches
  // the shortened *.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

}  // namespace lstchk
