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

// What a console shows of a grid: `rows` rows from the grid's row
// shift + 1 on, each cell in its own attribute or, without colours, all in
// the attribute `plain`.
struct GridView {
  int shift = 0;
  int rows = kScreenRows;
  int plain = -1;  // colours are shown
};

inline int ShownAttribute(const Cell& cell, const GridView& view) {
  return view.plain >= 0 ? view.plain : cell.attribute;
}

// The cells of the pane that show otherwise than the view of the grid, the
// first 20 as " row:column (U+glyph in attribute)" with the pane's row and
// the glyph in decimal, then their count; empty when all agree.
inline std::string CellsShownOtherwise(const VtScreen& shown, const Screen& grid,
                                       const GridView& view = {}) {
  std::string wrong;
  int count = 0;
  for (int row = 1; row <= view.rows && row <= shown.rows && row + view.shift <= grid.rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell =
          grid.cells[static_cast<size_t>((view.shift + row - 1) * kScreenColumns + column - 1)];
      const VtCell& seen = shown.At(row, column);
      const int attribute = ShownConsoleAttribute(seen);
      if (seen.glyph == Cp437CodePoint(cell.character) && attribute == ShownAttribute(cell, view))
        continue;
      if (++count > 20) continue;
      wrong += " " + std::to_string(row) + ":" + std::to_string(column) + " (U+" +
               std::to_string(seen.glyph) + " in " + std::to_string(attribute) + ")";
    }
  }
  return count > 20 ? wrong + " and " + std::to_string(count - 20) + " more" : wrong;
}

}  // namespace lstchk::testing

#endif
