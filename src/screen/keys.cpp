#include "screen/keys.h"

namespace lstchk {

namespace {

constexpr uint16_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
constexpr uint16_t kHome = 71, kEnd = 79, kPageUp = 73, kPageDown = 81;
constexpr uint16_t kInsert = 82, kDelete = 83;
constexpr uint16_t kF1 = 59, kF6 = 64, kF11 = 133, kF12 = 134;

// The scan code of a final letter of "ESC [" or "ESC O"; 0 for none.
uint16_t LetterKey(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF1 + 1;
    case 'R': return kF1 + 2;
    case 'S': return kF1 + 3;
    default: return 0;
  }
}

// The scan code of "ESC [ n ~"; 0 for none.
uint16_t TildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4:
    case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 23: return kF11;
    case 24: return kF12;
    default: break;
  }
  if (n >= 11 && n <= 15) return static_cast<uint16_t>(kF1 + (n - 11));
  if (n >= 17 && n <= 21) return static_cast<uint16_t>(kF6 + (n - 17));
  return 0;
}

// Reads the sequence after "ESC" at bytes[i]; sets *scan (0 when the
// sequence means no key) and returns the index after it, or -1 when the
// bytes hold no whole sequence there.
int ParseSequence(const char* bytes, int size, int i, uint16_t* scan) {
  if (i >= size) return -1;
  const char kind = bytes[i++];
  if (kind == 'O') {
    if (i >= size) return -1;
    *scan = LetterKey(bytes[i]);
    return i + 1;
  }
  if (kind != '[') return -1;
  // The console's F1 to F5: "ESC [ [ A" to "ESC [ [ E".
  if (i < size && bytes[i] == '[') {
    if (i + 1 >= size) return -1;
    const char letter = bytes[i + 1];
    *scan = letter >= 'A' && letter <= 'E' ? static_cast<uint16_t>(kF1 + (letter - 'A')) : 0;
    return i + 2;
  }
  int first = 0;
  bool inFirst = true;
  for (; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= '0' && c <= '9') {
      if (inFirst && first < 1000) first = first * 10 + (c - '0');
    } else if (c == ';') {
      inFirst = false;  // modifiers are not told apart
    } else if (c >= 0x40 && c <= 0x7E) {
      *scan = c == '~' ? TildeKey(first) : LetterKey(static_cast<char>(c));
      return i + 1;
    } else if (c < 0x20 || c > 0x7E) {
      return -1;
    }
  }
  return -1;
}

bool IsPrintable(unsigned char c) { return c >= 32 && c < 127; }

}  // namespace

uint16_t AltKey(char c) {
  // The letter keys' scan codes, A to Z.
  static constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  static constexpr char kDigitRow[] = "1234567890-=";
  static constexpr char kShiftedDigitRow[] = "!@#$%^&*()_+";
  static constexpr char kPunctuation[] = "[]';`\\,./";
  static constexpr char kShiftedPunctuation[] = "{}\":~|<>?";
  static constexpr uint8_t kPunctuationCodes[] = {26, 27, 40, 39, 41, 43, 51, 52, 53};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  for (int k = 0; k < 12; ++k) {
    if (c == kDigitRow[k] || c == kShiftedDigitRow[k]) return static_cast<uint16_t>(120 + k);
  }
  for (int k = 0; k < 9; ++k) {
    if (c == kPunctuation[k] || c == kShiftedPunctuation[k]) return kPunctuationCodes[k];
  }
  return 0;
}

int ParseKeys(const char* bytes, int size, uint16_t* keys, int room) {
  int count = 0;
  int i = 0;
  while (i < size && count < room) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 27) {
      uint16_t scan = 0;
      const int next = ParseSequence(bytes, size, i + 1, &scan);
      if (next > 0) {
        if (scan != 0) keys[count++] = static_cast<uint16_t>(kExtendedKey | scan);
        i = next;
        continue;
      }
      // Esc and a printable character in one read is that key with Alt
      // held (a terminal sends it so), never Esc: it would stop the scan.
      if (i + 1 < size && IsPrintable(static_cast<unsigned char>(bytes[i + 1]))) {
        scan = AltKey(bytes[i + 1]);
        if (scan != 0) keys[count++] = static_cast<uint16_t>(kExtendedKey | scan);
        i += 2;
        continue;
      }
    }
    keys[count++] = c;
    ++i;
  }
  return count;
}

}  // namespace lstchk
