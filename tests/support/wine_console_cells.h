// The cells a wine pane shows against a grid the library drew, so that
// what the pane must show comes from the drawing code itself and from no
// copied picture. Windows builds only.
#ifndef LSTCHK_TESTS_SUPPORT_WINE_CONSOLE_CELLS_H
#define LSTCHK_TESTS_SUPPORT_WINE_CONSOLE_CELLS_H

#include <string>

#include "screen/cp437.h"
#include "screen/screen.h"
#include "support/wine_console.h"

namespace lstchk::testing {

// The cells whose glyph or attribute the pane's rows, from row 1 on, show
// otherwise than the grid's rows from shift + 1 on, each as
// " row:column (U+glyph in attribute)" with the grid's row and the glyph in
// decimal; empty when every cell shows as drawn.
inline std::string CellsShownOtherwise(const VtScreen& shown, const Screen& grid, int shift) {
  std::string wrong;
  for (int row = 1; row <= shown.rows && row + shift <= grid.rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell =
          grid.cells[static_cast<size_t>((row + shift - 1) * kScreenColumns + column - 1)];
      const VtCell& seen = shown.At(row, column);
      const int attribute = ShownConsoleAttribute(seen);
      if (seen.glyph != Cp437CodePoint(cell.character) || attribute != cell.attribute) {
        wrong += " " + std::to_string(row + shift) + ":" + std::to_string(column) + " (U+" +
                 std::to_string(seen.glyph) + " in " + std::to_string(attribute) + ")";
      }
    }
  }
  return wrong;
}

}  // namespace lstchk::testing

#endif
