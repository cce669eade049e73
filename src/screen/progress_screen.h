// The full-screen progress display drawn once before the scan.
#ifndef LSTCHK_SCREEN_PROGRESS_SCREEN_H
#define LSTCHK_SCREEN_PROGRESS_SCREEN_H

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

}  // namespace lstchk

#endif
