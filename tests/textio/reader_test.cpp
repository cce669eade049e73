/*
 * Runs the reading calls of the file layer over real files in a temporary directory and checks,
 * after every step, both the value returned and LastError. Most line, item and number rules are
 * held in tables: a case gives the bytes of a file and a list of steps, RunSteps writes and opens
 * the file, and Perform turns a step's letter into a call. The same runner serves the
 * block-boundary table, which puts a filler line before the case. The remaining tests call the
 * layer directly, for changes made to a file while it is open, over-long lines, file numbers and
 * failure reasons. Steps share one read position, so their order is part of the case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/os_files.h"
#include "support/temp_dir.h"
#include "textio/files.h"

namespace lstchk {
namespace {

using testing::TempDir;
using testing::WriteFile;

// One read on the file: L NextLine, I ReadItem, N ReadNumber, E AtEnd; the
// result is the text, the number in decimal, or T/F for the end test.
struct Step {
  char op;
  Text result;
  // LastError as it stands right after the step. A 62 can come with a non-empty result: the text
  // is what was read before the data ended.
  int error;
};

struct ReadCase {
  const char* title;
  // Cases with a zero byte inside must give the length as well, since a plain literal would be cut
  // at that byte.
  Text bytes;
  std::vector<Step> steps;
};

Text Perform(Files& files, char op) {
  switch (op) {
    case 'L': return NextLine(files, 1);
    case 'I': return ReadItem(files, 1);
    case 'N': return IntToText(ReadNumber(files, 1));
    default: return AtEnd(files, 1) ? "T" : "F";
  }
}

// Kept apart and joined with + because a hex escape takes in every hex digit after it: written in
// one literal, \x1a followed by CD would be read as a single, too large escape.
const Text kZ = "\x1a";

// Opens the bytes as a file and checks each step's result and error.
void RunSteps(const Text& bytes, const std::vector<Step>& steps) {
  TempDir dir;
  WriteFile(dir.Path("f"), bytes);
  Files files;
  OpenForReading(files, dir.Path("f"), 1);
  // A failed ASSERT leaves RunSteps only, and the table loop in the calling test goes on with its
  // next case.
  ASSERT_EQ(LastError(files), 0);
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    // The call must come before LastError is read. A mismatch does not stop the loop, so one wrong
    // step may make the later ones fail as well, because they read on from the wrong position.
    EXPECT_EQ(Perform(files, step.op), step.result) << "step " << i;
    EXPECT_EQ(LastError(files), step.error) << "step " << i;
  }
  CloseFile(files, 1);
}

TEST(Reading, FollowsTheLineAndItemRules) {
  // A Ctrl-Z stops a read with 62 and stays unread; the end test answers T and moves past it, so
  // in AB, Ctrl-Z, CD the line CD can be read after E but not before. A CR followed by another
  // byte ends a line with 0, but as the last byte, or before a Ctrl-Z, it gives 62. Numbers keep
  // their low 16 bits as a signed value: 99999 - 2 * 65536 = -31073.
  const ReadCase cases[] = {
      {"three lines",
       "ABC\r\nDEF\r\nGHI\r\n",
       {{'L', "ABC", 0},
        {'E', "F", 0},
        {'L', "DEF", 0},
        {'E', "F", 0},
        {'L', "GHI", 0},
        {'E', "T", 0},
        {'L', "", 62}}},
      {"last line end missing", "ABC\r\nGHI", {{'L', "ABC", 0}, {'L', "GHI", 62}, {'E', "T", 0}}},
      {"last LF missing", "GHI\r", {{'L', "GHI", 62}, {'E', "T", 0}}},
      {"lone LF inside a line", "ABC\nDEF\r\n", {{'L', "ABC\nDEF", 0}, {'E', "T", 0}}},
      {"lone CR ends a line", "ABC\rDEF\r\n", {{'L', "ABC", 0}, {'L', "DEF", 0}}},
      {"empty line between", "AB\r\r\nXY\r\n", {{'L', "AB", 0}, {'L', "", 0}, {'L', "XY", 0}}},
      {"Ctrl-Z inside a line stays unread",
       "AB" + kZ + "CD\r\n",
       {{'L', "AB", 62}, {'L', "", 62}, {'E', "T", 0}, {'L', "CD", 0}}},
      {"Ctrl-Z after a lone CR", "AB\r" + kZ, {{'L', "AB", 62}, {'E', "T", 0}, {'E', "T", 0}}},
      {"empty file", "", {{'E', "T", 0}, {'L', "", 62}, {'I', "", 62}, {'N', "0", 62}}},
      {"Ctrl-Z after the last line", "A\r\n" + kZ, {{'L', "A", 0}, {'E', "T", 0}}},
      {"a byte after the last line", "A\r\nB", {{'L', "A", 0}, {'E', "F", 0}, {'L', "B", 62}}},
      {"any byte belongs to a line",
       Text("A\0\xff\t\x1b\r\n", 7),
       {{'L', Text("A\0\xff\t\x1b", 5), 0}}},
      {"number then the rest of its line", "  3 dirs\r\n", {{'N', "3", 0}, {'L', "dirs", 0}}},
      {"quoted item holds a comma", "\"a,b\" , c\r\n", {{'I', "a,b", 0}, {'I', "c", 0}}},
      {"blanks before a comma belong to the item",
       "abc   ,def\r\n",
       {{'I', "abc   ", 0}, {'I', "def", 0}, {'E', "T", 0}}},
      {"empty and blank lines are empty items",
       "\r\n   \r\nX\r\n",
       {{'I', "", 0}, {'I', "", 0}, {'L', "X", 0}}},
      {"quoted item holds a line end", "\"a\r\nb\"\r\nc\r\n", {{'I', "a\r\nb", 0}, {'L', "c", 0}}},
      {"bytes after a closing quote stay",
       "\"ab\"cd,e\r\n",
       {{'I', "ab", 0}, {'I', "cd", 0}, {'I', "e", 0}}},
      {"a lone LF separates items", "a\nb\r\n", {{'I', "a", 0}, {'I', "b", 0}}},
      {"item at the end of the data", "abc", {{'I', "abc", 62}}},
      {"item whose CR is the last byte", "abc\r", {{'I', "abc", 62}, {'E', "T", 0}}},
      {"unclosed quote", "\"abc", {{'I', "abc", 62}}},
      {"Ctrl-Z ends an item", "ab" + kZ + "c", {{'I', "ab", 62}, {'E', "T", 0}, {'I', "c", 62}}},
      {"item then the rest of the line",
       "x,rest, of line\r\n",
       {{'I', "x", 0}, {'L', "rest, of line", 0}}},
      {"numbers wrap to 16 bits",
       "99999,65536,-5\r\n",
       {{'N', "-31073", 0}, {'N', "0", 0}, {'N', "-5", 0}}},
      {"number items", "12abc,&H1F\r\n\r\n", {{'N', "12", 0}, {'N', "31", 0}, {'N', "0", 0}}},
      {"number without a line end", "7", {{'N', "7", 62}}},
  };
  for (const ReadCase& c : cases) {
    // RunSteps reports just a step number, so the title is what tells which case failed.
    SCOPED_TRACE(c.title);
    RunSteps(c.bytes, c.steps);
  }
}

// A file is read in blocks of 64 KiB: the case's head ends the first block
// and its tail begins the second, after a filler line that comes first.
TEST(Reading, RulesHoldAcrossBlockBoundaries) {
  struct BoundaryCase {
    const char* title;
    Text head, tail;
    std::vector<Step> steps;
  };
  // Longer than three blocks of 65536 bytes (196608), so with an empty head it starts with the
  // second block of the file and ends in the fifth.
  const Text longLine(200000, 'x');
  const BoundaryCase cases[] = {
      {"a line across the boundary", "ABC", "DEF\r\n", {{'L', "ABCDEF", 0}, {'E', "T", 0}}},
      {"CR last, LF first",
       "ABC\r",
       "\nDEF\r\n",
       {{'L', "ABC", 0}, {'L', "DEF", 0}, {'E', "T", 0}}},
      {"CR last, another byte first", "ABC\r", "DEF\r\n", {{'L', "ABC", 0}, {'L', "DEF", 0}}},
      {"CR last, Ctrl-Z first",
       "ABC\r",
       kZ + "X\r\n",
       {{'L', "ABC", 62}, {'E', "T", 0}, {'L', "X", 0}}},
      {"CR the last byte of the file", "ABC\r", "", {{'L', "ABC", 62}, {'E', "T", 0}}},
      {"Ctrl-Z last", "AB" + kZ, "CD\r\n", {{'L', "AB", 62}, {'E', "T", 0}, {'L', "CD", 0}}},
      {"Ctrl-Z first",
       "AB\r\n",
       kZ + "CD\r\n",
       {{'L', "AB", 0}, {'L', "", 62}, {'E', "T", 0}, {'L', "CD", 0}}},
      {"line end last, end test looks ahead",
       "AB\r\n",
       "CD\r\n",
       {{'L', "AB", 0}, {'E', "F", 0}, {'L', "CD", 0}, {'E', "T", 0}}},
      {"the file ends with the block",
       "AB\r\n",
       "",
       {{'L', "AB", 0}, {'E', "T", 0}, {'L', "", 62}}},
      {"a line over several blocks",
       "",
       longLine + "\r\nEND\r\n",
       {{'L', longLine, 0}, {'L', "END", 0}}},
      {"a quoted item across", "\"a,b", "c\"  ,d\r\n", {{'I', "a,bc", 0}, {'I', "d", 0}}},
      {"a quoted line end across", "\"a\r", "\nb\"\r\nc\r\n", {{'I', "a\r\nb", 0}, {'L', "c", 0}}},
      {"an unquoted item across", "ab", "c,d\r\n", {{'I', "abc", 0}, {'I', "d", 0}}},
      {"an item's CR last, LF first", "abc\r", "\nX\r\n", {{'I', "abc", 0}, {'L', "X", 0}}},
      {"blanks before a number across", "  ", " 3 dirs\r\n", {{'N', "3", 0}, {'L', "dirs", 0}}},
      {"a number ended by a blank first", "  3", " dirs\r\n", {{'N', "3", 0}, {'L', "dirs", 0}}},
  };
  for (const BoundaryCase& c : cases) {
    SCOPED_TRACE(c.title);
    // Filler, its line end and the head together make exactly one block. For the head ABC and CR,
    // 4 bytes, the filler is 65530 long: 65530 + 2 + 4 = 65536, and the tail starts at the next
    // block's first byte.
    const Text filler(kReadBlockBytes - c.head.size() - 2, 'f');
    // The filler is read as step 0, so the case's own steps are reported from 1 on.
    std::vector<Step> steps{{'L', filler, 0}};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    RunSteps(filler + "\r\n" + c.head + c.tail, steps);
  }
}

// Another program's change to the file shows from the next block on: the
// block kept after the position is answered from as it was read.
TEST(Reading, SeesChangesFromTheNextBlockOn) {
  TempDir dir;
  const std::string path = dir.Path("f");
  // 5 bytes of ONE with its line end, the filler and 2 bytes of line end make one block, so TWO
  // starts exactly at offset kReadBlockBytes.
  const Text filler(kReadBlockBytes - 7, 'x');  // ONE and it fill the first block
  WriteFile(path, "ONE\r\n" + filler + "\r\nTWO\r\nTHREE\r\n");
  Files files;
  OpenForReading(files, path, 1);
  // This read must come before the changes below: it brings in the first block, which is then
  // answered from memory.
  EXPECT_EQ(NextLine(files, 1), "ONE");
  // Another program's writes, each in place and on the disk at once.
  std::fstream other(path, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(other.is_open());
  auto writeAt = [&](std::streamoff at, const std::string& bytes) {
    other.seekp(at);
    other.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    other.flush();
    ASSERT_TRUE(other.good());
  };
  const auto block = static_cast<std::streamoff>(kReadBlockBytes);
  writeAt(5, "y");                                          // in the kept block
  writeAt(block, "W");                                      // in the next one
  // The 5 bytes kept in the second block are TWO with its line end, whose first letter is W by
  // now.
  std::filesystem::resize_file(path, kReadBlockBytes + 5);  // THREE goes
  EXPECT_EQ(NextLine(files, 1), filler);
  EXPECT_EQ(NextLine(files, 1), "WWO");
  EXPECT_TRUE(AtEnd(files, 1));
  writeAt(block + 5, "MORE\r\n");
  EXPECT_FALSE(AtEnd(files, 1));  // the end test asks the file again
  EXPECT_EQ(NextLine(files, 1), "MORE");
  EXPECT_EQ(LastError(files), 0);

  // Cut below the kept block: what it holds is still read, then the end.
  OpenForReading(files, path, 2);
  EXPECT_EQ(NextLine(files, 2), "ONE");
  other.close();
  std::filesystem::resize_file(path, 0);
  // This open read the first block after the y had been written, so it shows here, while file 1
  // still gave the old filler. The line end lies wholly in the kept block, so the line is complete
  // although the file is now empty.
  EXPECT_EQ(NextLine(files, 2), "y" + filler.substr(1));
  EXPECT_EQ(NextLine(files, 2), "");
  EXPECT_EQ(LastError(files), 62);
  CloseAllFiles(files);
}

TEST(Reading, CutsALineBeyond16MiB) {
  TempDir dir;
  const size_t limit = size_t{16} << 20;
  // 100000 bytes over the limit. The excess is dropped and not handed out as a further line, which
  // the read of NEXT below shows. Being cut is not an error: LastError stays 0 and LastReadCut
  // alone tells it, for the latest read.
  Text bytes(limit + 100000, 'x');
  bytes += "\r\nNEXT\r\n";
  bytes += Text(limit, 'y') + "\r\nLAST";
  WriteFile(dir.Path("f"), bytes);
  Files files;
  OpenForReading(files, dir.Path("f"), 1);
  Text line = NextLine(files, 1);
  EXPECT_EQ(line.size(), limit);
  EXPECT_EQ(line.find_first_not_of('x'), Text::npos);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_TRUE(LastReadCut(files, 1));
  EXPECT_EQ(NextLine(files, 1), "NEXT");
  EXPECT_FALSE(LastReadCut(files, 1));
  EXPECT_EQ(NextLine(files, 1).size(), limit);  // exactly at the limit: whole
  EXPECT_FALSE(LastReadCut(files, 1));
  EXPECT_EQ(NextLine(files, 1), "LAST");
  EXPECT_EQ(LastError(files), 62);
  CloseAllFiles(files);
}

TEST(FileNumbers, ReportBadNumbersAndKeepOpenFiles) {
  TempDir dir;
  WriteFile(dir.Path("f"), "A\r\n");
  Files files;
  // 0, 16 and -1 are outside the numbers 1 to 15, while 5 is a valid number with no file open;
  // both kinds give 52.
  for (int number : {0, 5, 16, -1}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(NextLine(files, number), "");
    EXPECT_EQ(LastError(files), 52);
    EXPECT_EQ(ReadItem(files, number), "");
    EXPECT_EQ(ReadNumber(files, number), 0);
    EXPECT_EQ(LastError(files), 52);
    // The end test answers true for a bad number, so a loop that reads until AtEnd stops instead
    // of running forever.
    EXPECT_TRUE(AtEnd(files, number));
    EXPECT_EQ(LastError(files), 52);
    WriteLine(files, number, "x");
    EXPECT_EQ(LastError(files), 52);
    CloseFile(files, number);  // not open: lastError stays as it was
    EXPECT_EQ(LastError(files), 52);
  }
  for (int number : {0, 16}) {
    OpenForReading(files, dir.Path("f"), number);
    EXPECT_EQ(LastError(files), 52);
    OpenForWriting(files, dir.Path("g"), number);
    EXPECT_EQ(LastError(files), 52);
  }
  // The number is refused before the file is touched, so no empty file is left behind.
  EXPECT_FALSE(testing::PathExists(dir.Path("g")));

  OpenForReading(files, dir.Path("missing"), 4);
  EXPECT_EQ(LastError(files), 53);
  EXPECT_FALSE(testing::PathExists(dir.Path("missing")));
  // A failed open leaves its number free, hence 52 here and not another 53.
  EXPECT_EQ(NextLine(files, 4), "");
  EXPECT_EQ(LastError(files), 52);

  OpenForReading(files, dir.Path("f"), 15);
  EXPECT_EQ(LastError(files), 0);
  OpenForReading(files, dir.Path("f"), 15);
  EXPECT_EQ(LastError(files), 55);
  // The number is checked before the file is cut to length 0: the same path still yields A when it
  // is opened anew below.
  OpenForWriting(files, dir.Path("f"), 15);
  EXPECT_EQ(LastError(files), 55);
  EXPECT_EQ(NextLine(files, 15), "A");  // the open file stayed as it was
  CloseFile(files, 15);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_EQ(NextLine(files, 15), "");
  EXPECT_EQ(LastError(files), 52);
  OpenForReading(files, dir.Path("f"), 15);  // free again, and from the start
  EXPECT_EQ(NextLine(files, 15), "A");
  CloseAllFiles(files);
}

// Each failure carries its own reason: one the program states itself (a
// number open already, a read past the end) never shows the words of the
// failure before it, and a success shows none.
TEST(FailureReason, IsNeverAnEarlierFailuresNorSuccess) {
  TempDir dir;
  WriteFile(dir.Path("f"), "A\r\n");
  Files files;
  // Leaves the words of a missing file behind, so that a reason not replaced by the next operation
  // would show. The open fails, number 1 stays free and the lambda can be called again; file 2
  // keeps its position.
  const auto missing = [&] {
    OpenForReading(files, dir.Path("missing"), 1);
    ASSERT_EQ(FailureReason(files), OsErrorText(OsCodeOf(OsReason::kNoSuchFile)));
  };
  missing();
  OpenForReading(files, dir.Path("f"), 2);
  EXPECT_EQ(LastError(files), 0);
  EXPECT_EQ(FailureReason(files), "");
  missing();
  OpenForReading(files, dir.Path("f"), 2);
  EXPECT_EQ(LastError(files), 55);
  EXPECT_EQ(FailureReason(files), OsErrorText(OsCodeOf(OsReason::kInUse)));
  // Takes the only line, so that the next read of file 2 meets the end of the data.
  EXPECT_EQ(NextLine(files, 2), "A");
  missing();
  NextLine(files, 2);
  EXPECT_EQ(LastError(files), 62);
  EXPECT_EQ(FailureReason(files), OsErrorText(OsCodeOf(OsReason::kEndOfData)));
  CloseAllFiles(files);
}

}  // namespace
}  // namespace lstchk
