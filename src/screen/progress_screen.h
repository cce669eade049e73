// The full-screen progress display drawn once before the scan.
#ifndef LSTCHK_SCREEN_PROGRESS_SCREEN_H
#define LSTCHK_SCREEN_PROGRESS_SCREEN_H

#include <cstdint>

#include "screen/screen.h"
#include "textio/text.h"

namespace lstchk {

// Where the per-line code writes into the Last file found box.
struct ProgressGeometry {
  int foundBoxWidth = 30;
  int foundBoxLeft = 25;
  int foundTextCol = 27;
};

struct ProgressInputs {
  Text titleText;
  Text longDate;  // as FormatLongDate leaves it
  Text listingPath;
  Text newListingPath;
  Text trashPath;
  int widestDir = 14;
};

// Clears the screen and draws the whole display in its fixed order; the
// cursor stays at row 1, column 1. Returns the box geometry.
ProgressGeometry DrawProgressScreen(Screen& screen, const ProgressInputs& inputs);

// The three boxes a scan draws into for its lines. Each puts the cursor
// where its text ends at once and holds its cells back (Screen::boxes)
// until SettleGrid, which every frame and every other change of the grid
// calls first: the grid then holds what drawing at once would have left,
// and a scan pays for the cells only once a frame.
//
// Redraws the Checking box (rows 10 to 12) with the number of the next
// file entry and puts the cursor right behind its text.
void ShowCheckingBox(Screen& screen, int32_t entryNumber);
// Clears the Not Found field (row 21, columns 34 to 45) and writes the name
// there, the cursor right behind it.
void ShowNotFound(Screen& screen, const Text& lookupName);
// Clears the Last file found box line from the text column to the box's
// inner right edge and writes prefix, name, " = ", the size and " bytes"
// whole from there (on into the rows below when longer), the cursor right
// behind them. Only what falls on the screen is copied.
void ShowFound(Screen& screen, const ProgressGeometry& geometry, const Text& prefix,
               const Text& lookupName, const Text& sizeText);

// Draws what the boxes hold into the grid (SettleGrid calls it), or drops
// it when the grid is cleared.
void DrawHeldBoxes(Screen& screen);
void DropHeldBoxes(Screen& screen);

}  // namespace lstchk

#endif
