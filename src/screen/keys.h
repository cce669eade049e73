// Keys from the bytes a terminal sends for them, as the PC keyboard gives
// them.
#ifndef LSTCHK_SCREEN_KEYS_H
#define LSTCHK_SCREEN_KEYS_H

#include <cstdint>

namespace lstchk {

// A key value at or above this is an extended key: the rest is its PC scan
// code. Below it, the value is the key's one byte.
constexpr uint16_t kExtendedKey = 0x100;

// Splits the bytes of one read into keys and stores up to room of them.
// An escape sequence counts only when it arrived whole in these bytes:
// cursor and function keys become extended keys, unknown sequences are
// dropped; an escape byte followed by a printable character is that key
// with Alt held (an extended key with the key's PC scan code; Alt+Space
// gives no key), and any other escape byte that starts no sequence is Esc.
// Returns the number of keys stored.
int ParseKeys(const char* bytes, int size, uint16_t* keys, int room);

// The PC scan code that a printable character gives with Alt held, by the
// key of the US layout that types it: the letter keys' codes, the BIOS
// codes 120 to 131 of the digit row (1 to 0, - and =, shifted or not) and
// the punctuation keys' own codes; 0 for the space bar (no key).
uint16_t AltKey(char c);

}  // namespace lstchk

#endif
