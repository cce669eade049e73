// The text operations the tests use beside those of textio/text.h: a
// search and a run of one character, on the same terms (positions from 1).
#ifndef LSTCHK_TESTS_SUPPORT_TEXT_OPS_H
#define LSTCHK_TESTS_SUPPORT_TEXT_OPS_H

#include <cstdint>

#include "textio/text.h"

namespace lstchk::testing {

// 1-based position of the first occurrence, 0 when there is none; an empty
// pattern is found at 1 in a non-empty text.
inline int64_t FindText(const Text& text, const Text& pattern) {
  if (text.empty()) return 0;
  size_t at = text.find(pattern);
  return at == Text::npos ? 0 : static_cast<int64_t>(at) + 1;
}

inline Text RepeatChar(int64_t count, char character) {
  if (count <= 0) return Text();
  return Text(static_cast<size_t>(count), character);
}

}  // namespace lstchk::testing

#endif
