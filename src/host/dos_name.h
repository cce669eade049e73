// Taking DOS names apart: drive letter, separators, the directory part and
// the last component, and the wildcards of a last component.
#ifndef LSTCHK_HOST_DOS_NAME_H
#define LSTCHK_HOST_DOS_NAME_H

#include <cstdint>
#include <string>
#include <string_view>

namespace lstchk {

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the directory part: everything up to and including the last
// separator, or the drive ("C:") of a name such as "C:A.ZIP". The rest of
// the name is its last component.
size_t DirPartLength(std::string_view name);

// Drops a leading drive letter and colon: every drive is the one tree.
std::string_view WithoutDrive(std::string_view name);

// Calls visit(component) for each component of a directory part, in order,
// skipping empty ones (doubled or trailing separators). The caller learns
// whether the part starts at the root from WithoutDrive(part).
template <typename Visit>
bool ForEachComponent(std::string_view part, Visit&& visit) {
  part = WithoutDrive(part);
  size_t start = 0;
  for (size_t i = 0; i <= part.size(); ++i) {
    if (i == part.size() || IsSeparator(part[i])) {
      if (i > start && !visit(part.substr(start, i - start))) return false;
      start = i + 1;
    }
  }
  return true;
}

bool HasWildcards(std::string_view component);

// A directory part with its "." components dropped and each ".." taking
// the component before it away, as a host that reads names as text does:
// "C:\A\..\B\.\" is "C:\B\"; a ".." at the root stays at the root and
// one at the start of a relative part is kept. Components are joined by
// backslashes. False, with *out untouched, when the part has no such
// component.
bool ReduceDotComponents(std::string_view dirPart, std::string* out);

// A last component without its trailing points and spaces, as a host that
// reads names as text takes it ("README." is "README"); a pattern, or a
// name of nothing else, stands as it is.
std::string_view WithoutTrailingPoints(std::string_view last);

// Case-insensitive match of a last component against a host name: ? is one
// byte, * any run (also empty), and a final ".*" may also match nothing, so
// that "*.*" takes every name, with or without a point.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The host's upper case of a byte from 0x80 up: the byte itself on POSIX,
// where names fold ASCII letters only; on Windows the code page 437 letter
// the system's own case folding makes of it ("\x82" e acute names the same
// file as "\x90" E acute). Defined in case_fold_*.cpp.
char HostUpperHigh(char c);

inline char UpperByte(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  return static_cast<unsigned char>(c) < 0x80 ? c : HostUpperHigh(c);
}

// Hashes of names, eight bytes a step: exact, and over the upper-cased
// bytes (case-insensitive by construction).
uint64_t BytesHash(std::string_view s);
uint64_t UpperHash(std::string_view s);

// What a lookup needs to know of a name.
struct NameScan {
  size_t dirLength = 0;    // DirPartLength
  uint64_t dirHash = 0;    // BytesHash of the directory part
  uint64_t lastHash = 0;   // UpperHash of the last component
  bool wildcards = false;  // HasWildcards of the last component
};
NameScan ScanName(std::string_view name);

}  // namespace lstchk

#endif
