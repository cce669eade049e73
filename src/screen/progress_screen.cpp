#include "screen/progress_screen.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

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

constexpr int kNotFoundRow = 21;
constexpr int kNotFoundColumn = 34;
constexpr size_t kNotFoundWidth = 12;
constexpr int kFoundRow = 16;
constexpr int kBoxAttribute = 14;

Text Edge(char left, char fill, char right, int inner) {
  return left + Text(static_cast<size_t>(std::max(inner, 0)), fill) + right;
}

// The three rows of a box of inner width `inner`.
struct Box {
  Text top;
  Text middle;
  Text bottom;
};

Box MakeBox(int inner) {
  return {Edge(kTopLeft, kHorizontal, kTopRight, inner), Edge(kVertical, ' ', kVertical, inner),
          Edge(kBottomLeft, kHorizontal, kBottomRight, inner)};
}

// Draws the box with its top-left corner at (row, column).
void DrawBox(Screen& screen, const Box& box, int row, int column) {
  WriteAt(screen, box.top, row, column, kFrameAttribute);
  WriteAt(screen, box.middle, row + 1, column, kFrameAttribute);
  WriteAt(screen, box.bottom, row + 2, column, kFrameAttribute);
}

void DrawBox(Screen& screen, int row, int column, int inner) {
  DrawBox(screen, MakeBox(inner), row, column);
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

// Writes the bytes [span.from, span.to) of the pieces taken as one text
// at (row, column) of the text's start, built in `shown`.
void WritePart(Screen& screen, std::initializer_list<std::string_view> pieces, TextSpan span,
               int row, int column, Text& shown) {
  shown.clear();
  int64_t at = 0;
  for (std::string_view piece : pieces) {
    const int64_t end = at + static_cast<int64_t>(piece.size());
    const int64_t from = std::max(span.from, at), to = std::min(span.to, end);
    if (from < to)
      shown.append(piece.substr(static_cast<size_t>(from - at), static_cast<size_t>(to - from)));
    at = end;
  }
  WriteAt(screen, shown, row, column + static_cast<int>(span.from), kBoxAttribute);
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

void ShowCheckingBox(Screen& screen, int32_t entryNumber) {
  // Built once: the box is drawn again for every entry.
  static const Box box = MakeBox(30);
  static const Text label = "Checking file number ";
  static const Text shortLabel = "Checking file ";
  DrawBox(screen, box, 10, 24);
  // The text keeps inside the box (columns 26 to 54) up to the largest
  // entry number: past five digits the full stops go one by one, and a
  // number too long even without them drops the word "number" instead.
  constexpr size_t kRoom = 29;
  Text number = IntToText(entryNumber);
  const Text& shown = label.size() + number.size() <= kRoom ? label : shortLabel;
  number.append(std::min<size_t>(3, kRoom - shown.size() - number.size()), '.');
  // The label and the number go in two stores so that the per-line text
  // stays short enough to need no allocation; the cells are the same.
  const int numberColumn = 26 + static_cast<int>(shown.size());
  WriteAt(screen, shown, 11, 26, 11);
  WriteAt(screen, number, 11, numberColumn, 11);
  PlaceCursor(screen, 11, numberColumn + static_cast<int>(number.size()));
}

// A download directory can be as long as a settings line, so only what
// falls on the screen of the found text is ever built.
void ShowFound(Screen& screen, const ProgressGeometry& geometry, const Text& prefix,
               const Text& lookupName, const Text& sizeText, Text& scratch) {
  const int column = geometry.foundTextCol;
  const int64_t blanks = std::max(geometry.foundBoxWidth - 1, 0);
  const TextSpan cleared = VisibleSpan(screen, kFoundRow, column, blanks);
  scratch.assign(static_cast<size_t>(cleared.to - cleared.from), ' ');
  WriteAt(screen, scratch, kFoundRow, column + static_cast<int>(cleared.from), kBoxAttribute);
  const std::initializer_list<std::string_view> text = {prefix, lookupName, " = ", sizeText,
                                                        " bytes"};
  int64_t length = 0;
  for (std::string_view piece : text) length += static_cast<int64_t>(piece.size());
  WritePart(screen, text, VisibleSpan(screen, kFoundRow, column, length), kFoundRow, column,
            scratch);
  PlaceCursor(screen, kFoundRow, column + static_cast<int>(length));
}

void ShowNotFound(Screen& screen, const Text& lookupName) {
  static const Text blanks(kNotFoundWidth, ' ');
  WriteAt(screen, blanks, kNotFoundRow, kNotFoundColumn, kBoxAttribute);
  WriteAt(screen, lookupName, kNotFoundRow, kNotFoundColumn, kBoxAttribute);
  PlaceCursor(screen, kNotFoundRow, kNotFoundColumn + static_cast<int>(lookupName.size()));
}

}  // namespace lstchk
