/*
 * Turns an operator's limit and a printed counts line into numbers and decides whether too many
 * entries were not found. ParseDropLimit and ParseCountsLine supply the two values that DropExcess
 * compares, and its text is empty when the limit holds. Percent only words the refusal; the
 * decision itself multiplies instead of dividing, so no rounding enters it.
 */
#include "replace/drop_limit.h"

#include <charconv>
#include <string_view>

namespace lstchk::replace {

namespace {

// Wide enough for a count times 100 times 1000.
__extension__ using Wide = unsigned __int128;

// Plain digits only, the whole text, within uint64_t.
std::optional<uint64_t> Digits(std::string_view text) {
  uint64_t value = 0;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  // A number past the range is an error here: 18446744073709551616 gives nothing.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Takes `word` off the front of `rest`, then the digits up to `stop`.
std::optional<uint64_t> Field(std::string_view& rest, std::string_view word, char stop) {
  // Each call goes on where the last one stopped: "Entries checked: 12; found: 9" gives 12 and
  // leaves " found: 9".
  if (rest.substr(0, word.size()) != word) return std::nullopt;
  rest.remove_prefix(word.size());
  size_t end = rest.find(stop);
  if (end == std::string_view::npos) return std::nullopt;
  auto value = Digits(rest.substr(0, end));
  rest.remove_prefix(end + 1);
  return value;
}

// The share of not found entries in percent, with as many decimals (up to
// three) as it takes to show it above a percentage limit it exceeds.
std::string Percent(const Counts& counts, const DropLimit& limit) {
  const Wide notFound = counts.notFound, checked = counts.checked;
  Wide scale = 1;
  int decimals = 0;
  // With 101 of 2000 and a limit of 5 %, the steps give 5, 50 and 505 against 5, 50 and 500, so
  // two decimals are shown. The division needs checked above 0, which holds for counts from
  // ParseCountsLine once they exceed a limit.
  while (decimals < 3 && limit.kind == DropLimit::Kind::kPercent &&
         notFound * 100 * scale / checked <= limit.value * scale) {
    scale *= 10;
    ++decimals;
  }
  const auto scaled = static_cast<uint64_t>(notFound * 100 * scale / checked);
  std::string text = std::to_string(scaled / static_cast<uint64_t>(scale));
  if (decimals > 0) {
    std::string fraction = std::to_string(scaled % static_cast<uint64_t>(scale));
    // The zeros lost in the remainder are put back: 505 at scale 100 leaves 5, shown as "5.05".
    text += "." + std::string(static_cast<size_t>(decimals) - fraction.size(), '0') + fraction;
  }
  return text;
}

}  // namespace

std::optional<DropLimit> ParseDropLimit(const std::string& text) {
  if (text == "all") return DropLimit{DropLimit::Kind::kAll, 0, text};
  if (!text.empty() && text.back() == '%') {
    // A lone "%" leaves no digits and is refused.
    auto value = Digits(std::string_view(text).substr(0, text.size() - 1));
    if (!value || *value > 100) return std::nullopt;
    return DropLimit{DropLimit::Kind::kPercent, *value, text};
  }
  auto value = Digits(text);
  if (!value) return std::nullopt;
  return DropLimit{DropLimit::Kind::kCount, *value, text};
}

std::optional<Counts> ParseCountsLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string_view rest = line;
  Counts c;
  auto checked = Field(rest, "Entries checked: ", ';');
  auto found = Field(rest, " found: ", ' ');
  auto updated = Field(rest, "(updated: ", ')');
  auto notFound = Field(rest, "; not found: ", '.');
  if (!checked || !found || !updated || !notFound || !rest.empty()) return std::nullopt;
  c = Counts{*checked, *found, *updated, *notFound};
  // found is compared first so that the unsigned subtraction after it cannot wrap.
  if (c.found > c.checked || c.checked - c.found != c.notFound || c.updated > c.found)
    return std::nullopt;
  return c;
}

std::string DropExcess(const Counts& counts, const DropLimit& limit) {
  const Wide notFound = counts.notFound;
  bool over = false;
  switch (limit.kind) {
    case DropLimit::Kind::kAll: break;
    case DropLimit::Kind::kCount: over = counts.notFound > limit.value; break;
    // The limit itself is still allowed: at 5 %, 100 of 2000 compares 10000 with 10000 and passes,
    // while 385 of 1915 compares 38500 with 9575 and does not.
    case DropLimit::Kind::kPercent: over = notFound * 100 > limit.value * counts.checked; break;
  }
  if (!over) return "";
  return std::to_string(counts.notFound) + " of " + std::to_string(counts.checked) + " entries (" +
         Percent(counts, limit) + " %) are not found, more than --max-drop=" + limit.spelling;
}

}  // namespace lstchk::replace
