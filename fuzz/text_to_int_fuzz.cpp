// TextToInt over arbitrary texts, worked out again the long way: blanks,
// then a hexadecimal run after "&" and one skipped byte, or one sign and a
// decimal run; the value modulo 2^32 as a signed number. The hexadecimal
// case is only checked for texts made of hexadecimal digits, since other
// bytes there are the converter's own choice.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "textio/text.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<int32_t> Expected(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  uint32_t value = 0;
  if (text[i] == '&') {
    for (size_t j = i + 2; j < text.size(); ++j) {
      int digit = HexDigit(text[j]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(value);
  }
  bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int32_t value = lstchk::TextToInt(text);
  std::optional<int32_t> expected = Expected(text);
  if (expected) lstchk::fuzz::Check(value == *expected, "TextToInt gives the value modulo 2^32");
  lstchk::fuzz::Check(lstchk::Low16(value) == static_cast<int16_t>(static_cast<uint16_t>(value)),
                      "Low16 keeps the low 16 bits as a signed number");
  return 0;
}
