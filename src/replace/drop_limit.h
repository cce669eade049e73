// How many entries a replacement may drop: the limit an operator gives and
// the counts line lstchk prints after its summary.
#ifndef LSTCHK_REPLACE_DROP_LIMIT_H
#define LSTCHK_REPLACE_DROP_LIMIT_H

#include <cstdint>
#include <optional>
#include <string>

namespace lstchk::replace {

// A limit on the entries not found: a number, a percentage of the entries
// checked, or none at all ("all").
struct DropLimit {
  enum class Kind { kCount, kPercent, kAll };
  Kind kind = Kind::kPercent;
  uint64_t value = 5;
  std::string spelling = "5%";  // as the operator wrote it, for messages
};

// "N", "P%" (P from 0 to 100) or "all"; nothing for any other text.
std::optional<DropLimit> ParseDropLimit(const std::string& text);

// The counts of one run, as lstchk's line
// "Entries checked: N; found: F (updated: U); not found: M." gives them.
struct Counts {
  uint64_t checked = 0;
  uint64_t found = 0;
  uint64_t updated = 0;
  uint64_t notFound = 0;
};

// The counts of a line exactly in that form (a CR before the end taken
// off), whose numbers add up (N = F + M, U <= F); nothing otherwise.
std::optional<Counts> ParseCountsLine(std::string line);

// Why the counts exceed the limit, as the refusal tells it ("385 of 1915
// entries (20 %) are not found, more than --max-drop=5%"); empty when they
// do not.
std::string DropExcess(const Counts& counts, const DropLimit& limit);

}  // namespace lstchk::replace

#endif
