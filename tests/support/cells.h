// A look at the screen's cells: their characters and attributes.
#ifndef LSTCHK_TESTS_SUPPORT_CELLS_H
#define LSTCHK_TESTS_SUPPORT_CELLS_H

#include <string>

#include "screen/screen.h"

namespace lstchk::testing {

// The text of count cells from (row, column) on, in the cell order of WriteAt.
inline std::string CellText(const Screen& screen, int row, int column, int count) {
  std::string text;
  const int first = (row - 1) * kScreenColumns + (column - 1);
  for (int i = 0; i < count; ++i)
    text.push_back(static_cast<char>(screen.cells.at(first + i).character));
  return text;
}

inline bool CellsHaveAttribute(const Screen& screen, int row, int column, int count,
                               int attribute) {
  const int first = (row - 1) * kScreenColumns + (column - 1);
  for (int i = 0; i < count; ++i)
    if (screen.cells.at(first + i).attribute != attribute) return false;
  return true;
}

}  // namespace lstchk::testing

#endif
