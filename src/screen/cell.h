// One character cell of the text screen.
#ifndef LSTCHK_SCREEN_CELL_H
#define LSTCHK_SCREEN_CELL_H

#include <cstdint>

namespace lstchk {

// A character byte, shown as its code page 437 glyph, and an attribute
// byte: foreground in bits 0-3, background in bits 4-6, blink in bit 7.
struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
  bool operator==(const Cell&) const = default;
};

}  // namespace lstchk

#endif
