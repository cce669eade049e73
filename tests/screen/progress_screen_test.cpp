/*
 * Checks the progress screen cell by cell: first the layout that DrawProgressScreen paints, then
 * the boxes redrawn on top of it. Expected rows are painted in a Row, and ExpectRow compares them
 * with the Screen's grid. The geometry that DrawProgressScreen returns tells ShowFound where its
 * text goes. The boxes' draws may be held back, so SettleGrid comes before their cells are read.
 * The last test replays random draws on two screens, settled at different times, and expects them
 * to agree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "screen/progress_screen.h"
#include "support/cells.h"
#include "version.h"

namespace lstchk {
namespace {

using testing::CellsHaveAttribute;
using testing::CellText;

const Text kTitle = kTitleText;
constexpr char kV = '\xB3', kH = '\xC4', kShade = '\xB1';

// One expected row: characters and attributes, painted from left to right
// at the columns the layout gives.
struct Row {
  Text chars = Text(80, ' ');
  Text attrs = Text(80, '\x07');
  // Paints over what earlier calls left, so shading comes first, then the box, then its caption.
  // Columns count from 1 and are not checked: the text must end by column 80.
  Row& Put(int column, const Text& text, int attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
      chars[column - 1 + i] = text[i];
      attrs[column - 1 + i] = static_cast<char>(attribute);
    }
    return *this;
  }
  // Both ends are included: Fill(2, 79) paints 78 cells. `to` must be at least from - 1, or the
  // cast makes a huge length.
  Row& Fill(int from, int to, char c, int attribute) {
    return Put(from, Text(static_cast<size_t>(to - from + 1), c), attribute);
  }
};

Row Edge(char left, char fill, char right) {
  return Row().Put(1, Text(1, left), 12).Fill(2, 79, fill, 12).Put(80, Text(1, right), 12);
}
Row Shaded() { return Edge(kV, ' ', kV).Fill(2, 79, kShade, 3); }
// A box edge from column `left` to `right`.
Row& Box(Row& row, int left, int right, char a, char fill, char b) {
  // Changes the caller's row and returns it, so a caption can be chained on. The non-const
  // reference is why callers name a row first instead of passing Shaded() itself.
  return row.Put(left, Text(1, a), 12)
      .Fill(left + 1, right - 1, fill, 12)
      .Put(right, Text(1, b), 12);
}

void ExpectRow(const Screen& screen, int row, const Row& expected) {
  Text chars, attrs;
  for (int c = 0; c < 80; ++c) {
    const Cell& cell = screen.cells[(row - 1) * 80 + c];
    chars += static_cast<char>(cell.character);
    attrs += static_cast<char>(cell.attribute);
  }
  EXPECT_EQ(chars, expected.chars) << "characters of row " << row;
  EXPECT_EQ(attrs, expected.attrs) << "attributes of row " << row;
}

// Makes the listing path exactly longestPath characters long, which must be 3 or more. From 12 up
// neither other path is longer, so the longest panel line is longestPath plus the 16 characters of
// a label: 24 gives 40.
ProgressInputs Inputs(int longestPath, int widestDir, const Text& date) {
  ProgressInputs in;
  in.titleText = kTitle;
  in.longDate = date;
  in.listingPath = "C:\\" + Text(static_cast<size_t>(longestPath - 3), 'L');
  in.newListingPath = "C:\\NEW.FMS";
  in.trashPath = "NOTFOUND.TXT";
  in.widestDir = widestDir;
  return in;
}

// The panel rows for side edges in columns left and right.
void ExpectPanel(const Screen& screen, const ProgressInputs& in, int left, int right) {
  // The panel has no top edge of its own: it hangs from the frame's edge in row 4, with a joint at
  // each side.
  Row top = Edge('\xDA', kH, '\xBF');
  ExpectRow(screen, 4, top.Put(left, "\xC2", 12).Put(right, "\xC2", 12));
  const Text lines[3] = {"   Input file : " + in.listingPath,
                         "  Output file : " + in.newListingPath, "Trashcan file : " + in.trashPath};
  for (int i = 0; i < 3; ++i) {
    Row row = Shaded();
    row.Put(left, Text(1, kV), 12).Fill(left + 1, right - 1, ' ', 2).Put(right, Text(1, kV), 12);
    ExpectRow(screen, 5 + i, row.Put(left + 2, lines[i], 2));
  }
  Row bottom = Shaded();
  ExpectRow(screen, 8, Box(bottom, left, right, '\xC0', kH, '\xD9'));
}

void ExpectFoundBox(const Screen& screen, int left, int right) {
  Row top = Shaded();
  ExpectRow(screen, 15, Box(top, left, right, '\xDA', kH, '\xBF').Put(32, " Last file found ", 15));
  Row middle = Shaded();
  ExpectRow(screen, 16, Box(middle, left, right, kV, ' ', kV));
  Row bottom = Shaded();
  ExpectRow(screen, 17, Box(bottom, left, right, '\xC0', kH, '\xD9'));
}

Row TitleRow(const Text& date, int dateColumn) {
  return Edge(kV, ' ', kV).Put(3, kTitle, 15).Put(dateColumn, date, 14);
}

TEST(ProgressScreenTest, TheFinishedScreenCellByCell) {
  Screen screen;
  // Moves the cursor away first, so that finding it in row 1, column 1 shows that the draw put it
  // there.
  PlaceCursor(screen, 9, 9);
  const ProgressInputs in = Inputs(24, 34, "July 4, 1994");  // longest line 40
  const ProgressGeometry g = DrawProgressScreen(screen, in);
  EXPECT_EQ(g.foundBoxWidth, 50);
  EXPECT_EQ(g.foundBoxLeft, 15);
  EXPECT_EQ(g.foundTextCol, 17);
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 1);

  ExpectRow(screen, 1, Edge('\xDA', kH, '\xBF'));
  ExpectRow(screen, 2, TitleRow("July 4, 1994", 66));
  ExpectRow(screen, 3, Edge('\xC0', kH, '\xD9'));
  // The longest line of 40 and a blank on each side make 42 columns between the edges: 18 + 42 + 1
  // = 61.
  ExpectPanel(screen, in, 18, 61);
  for (int r : {9, 10, 11, 12, 13, 14, 18, 19, 23}) ExpectRow(screen, r, Shaded());
  ExpectFoundBox(screen, 15, 66);
  Row notFoundTop = Shaded();
  ExpectRow(screen, 20, Box(notFoundTop, 32, 47, '\xDA', kH, '\xBF').Put(34, " Not Found ", 15));
  Row notFoundMiddle = Shaded();
  ExpectRow(screen, 21, Box(notFoundMiddle, 32, 47, kV, ' ', kV));
  Row notFoundBottom = Shaded();
  ExpectRow(screen, 22, Box(notFoundBottom, 32, 47, '\xC0', kH, '\xD9'));
  ExpectRow(screen, 24, Edge('\xC0', kH, '\xD9'));
  ExpectRow(screen, 25, Row().Fill(1, 80, ' ', 31).Put(29, "Press [Esc] to abort...", 31));
}

TEST(ProgressScreenTest, PanelOfOddWidth) {
  Screen screen;
  const ProgressInputs in = Inputs(23, 14, "May 1, 1994");  // longest line 39
  DrawProgressScreen(screen, in);
  ExpectPanel(screen, in, 19, 61);
}

TEST(ProgressScreenTest, LastFileFoundBoxFollowsTheWidestDirectory) {
  struct Case {
    int widestDir, width, left, textColumn, right;
  };
  // The width is the widest directory plus 16, and the right edge is left + width + 1: 34 gives
  // 50, and 15 + 50 + 1 = 66. At 35 only the right edge moves, to 67.
  for (const Case& c :
       {Case{34, 50, 15, 17, 66}, Case{35, 51, 15, 17, 67}, Case{14, 30, 25, 27, 56}}) {
    Screen screen;
    const ProgressGeometry g = DrawProgressScreen(screen, Inputs(20, c.widestDir, "May 1, 1994"));
    EXPECT_EQ(g.foundBoxWidth, c.width);
    EXPECT_EQ(g.foundBoxLeft, c.left);
    EXPECT_EQ(g.foundTextCol, c.textColumn);
    ExpectFoundBox(screen, c.left, c.right);
  }
}

TEST(ProgressScreenTest, TheLongDateEndsInColumn77) {
  for (const Text& date : {Text("May 1, 1994"), Text("July 4, 1994"), Text("September 30, 1994")}) {
    Screen screen;
    DrawProgressScreen(screen, Inputs(20, 14, date));
    // 78 - size puts the last character in column 77: a date of 12 characters starts in column 66,
    // one of 18 in column 60.
    ExpectRow(screen, 2, TitleRow(date, 78 - static_cast<int>(date.size())));
  }
  Screen screen;
  DrawProgressScreen(screen, Inputs(20, 14, "September 30, 1994"));
  EXPECT_EQ(screen.cells[80 + 59].character, 'S');  // column 60
}

TEST(ProgressScreenTest, LongNamesRunIntoTheNeighbouringRows) {
  Screen screen;
  const ProgressInputs in = Inputs(80, 14, "May 1, 1994");  // a line of 96
  DrawProgressScreen(screen, in);
  // panelWidth 98, panelLeft -9: the left edge of row 5 lands at row 4,
  // column 70, and the joint of row 4 at row 3, column 70.
  EXPECT_EQ(screen.cells[2 * 80 + 69].character, 0xC2);
  // Row 5, column -10 is cell 4 * 80 - 10 - 1 = 309, which is 3 * 80 + 69: a column left of the
  // screen counts back into the row above.
  EXPECT_EQ(screen.cells[3 * 80 + 69].character, 0xB3);
  EXPECT_EQ(screen.cells[3 * 80 + 74].character, 'I');  // "   Input" from row 4, column 72
}

std::string BoxRow(const Screen& screen, int row) { return CellText(screen, row, 24, 32); }

TEST(ShowCheckingBox, DrawsTheFrameAndTheNumberWithTheCursorBehindIt) {
  Screen screen;
  ShowCheckingBox(screen, 12345);
  ShowCheckingBox(screen, 7);  // leaves no digit of the longer number
  // The box draws may still be held back; without this the cells could be read before the box is
  // in them.
  SettleGrid(screen);
  EXPECT_EQ(BoxRow(screen, 10), "\xDA" + std::string(30, '\xC4') + "\xBF");
  EXPECT_EQ(BoxRow(screen, 11), "\xB3 Checking file number 7...    \xB3");
  EXPECT_EQ(BoxRow(screen, 12), "\xC0" + std::string(30, '\xC4') + "\xD9");
  EXPECT_TRUE(CellsHaveAttribute(screen, 10, 24, 32, 12));
  EXPECT_TRUE(CellsHaveAttribute(screen, 11, 24, 2, 12));
  EXPECT_TRUE(CellsHaveAttribute(screen, 11, 26, 25, 11));
  // The text is 25 characters from column 26, so columns 51 to 54 are blanks and 55 is the edge,
  // all in attribute 12.
  EXPECT_TRUE(CellsHaveAttribute(screen, 11, 51, 5, 12));
  EXPECT_EQ(screen.cursorRow, 11);
  EXPECT_EQ(screen.cursorColumn, 51);
}

// The number is shown whole up to the 32-bit maximum, and every cell but
// the box's interior (columns 25 to 54) stays as drawn.
TEST(ShowCheckingBox, KeepsTheTextInsideTheBoxUpToTheLargestNumber) {
  struct BoxCase {
    int32_t number;
    std::string interior;  // columns 25 to 54
  };
  // The text has 29 columns and "Checking file number " takes 21, so dots give way to digits: five
  // digits leave room for three dots, eight for none. Nine digits would need 30, so "number " goes
  // and the dots return: 14 + 9 + 3 = 26.
  const BoxCase cases[] = {
      {99999, " Checking file number 99999..."},     {100000, " Checking file number 100000.."},
      {1000000, " Checking file number 1000000."},   {99999999, " Checking file number 99999999"},
      {100000000, " Checking file 100000000...   "}, {INT32_MAX, " Checking file 2147483647...  "},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.number);
    Screen screen;
    // Shades rows 10 to 12 whole, so that a text running out of the box would show as changed
    // cells in row 11.
    WriteAt(screen, std::string(80 * 3, '\xB1'), 10, 1, 3);
    ShowCheckingBox(screen, c.number);
    SettleGrid(screen);
    EXPECT_EQ(CellText(screen, 11, 25, 30), c.interior);
    EXPECT_EQ(BoxRow(screen, 11), "\xB3" + c.interior + "\xB3");
    EXPECT_EQ(CellText(screen, 11, 1, 23), std::string(23, '\xB1'));
    EXPECT_EQ(CellText(screen, 11, 56, 25), std::string(25, '\xB1'));
    EXPECT_TRUE(CellsHaveAttribute(screen, 11, 55, 1, 12));
    // The column of the last character that is not blank: for INT32_MAX that is index 27, so
    // column 52, and the cursor stands in 53.
    const int textEnd = 25 + static_cast<int>(c.interior.find_last_not_of(' '));
    EXPECT_TRUE(CellsHaveAttribute(screen, 11, 26, textEnd - 25, 11));
    EXPECT_EQ(screen.cursorColumn, textEnd + 1);
  }
}

TEST(ShowNotFound, ClearsAndRewritesTheField) {
  Screen screen;
  // Marks the columns on both sides of the field, 33 and 46, to show that clearing it touches only
  // columns 34 to 45.
  WriteAt(screen, "#", 21, 33, 7);
  WriteAt(screen, "#", 21, 46, 7);

  ShowNotFound(screen, "LONGNAME.ZIP");
  SettleGrid(screen);
  EXPECT_EQ(CellText(screen, 21, 34, 12), "LONGNAME.ZIP");
  EXPECT_EQ(screen.cursorColumn, 46);

  ShowNotFound(screen, "A.Z");
  SettleGrid(screen);
  EXPECT_EQ(CellText(screen, 21, 33, 14), "#A.Z         #");
  EXPECT_TRUE(CellsHaveAttribute(screen, 21, 34, 12, 14));
  EXPECT_EQ(screen.cursorRow, 21);
  EXPECT_EQ(screen.cursorColumn, 37);

  ShowNotFound(screen, "");
  SettleGrid(screen);
  EXPECT_EQ(CellText(screen, 21, 33, 14), "#            #");
  EXPECT_EQ(screen.cursorRow, 21);
  EXPECT_EQ(screen.cursorColumn, 34);
}

TEST(ShowFound, WritesTheTextWholeAndClearsTheBoxLine) {
  const Text prefix = "C:\\BBS\\FILES\\";
  const Text longText = prefix + "LONGNAME.ZIP = 1234567890 bytes";
  const Text shortText = prefix + "S.Z = 5 bytes";
  // A box whose line holds the short text and not the long one.
  const int inner = static_cast<int>(shortText.size()) + 4;  // W - 1
  const ProgressGeometry geometry{inner + 1, 1, 2};
  Screen screen;

  ShowFound(screen, geometry, prefix, "LONGNAME.ZIP", "1234567890");
  SettleGrid(screen);
  const int longSize = static_cast<int>(longText.size());
  ASSERT_GT(longSize, inner);
  EXPECT_EQ(CellText(screen, 16, 2, longSize), longText);
  EXPECT_TRUE(CellsHaveAttribute(screen, 16, 2, longSize, 14));
  EXPECT_EQ(screen.cursorRow, 16);
  EXPECT_EQ(screen.cursorColumn, 2 + longSize);

  ShowFound(screen, geometry, prefix, "S.Z", "5");
  SettleGrid(screen);
  EXPECT_EQ(CellText(screen, 16, 2, inner), shortText + "    ");
  // Past the box line the earlier text stays: the clearing covers W - 1.
  EXPECT_EQ(CellText(screen, 16, 2 + inner, longSize - inner), longText.substr(inner));
  EXPECT_EQ(screen.cursorColumn, 2 + static_cast<int>(shortText.size()));
}

// The boxes' draws held back and settled only now and then (as a frame
// does) leave the cells and the cursor that settling after every draw
// leaves: found texts longer than their box run into the rows below, over
// the Not Found box and off the grid, and a box wider than the screen
// starts rows above its own, over the Checking box.
TEST(HeldBoxes, SettledOnceAFrameTheCellsAreThoseOfEveryDrawAtOnce) {
  std::mt19937 random(28);
  const Text longPrefix = "C:\\" + Text(300, 'P') + "\\";
  // The last prefix has 5003 characters, as many as the widest directory below, and is longer than
  // the whole grid of 2000 cells.
  const Text prefixes[] = {"C:\\BBS\\FILES\\", "D:\\A\\", longPrefix, Text(5000, '/') + "E:\\"};
  for (const int widestDir : {14, 60, 200, 5003}) {
    SCOPED_TRACE(widestDir);
    Screen atOnce, held;
    const ProgressInputs in = Inputs(20, widestDir, "May 1, 1994");
    const ProgressGeometry geometry = DrawProgressScreen(atOnce, in);
    DrawProgressScreen(held, in);
    for (int step = 0; step < 3000; ++step) {
      const unsigned what = random() % 16;
      const Text name(random() % 20, static_cast<char>('A' + random() % 26));
      // Chosen before the loop over the screens, so both get the same values. The number is the
      // step or a full 32-bit value, negative ones included.
      const auto number = static_cast<int32_t>(random() % 2 ? step : random());
      for (Screen* screen : {&atOnce, &held}) {
        if (what < 5) {
          ShowCheckingBox(*screen, number);
        } else if (what < 9) {
          ShowNotFound(*screen, name);
        } else if (what < 15) {
          const Text& prefix = prefixes[step % 4];
          ShowFound(*screen, geometry, prefix, name, IntToText(step * 1013 % 99991));
        } else if (screen == &held) {
          // atOnce comes first in the loop and is already settled, so the grids can be compared
          // here; at other steps held's cells may lag behind.
          SettleGrid(held);  // a frame
          ASSERT_EQ(held.cells, atOnce.cells) << "step " << step;
        }
        if (screen == &atOnce) SettleGrid(atOnce);
      }
      // The cursor must be right after every step, even while held's cells are still waiting to be
      // settled.
      ASSERT_EQ(held.cursorRow, atOnce.cursorRow);
      ASSERT_EQ(held.cursorColumn, atOnce.cursorColumn);
    }
    WriteAt(held, "#", 25, 1, 7);  // any other change settles first
    WriteAt(atOnce, "#", 25, 1, 7);
    EXPECT_EQ(held.cells, atOnce.cells);
  }
}

}  // namespace
}  // namespace lstchk
