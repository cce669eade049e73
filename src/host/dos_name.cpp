/*
 * Cuts a DOS-style name into directory part and last component, hashes the parts, matches
 * wildcards and reduces dot components, working on the bytes alone without asking the disk.
 * ScanName joins the steps: DirPartLength fixes the cut, then each side is hashed and the last
 * component checked for wildcards. UpperHash and GlobMatch fold case by the same rule, so a
 * pattern without wildcards has the same UpperHash as a name it matches. Returned views point into
 * the caller's bytes.
 */
#include "host/dos_name.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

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
      // Remembers where the star stood and how far the name was read, the star taking nothing at
      // first. Each later mismatch gives it one more byte: "A*C" on "ABCC" skips B, then the first
      // C, and ends on the last.
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpperByte(pattern[p]) == UpperByte(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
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
  return HasDrive(name) ? 2 : 0;
}

bool HasWildcards(std::string_view component) {
  for (char c : component)
    if (c == '?' || c == '*') return true;
  return false;
}

bool ReduceDotComponents(std::string_view dirPart, std::string* out) {
  const std::string_view rest = WithoutDrive(dirPart);
  const bool fromRoot = !rest.empty() && IsSeparator(rest.front());
  std::vector<std::string_view> kept;
  bool any = false;
  ForEachComponent(dirPart, [&](std::string_view c) {
    any = any || c == "." || c == "..";
    if (c == ".") return true;
    // A ".." removes only a real component: "..\A\..\" becomes "..\", while "..\..\" keeps both.
    // From the root an unmatched ".." is dropped.
    if (c == ".." && !kept.empty() && kept.back() != "..") {
      kept.pop_back();
    } else if (c != ".." || !fromRoot) {
      kept.push_back(c);
    }
    return true;
  });
  if (!any) return false;
  // Built apart from *out, because the kept views still point into dirPart.
  std::string reduced(dirPart.substr(0, dirPart.size() - rest.size()));
  if (fromRoot) reduced += '\\';
  for (std::string_view c : kept) {
    reduced += c;
    reduced += '\\';
  }
  *out = std::move(reduced);
  return true;
}

std::string_view WithoutTrailingPoints(std::string_view last) {
  if (HasWildcards(last)) return last;
  const size_t end = last.find_last_not_of(". ");
  return end == std::string_view::npos ? last : last.substr(0, end + 1);
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Takes n up to 8; bytes not copied stay zero.
uint64_t Load(const char* p, size_t n) {
  uint64_t v = 0;
  std::memcpy(&v, p, n);
  return v;
}

// Bytes a to z of a word become A to Z, all eight at once; a word holding
// a byte from 0x80 up takes the host's folding byte by byte.
uint64_t UpperWord(uint64_t x) {
  if ((x & kHighBits) != 0) {
    unsigned char bytes[8];
    std::memcpy(bytes, &x, 8);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(UpperByte(static_cast<char>(b)));
    std::memcpy(&x, bytes, 8);
    return x;
  }
  uint64_t low7 = x & ~kHighBits;
  // Each sum sets a byte's top bit from 'a' up, or from past 'z' up: 'k' (0x6B) gives 0x8A and
  // 0x70, so it counts as lower case. No sum exceeds 0x9E, so nothing carries into the next byte.
  uint64_t atLeastA = low7 + (0x80 - 'a') * kOnes;
  uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * kOnes;
  uint64_t lower = atLeastA & ~aboveZ & ~x & kHighBits;
  // The marker 0x80 shifted by two is 0x20, the distance between the cases.
  return x - (lower >> 2);
}

uint64_t Mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

template <bool kUpper>
uint64_t WordHash(std::string_view s) {
  // Seeding with the length separates names whose zero-padded tails are equal.
  uint64_t h = s.size();
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w = Load(s.data() + i, 8);
    h = Mix(h, kUpper ? UpperWord(w) : w);
  }
  // For 11 bytes, rest is 3 and the shift 40, leaving bytes 8 to 10 on a little-endian host. A
  // rest of 0 must not get here, as shifting by 64 is undefined.
  if (size_t rest = s.size() - i) {
    // The last word of a longer name is read whole and shifted, which is
    // cheaper than a copy of a varying length.
    uint64_t w = s.size() >= 8 ? Load(s.data() + s.size() - 8, 8) >> (64 - 8 * rest)
                               : Load(s.data() + i, rest);
    h = Mix(h, kUpper ? UpperWord(w) : w);
  }
  return Mix(h, 0);
}

}  // namespace

uint64_t BytesHash(std::string_view s) { return WordHash<false>(s); }
uint64_t UpperHash(std::string_view s) { return WordHash<true>(s); }

NameScan ScanName(std::string_view name) {
  NameScan scan;
  scan.dirLength = DirPartLength(name);
  std::string_view last = name.substr(scan.dirLength);
  scan.dirHash = BytesHash(name.substr(0, scan.dirLength));
  scan.lastHash = UpperHash(last);
  scan.wildcards = HasWildcards(last);
  return scan;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (GlobMatch(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

}  // namespace lstchk
