// The grid of cells and the console streams, without a terminal.
#include <gtest/gtest.h>

#include "screen/screen.h"
#include "screen/standard_streams.h"
#include "support/descriptors.h"
#include "support/temp_dir.h"

namespace lstchk {
namespace {

// The characters of one row, as a text of 80 bytes.
Text RowText(const Screen& screen, int row) {
  Text text;
  for (int c = 0; c < kScreenColumns; ++c)
    text += static_cast<char>(screen.cells[(row - 1) * kScreenColumns + c].character);
  return text;
}

// Rows and columns count from 1, so At(screen, 2, 9) is cell 1 * 80 + 8 = 88.
const Cell& At(const Screen& screen, int row, int column) {
  return screen.cells[(row - 1) * kScreenColumns + (column - 1)];
}

struct WriteCase {
  const char* name;
  Text text;
  int row;
  int column;
  int firstIndex;  // where the first byte lands, -1 when none shows
  int cellsWritten;
};

// gtest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteAtTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteAtTest, StoresTheTextByTheRowMajorOrderAndDropsCellsOutsideTheGrid) {
  const WriteCase& c = GetParam();
  Screen screen;
  ClearScreen(screen);
  // Away from the home position that ClearScreen sets, so the checks at the end catch a WriteAt
  // that moves the cursor.
  PlaceCursor(screen, 7, 9);
  WriteAt(screen, c.text, c.row, c.column, 0x11E);  // only the low byte counts
  int written = 0;
  for (size_t i = 0; i < screen.cells.size(); ++i) {
    const Cell& cell = screen.cells[i];
    // Attribute 0x1E makes even a stored space differ from Cell{}, whose attribute is 7, so a
    // written cell is counted wherever it lands.
    if (cell == Cell{}) continue;
    ++written;
    const int offset = static_cast<int>(i) - c.firstIndex;
    // Stops the test before a stray cell ahead of firstIndex becomes a negative index into the
    // text.
    ASSERT_GE(offset, 0) << "cell " << i;
    EXPECT_EQ(cell.character, static_cast<uint8_t>(c.text[offset]));
    EXPECT_EQ(cell.attribute, 0x1E);
  }
  EXPECT_EQ(written, c.cellsWritten);
  EXPECT_EQ(screen.cursorRow, 7);
  EXPECT_EQ(screen.cursorColumn, 9);
}

// The index is (row - 1) * 80 + (column - 1): row 1, column 75 gives 74, and ten letters run on to
// cell 83 in row 2; row 4, column 0 gives 239, the last cell of row 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteAtTest,
    ::testing::Values(WriteCase{"WrapsPastColumn80", "ABCDEFGHIJ", 1, 75, 74, 10},
                      WriteCase{"ColumnZeroIsTheEndOfTheRowAbove", "XY", 4, 0, 2 * 80 + 79, 2},
                      WriteCase{"EmptyTextWritesNothing", "", 3, 3, -1, 0},
                      WriteCase{"ControlBytesAreStoredAsGlyphs", Text("\x1b[2J\r\n\0\x07", 8), 10,
                                1, 720, 8},
                      WriteCase{"LastCellOfTheGridThenDropped", "PQR", 25, 80, 1999, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteAtTest, CellsBeforeTheFirstRowAreDropped) {
  Screen screen;
  ClearScreen(screen);
  WriteAt(screen, "ABCD", 1, -1, 7);  // indexes -2 to 1
  EXPECT_EQ(RowText(screen, 1).substr(0, 3), "CD ");
  WriteAt(screen, "Z", 0, 80, 7);  // index -1
  EXPECT_EQ(RowText(screen, 1).substr(0, 3), "CD ");
}

TEST(ClearScreenTest, BlanksEveryCellInAttribute7AndHomesTheCursor) {
  Screen screen;
  // Gives all 2000 cells another character and attribute, so the clear has to reset both.
  WriteAt(screen, Text(2000, 'x'), 1, 1, 31);
  PlaceCursor(screen, 20, 40);
  ClearScreen(screen);
  EXPECT_EQ(screen.cells.size(), 25u * 80u);
  for (const Cell& cell : screen.cells) ASSERT_EQ(cell, Cell{});
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 1);
}

// The console side of the standard output, as when it is the terminal.
class GridPrintTest : public ::testing::Test {
 protected:
  GridPrintTest() {
    ClearScreen(screen);
    screen.outputIsTerminal = true;
  }
  Screen screen;
};

TEST_F(GridPrintTest, ControlBytesActAndOtherBytesShowInTheCellsOwnAttribute) {
  WriteAt(screen, "~~~~~~~~~~", 2, 1, 14);
  PlaceCursor(screen, 2, 1);
  // After "ab" the backspace returns to column 2, where c replaces b; the tab goes from column 3
  // to 9 and leaves the tildes between; d, the escape byte and X take columns 9 to 11, and the
  // bell takes no cell.
  PrintText(screen, "ab\bc\td\x1b\aX\r\nnext");
  EXPECT_EQ(RowText(screen, 2).substr(0, 12), Text("ac~~~~~~d\x1bX ", 12));
  EXPECT_EQ(At(screen, 2, 9).attribute, 14);  // printed text keeps the colour
  EXPECT_EQ(RowText(screen, 3).substr(0, 5), "next ");
  EXPECT_EQ(screen.cursorRow, 3);
  EXPECT_EQ(screen.cursorColumn, 5);
}

TEST_F(GridPrintTest, WrapsAtColumn80AndScrollsAtTheBottomRow) {
  WriteAt(screen, "top", 1, 1, 12);
  PlaceCursor(screen, 25, 79);
  PrintText(screen, "12");  // fills column 80, then the cursor leaves the row
  // The scroll comes as soon as column 80 is filled, not with the next character, so both digits
  // are already one row up.
  EXPECT_EQ(RowText(screen, 24).substr(78), "12");
  EXPECT_EQ(RowText(screen, 25), Text(80, ' '));
  EXPECT_EQ(screen.cursorRow, 25);
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_EQ(RowText(screen, 1).substr(0, 3), "   ");  // "top" scrolled away
  PrintLine(screen, "last");
  EXPECT_EQ(RowText(screen, 24).substr(0, 4), "last");
  EXPECT_EQ(At(screen, 25, 1), Cell{});  // scrolled-in rows are blank, attribute 7
  EXPECT_EQ(screen.cursorRow, 25);
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST(PrintTextTest, WithoutTheTerminalTheBytesGoToTheOutputUnchanged) {
  testing::TempDir dir;
  const std::string path = dir.Path("out.txt");
  Screen screen;
  screen.outFd = testing::CreateForWriting(path);
  ASSERT_GE(screen.outFd, 0);
  ClearScreen(screen);
  // The explicit length keeps the NUL, which would otherwise end the literal.
  PrintText(screen, Text("a\x1b[m\0b", 6));
  PrintLine(screen, "line");
  testing::CloseDescriptor(screen.outFd);
  EXPECT_EQ(testing::ReadFile(path), Text("a\x1b[m\0bline", 10) + StreamLineEnd());
  for (const Cell& cell : screen.cells) ASSERT_EQ(cell, Cell{});
}

// ReadLine and PollKey with the standard input a pipe and the standard
// output a file.
class RedirectedInputTest : public ::testing::Test {
 protected:
  // Writes all the input before anything is read, so it must fit in the pipe. With end false the
  // writer stays open, and an empty pipe then means no key yet, not the end of the input.
  void Feed(const std::string& bytes, bool end) {
    ASSERT_TRUE(testing::MakePipe(screen.inFd, writer));
    ASSERT_TRUE(testing::WriteBytes(writer, bytes));
    if (end) {
      testing::CloseDescriptor(writer);
      // The file opened next may get the number just freed; without this the destructor would
      // close that number twice.
      writer = -1;
    }
    screen.outFd = testing::CreateForWriting(dir.Path("echo"));
  }
  ~RedirectedInputTest() override {
    testing::CloseDescriptor(screen.inFd);
    testing::CloseDescriptor(screen.outFd);
    testing::CloseDescriptor(writer);
  }
  std::string Echo() const { return testing::ReadFile(dir.Path("echo")); }

  testing::TempDir dir;
  Screen screen;
  int writer = -1;
};

TEST_F(RedirectedInputTest, LineEndsAreCrLfOrCrOrLfAndTheRestOfTheInputStaysWaiting) {
  Feed("one\r\ntwo\nthree\rfour\r", false);
  EXPECT_EQ(ReadLine(screen), "one");
  EXPECT_EQ(ReadLine(screen), "two");
  EXPECT_EQ(ReadLine(screen), "three");
  EXPECT_EQ(PollKey(screen), "f");  // the byte read past the lone CR
  // The pipe is empty after the last CR but still open, so ReadLine must return without waiting
  // for a possible LF.
  EXPECT_EQ(ReadLine(screen), "our");
  EXPECT_EQ(PollKey(screen), "");
  EXPECT_FALSE(screen.inputEnded);
  const std::string end = StreamLineEnd();
  // The f is missing because PollKey took it, and PollKey does not echo.
  EXPECT_EQ(Echo(), "one" + end + "two" + end + "three" + end + "our" + end);
}

TEST_F(RedirectedInputTest, KeepsTheFirst127BytesAndDropsTheRestOfTheLine) {
  Feed(std::string(200, 'x') + "\n  y  \n", true);
  EXPECT_EQ(ReadLine(screen), std::string(127, 'x'));
  // Shows that the 73 surplus bytes went with their line, and that spaces around an answer are
  // kept.
  EXPECT_EQ(ReadLine(screen), "  y  ");
  // The LF completed the second line, so the closed end of the pipe has not been met yet.
  EXPECT_FALSE(screen.inputEnded);
}

TEST_F(RedirectedInputTest, AtTheEndOfTheInputGivesWhatItGathered) {
  Feed("\x1by", true);
  EXPECT_EQ(PollKey(screen), "\x1b");
  EXPECT_EQ(ReadLine(screen), "y");
  EXPECT_TRUE(screen.inputEnded);
  EXPECT_EQ(ReadLine(screen), "");
  EXPECT_EQ(PollKey(screen), "");
  // The second line end comes from the ReadLine that found nothing: it ends its echo line even for
  // an empty answer.
  EXPECT_EQ(Echo(), "y" + std::string(StreamLineEnd()) + StreamLineEnd());
}

}  // namespace
}  // namespace lstchk
