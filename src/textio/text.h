// Text values and their conversions. A text is a string of bytes: any byte,
// NUL included, compared exactly. Positions count from 1.
#ifndef LSTCHK_TEXTIO_TEXT_H
#define LSTCHK_TEXTIO_TEXT_H

#include <cstdint>
#include <string>

namespace lstchk {

using Text = std::string;

// Decimal digits, a leading minus for a negative value, no blanks.
// Takes 64 bits so that file sizes over 2 GiB are written as they are.
Text IntToText(int64_t value);

// Leading blanks (byte 32 only) skipped; "&" plus one skipped byte starts a
// hexadecimal run (ended by the first byte that is no hexadecimal digit);
// otherwise one optional sign and a run of decimal digits.
// The value is taken modulo 2^32 and given as a signed 32-bit number.
int32_t TextToInt(const Text& text);

// The low 16 bits of a value as a signed number, as every count kept from
// text is (99999 gives -31073, 65536 gives 0).
int16_t Low16(int64_t value);

// Bytes a to z become A to Z; every other byte stays.
Text UpperCase(const Text& text);

Text LeftPart(const Text& text, int64_t count);
Text RightPart(const Text& text, int64_t count);
// Empty when start is below 1 or beyond the end, or count is 0.
Text MidPart(const Text& text, int64_t start, int64_t count);

}  // namespace lstchk

#endif
