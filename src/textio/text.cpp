/*
 * Converts numbers to and from byte strings and cuts strings by position, keeping no state between
 * calls. Bad input raises no error: a number ends at its first unfit byte, giving 0 if no digit
 * came before, and counts past the end are cut to what is there.
 */
#include "textio/text.h"

#include <string_view>

namespace lstchk {

Text IntToText(int64_t value) { return std::to_string(value); }

namespace {

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Unsigned arithmetic gives the modulo 2^32 wrap for free.
int32_t FromHex(std::string_view digits) {
  uint32_t value = 0;
  for (unsigned char c : digits) {
    int d = HexDigit(c);
    if (d < 0) break;  // a stray byte ends the number, as in the decimal form
    value = value * 16u + static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t TextToInt(const Text& text) {
  std::string_view rest(text);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty()) return 0;
  // The byte after "&" is dropped unchecked, so "&H1F" gives 31; the size test keeps substr(2)
  // from throwing on a lone "&".
  if (rest.front() == '&') return rest.size() < 2 ? 0 : FromHex(rest.substr(2));
  bool negative = false;
  if (rest.front() == '-' || rest.front() == '+') {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  uint32_t value = 0;
  for (unsigned char c : rest) {
    if (c < '0' || c > '9') break;
    value = value * 10u + (c - '0');
  }
  // Negated while still unsigned, so "-2147483648" gets its value without signed overflow.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

int16_t Low16(int64_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu));
}

Text UpperCase(const Text& text) {
  Text result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return result;
}

Text LeftPart(const Text& text, int64_t count) {
  if (count <= 0) return Text();
  return text.substr(0, static_cast<size_t>(count));
}

Text RightPart(const Text& text, int64_t count) {
  if (count <= 0) return Text();
  // Must precede the subtraction below, which would wrap for a count above the size.
  if (static_cast<uint64_t>(count) >= text.size()) return text;
  return text.substr(text.size() - static_cast<size_t>(count));
}

Text MidPart(const Text& text, int64_t start, int64_t count) {
  // substr throws for an offset beyond the size, hence the test on start; it shortens a long count
  // itself: "abcde", 4, 10 gives "de".
  if (start < 1 || count <= 0 || static_cast<uint64_t>(start) > text.size()) return Text();
  return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

}  // namespace lstchk
