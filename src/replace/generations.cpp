/*
 * Builds and reads back dated names, working on strings alone without touching the disk.
 * GenerationName writes the form that GenerationOf parses, so a change to one needs the same
 * change in the other. Numbering, pruning and the check for claimed names all rest on that parse;
 * numbering and pruning match case exactly, while Claims ignores it.
 */
#include "replace/generations.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace lstchk::replace {

namespace {

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A date as YYYY-MM-DD, digits where digits belong.
bool IsDate(const std::string& text) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-' && AllDigits(text.substr(0, 4)) &&
         AllDigits(text.substr(5, 2)) && AllDigits(text.substr(8, 2));
}

// The date and number of a generation name of `base` (without regard to
// case when `anyCase`), or nothing.
std::optional<std::pair<std::string, int>> GenerationOf(const std::string& base,
                                                        const std::string& name, bool anyCase) {
  const std::string head = name.substr(0, std::min(name.size(), base.size()));
  // The 11 are the dot and the ten characters of the date. For base "files.txt",
  // "files.txt.2027-01-04-2" has its date from position 10 and leaves "-2" as the rest.
  if (name.size() < base.size() + 11 || name[base.size()] != '.') return std::nullopt;
  if (anyCase ? !SameButCase(head, base) : head != base) return std::nullopt;
  const std::string date = name.substr(base.size() + 1, 10);
  const std::string rest = name.substr(base.size() + 11);
  if (!IsDate(date)) return std::nullopt;
  // No suffix means number 1, as GenerationName writes it.
  if (rest.empty()) return std::make_pair(date, 1);
  const std::string number = rest.substr(1);
  // -2 on, no leading zero, few enough digits for an int
  if (rest[0] != '-' || !AllDigits(number) || number[0] == '0' || number.size() > 6)
    return std::nullopt;
  const int n = std::stoi(number);
  // "-1" is not a form GenerationName writes, so it does not count as a generation.
  if (n < 2) return std::nullopt;
  return std::make_pair(date, n);
}

}  // namespace

std::string GenerationName(const std::string& base, const std::string& date, int number) {
  return base + "." + date + (number > 1 ? "-" + std::to_string(number) : "");
}

int NextGenerationNumber(const std::string& base, const std::string& date,
                         const std::vector<std::string>& names) {
  // Gaps are not filled: with the day's first and "-3" present, the next is 4, so a higher number
  // stays the newer one.
  int next = 1;
  for (const std::string& name : names)
    if (auto key = GenerationOf(base, name, false); key && key->first == date)
      next = std::max(next, key->second + 1);
  return next;
}

std::vector<std::string> GenerationsPastKeep(const std::string& base,
                                             const std::vector<std::string>& names, int keep) {
  std::vector<std::pair<std::pair<std::string, int>, std::string>> found;
  for (const std::string& name : names)
    if (auto key = GenerationOf(base, name, false)) found.emplace_back(*key, name);
  // Dates in this form sort as text in calendar order, and numbers sort as integers, which puts
  // "-10" after "-9".
  std::sort(found.begin(), found.end());
  std::vector<std::string> past;
  // Adding keep, rather than subtracting it from the size, avoids wrapping below zero when fewer
  // are found. Five found with keep 3 gives the two oldest.
  for (size_t i = 0; i + static_cast<size_t>(keep) < found.size(); ++i)
    past.push_back(found[i].second);
  return past;
}

bool SameButCase(const std::string& a, const std::string& b) {
  // The sizes must match first, because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The check runs one way only; a caller that needs both files kept apart asks again with the roles
// swapped. Folders match by device and inode, so two paths to one folder count as the same.
bool Claims(const Role& owner, const Role& name) {
  if (owner.folderDevice != name.folderDevice || owner.folderInode != name.folderInode)
    return false;
  if (SameButCase(owner.base, name.base)) return true;
  if (owner.listing && (SameButCase(owner.base + ".old", name.base) ||
                        SameButCase(owner.base + ".old.tmp", name.base)))
    return true;
  return GenerationOf(owner.base, name.base, true).has_value();
}

}  // namespace lstchk::replace
