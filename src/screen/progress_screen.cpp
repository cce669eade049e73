#include "screen/progress_screen.h"

#include <algorithm>

namespace lstchk {

namespace {

constexpr char kVertical = '\xB3';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kJoint = '\xC2';
constexpr char kHorizontal = '\xC4';
constexpr char kBottomRight = '\xD9';
constexpr char kTopLeft = '\xDA';
constexpr char kShade = '\xB1';

constexpr int kFrameAttribute = 12;
constexpr int kPanelAttribute = 2;

Text Edge(char left, char fill, char right, int inner) {
  return left + Text(static_cast<size_t>(std::max(inner, 0)), fill) + right;
}

// A box of inner width `inner` with its top-left corner at (row, column).
void DrawBox(Screen& screen, int row, int column, int inner) {
  WriteAt(screen, Edge(kTopLeft, kHorizontal, kTopRight, inner), row, column, kFrameAttribute);
  WriteAt(screen, Edge(kVertical, ' ', kVertical, inner), row + 1, column, kFrameAttribute);
  WriteAt(screen, Edge(kBottomLeft, kHorizontal, kBottomRight, inner), row + 2, column,
          kFrameAttribute);
}

void DrawTitleBar(Screen& screen, const ProgressInputs& inputs) {
  DrawBox(screen, 1, 1, 78);
  WriteAt(screen, inputs.titleText, 2, 3, 15);
  const int dateColumn = 78 - static_cast<int>(inputs.longDate.size());
  WriteAt(screen, inputs.longDate, 2, dateColumn, 14);
}

void DrawMainFrame(Screen& screen) {
  const Text middle = Edge(kVertical, ' ', kVertical, 78);
  const Text shading(78, kShade);
  WriteAt(screen, Edge(kTopLeft, kHorizontal, kTopRight, 78), 4, 1, kFrameAttribute);
  for (int row = 5; row <= 23; ++row) {
    WriteAt(screen, middle, row, 1, kFrameAttribute);
    WriteAt(screen, shading, row, 2, 3);
  }
  WriteAt(screen, Edge(kBottomLeft, kHorizontal, kBottomRight, 78), 24, 1, kFrameAttribute);
}

// The panel hangs from the main frame's top edge; its width follows the
// longest of its three lines, which are never shortened.
void DrawFileNamePanel(Screen& screen, const ProgressInputs& inputs) {
  const Text lines[3] = {
      "   Input file : " + inputs.listingPath,
      "  Output file : " + inputs.newListingPath,
      "Trashcan file : " + inputs.trashPath,
  };
  size_t longest = 0;
  for (const Text& line : lines) longest = std::max(longest, line.size());
  const int width = 2 + static_cast<int>(longest);
  const int left = 40 - width / 2;
  const int right = left + width;
  const Text blanks(static_cast<size_t>(width), ' ');
  for (int row = 5; row <= 7; ++row) WriteAt(screen, blanks, row, left, kPanelAttribute);
  WriteAt(screen, Text(1, kJoint), 4, left - 1, kFrameAttribute);
  WriteAt(screen, Text(1, kJoint), 4, right, kFrameAttribute);
  for (int row = 5; row <= 7; ++row) {
    WriteAt(screen, Text(1, kVertical), row, left - 1, kFrameAttribute);
    WriteAt(screen, Text(1, kVertical), row, right, kFrameAttribute);
  }
  WriteAt(screen, Text(1, kBottomLeft), 8, left - 1, kFrameAttribute);
  WriteAt(screen, Text(1, kBottomRight), 8, right, kFrameAttribute);
  // One run of edge cells covers the same cells, in the same order, as
  // writing them a column at a time.
  WriteAt(screen, Text(static_cast<size_t>(width), kHorizontal), 8, left, kFrameAttribute);
  for (int i = 0; i < 3; ++i) WriteAt(screen, lines[i], 5 + i, left + 1, kPanelAttribute);
}

}  // namespace

ProgressGeometry DrawProgressScreen(Screen& screen, const ProgressInputs& inputs) {
  ClearScreen(screen);
  DrawTitleBar(screen, inputs);
  WriteAt(screen, Text(80, ' '), 25, 1, 31);
  DrawMainFrame(screen);
  DrawFileNamePanel(screen, inputs);

  ProgressGeometry geometry;
  geometry.foundBoxWidth = inputs.widestDir + 16;
  geometry.foundBoxLeft = 40 - geometry.foundBoxWidth / 2;
  geometry.foundTextCol = geometry.foundBoxLeft + 2;
  DrawBox(screen, 15, geometry.foundBoxLeft, geometry.foundBoxWidth);
  DrawBox(screen, 20, 32, 14);
  WriteAt(screen, " Last file found ", 15, 32, 15);
  WriteAt(screen, " Not Found ", 20, 34, 15);
  WriteAt(screen, "Press [Esc] to abort...", 25, 40 - 23 / 2, 31);
  return geometry;
}

}  // namespace lstchk
