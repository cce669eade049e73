#include "screen/progress_screen.h"

#include <algorithm>
#include <cstdlib>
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

int64_t GridIndex(int row, int column) {
  return (static_cast<int64_t>(row) - 1) * kScreenColumns + (static_cast<int64_t>(column) - 1);
}

bool IsEmpty(CellRange r) { return r.from >= r.to; }
bool Overlap(CellRange a, CellRange b) {
  return !IsEmpty(a) && !IsEmpty(b) && a.from < b.to && b.from < a.to;
}
bool Covers(CellRange outer, CellRange inner) {
  return IsEmpty(inner) || (outer.from <= inner.from && inner.to <= outer.to);
}
CellRange Union(CellRange a, CellRange b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.from, b.from), std::max(a.to, b.to)};
}

// Makes room to hold a draw of `box` over `cells`: what is held is drawn
// first when the new draw would leave some cell of the box's last draw
// as that draw left it, or meets another box's draw. Drawing them in any
// order then leaves the cells that drawing each at once leaves.
void Hold(Screen& screen, HeldBoxes::Box box, CellRange cells) {
  HeldBoxes& held = screen.boxes;
  bool settle = held.held[box] && !Covers(cells, held.cells[box]);
  for (int other = 0; other < HeldBoxes::kBoxes; ++other)
    if (other != box && held.held[other] && Overlap(cells, held.cells[other])) settle = true;
  if (settle) SettleGrid(screen);
  held.held[box] = true;
  held.cells[box] = cells;
  held.any = true;
}

// Holds the blanking of `blanks` cells from (row, column) and the pieces
// as one text there: only the bytes that fall inside the grid are copied.
// Returns the text's whole length.
int64_t HoldText(Screen& screen, HeldBoxes::Box box, HeldText& held, int row, int column,
                 int64_t blanks, std::initializer_list<std::string_view> pieces) {
  int64_t length = 0;
  for (std::string_view piece : pieces) length += static_cast<int64_t>(piece.size());
  const int64_t base = GridIndex(row, column);
  const TextSpan cleared = VisibleSpan(screen, row, column, blanks);
  const TextSpan shown = VisibleSpan(screen, row, column, length);
  Hold(screen, box,
       Union({base + cleared.from, base + cleared.to}, {base + shown.from, base + shown.to}));
  held.blankFrom = base + cleared.from;
  held.blanks = cleared.to - cleared.from;
  held.textFrom = base + shown.from;
  held.text.clear();
  int64_t at = 0;
  for (std::string_view piece : pieces) {
    const int64_t end = at + static_cast<int64_t>(piece.size());
    const int64_t from = std::max(shown.from, at), to = std::min(shown.to, end);
    if (from < to)
      held.text.append(piece.substr(static_cast<size_t>(from - at),
                                    static_cast<size_t>(to - from)));
    at = end;
  }
  return length;
}

// Grid indexes as WriteAt positions: row 1 runs on through the whole grid.
void DrawHeldText(Screen& screen, const HeldText& held) {
  if (held.blanks > 0)
    WriteAt(screen, Text(static_cast<size_t>(held.blanks), ' '), 1,
            static_cast<int>(held.blankFrom) + 1, kBoxAttribute);
  if (!held.text.empty())
    WriteAt(screen, held.text, 1, static_cast<int>(held.textFrom) + 1, kBoxAttribute);
}

// The Checking box's text: the label and the number with its full stops.
// The text keeps inside the box (columns 26 to 54) up to the largest
// entry number: past five digits the full stops go one by one, and a
// number too long even without them drops the word "number" instead.
struct CheckingText {
  const char* label;
  size_t labelSize;
  size_t numberSize;  // the digits and the full stops
};

CheckingText CheckingTextOf(int32_t entryNumber) {
  constexpr size_t kRoom = 29;
  static constexpr std::string_view kLabel = "Checking file number ";
  static constexpr std::string_view kShortLabel = "Checking file ";
  size_t digits = entryNumber < 0 ? 2 : 1;
  for (int64_t rest = std::abs(static_cast<int64_t>(entryNumber)); rest >= 10; rest /= 10) ++digits;
  const std::string_view label = kLabel.size() + digits <= kRoom ? kLabel : kShortLabel;
  const size_t stops = std::min<size_t>(3, kRoom - label.size() - digits);
  return {label.data(), label.size(), digits + stops};
}

constexpr int kCheckingRow = 11;
constexpr int kCheckingTextColumn = 26;

void DrawCheckingBox(Screen& screen, int32_t entryNumber) {
  static const Box box = MakeBox(30);
  DrawBox(screen, box, 10, 24);
  const CheckingText shown = CheckingTextOf(entryNumber);
  Text number = IntToText(entryNumber);
  number.append(shown.numberSize - number.size(), '.');
  // The label and the number go in two stores so that the text stays
  // short enough to need no allocation; the cells are the same.
  WriteAt(screen, Text(shown.label, shown.labelSize), kCheckingRow, kCheckingTextColumn, 11);
  WriteAt(screen, number, kCheckingRow, kCheckingTextColumn + static_cast<int>(shown.labelSize),
          11);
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
  Hold(screen, HeldBoxes::kChecking, {GridIndex(10, 24), GridIndex(12, 24) + 32});
  screen.boxes.checkingNumber = entryNumber;
  const CheckingText shown = CheckingTextOf(entryNumber);
  PlaceCursor(screen, kCheckingRow,
              kCheckingTextColumn + static_cast<int>(shown.labelSize + shown.numberSize));
}

// A download directory can be as long as a settings line, so only what
// falls on the screen of the found text is ever copied.
void ShowFound(Screen& screen, const ProgressGeometry& geometry, const Text& prefix,
               const Text& lookupName, const Text& sizeText) {
  const int column = geometry.foundTextCol;
  const int64_t blanks = std::max(geometry.foundBoxWidth - 1, 0);
  const int64_t length = HoldText(screen, HeldBoxes::kFound, screen.boxes.found, kFoundRow, column,
                                  blanks, {prefix, lookupName, " = ", sizeText, " bytes"});
  PlaceCursor(screen, kFoundRow, column + static_cast<int>(length));
}

void ShowNotFound(Screen& screen, const Text& lookupName) {
  const int64_t length = HoldText(screen, HeldBoxes::kNotFound, screen.boxes.notFound, kNotFoundRow,
                                  kNotFoundColumn, kNotFoundWidth, {lookupName});
  PlaceCursor(screen, kNotFoundRow, kNotFoundColumn + static_cast<int>(length));
}

void DrawHeldBoxes(Screen& screen) {
  HeldBoxes& held = screen.boxes;
  // Cleared first: the draws below go through WriteAt, which settles the
  // grid before it stores.
  held.any = false;
  bool draw[HeldBoxes::kBoxes];
  for (int box = 0; box < HeldBoxes::kBoxes; ++box) {
    draw[box] = held.held[box];
    held.held[box] = false;
  }
  if (draw[HeldBoxes::kChecking]) DrawCheckingBox(screen, held.checkingNumber);
  if (draw[HeldBoxes::kNotFound]) DrawHeldText(screen, held.notFound);
  if (draw[HeldBoxes::kFound]) DrawHeldText(screen, held.found);
}

void DropHeldBoxes(Screen& screen) {
  HeldBoxes& held = screen.boxes;
  held.any = false;
  for (bool& box : held.held) box = false;
}

}  // namespace lstchk
