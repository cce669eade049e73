// Whole verification runs: the new listing and the trash file byte for
// byte, the stop rules of the scan and the key poll.
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "run/e2e_support.h"

namespace lstchk::testing {
namespace {

const std::string kRest = "  07-04-94  A file of the board";

// A board with two files found: util.zip (5 bytes) in dl1 and pre.zip
// (1234 bytes) only in dl2.
struct ScanBoard : Board {
  ScanBoard() {
    AddFile("dl1/util.zip", 5);
    AddFile("dl2/pre.zip", 1234);
  }
};

const std::string kFound = Entry("UTIL.ZIP", "100", kRest);
const std::string kFoundRewritten = Entry("UTIL.ZIP", "5", kRest);
const std::string kFound2 = PrefixedEntry("PRE.ZIP", "1", kRest);
const std::string kFound2Rewritten = PrefixedEntry("PRE.ZIP", "1234", kRest);
const std::string kMissing = Entry("GONE.ZIP", "2000", kRest);
const std::string kMissing2 = Entry("LOST.ZIP", "3000", kRest);

TEST(FullRun, RoutesEveryKindOfLine) {
  ScanBoard board;
  const std::string d0 = " Held before the header and routed with it";
  const std::string header = "\\FMS CHAPTER 1: Utilities for the callers";
  const std::string d1 = " Held, then routed with the missing entry";
  const std::string pass = "*  A pass line goes to the new listing  *";
  const std::string top = "\\ FMS TOP: the newest uploads follow here";
  const std::string d2 = " Written at once after a found entry....";
  const std::string d3 = " Written at once after a missing entry..";
  board.WriteListing(CrLf({d0, header, kFound, d1, kMissing, pass, kFound2, top, kFound, d2,
                           kMissing2, d3}));

  ProcessResult result = board.Run();

  EXPECT_EQ(result.out, SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {5, 3, 3}));
  EXPECT_EQ(board.Read("NEW.FMS"),
            CrLf({d0, header, kFoundRewritten, pass, kFound2Rewritten, top, kFoundRewritten, d2}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({d1, kMissing, kMissing2, d3}));
}

// The board's own directory is a download directory: the new listing and
// the trash file being written are found too, named in any case, and
// measured by the lines handed to them so far, those on the disk and
// those still waiting in memory alike.
TEST(FullRun, OutputsFoundAreMeasuredAsWritten) {
  // 3000 found entries fill the output's block of lines more than once.
  for (const int before : {0, 3000}) {
    SCOPED_TRACE(std::to_string(before) + " entries before");
    ScanBoard board;
    board.WriteSettings(CrLf({"2", "DL1\\", ".\\", "master.fms", "NEW.FMS"}));
    std::string listing, found;
    for (int i = 0; i < before; ++i) {
      listing += kFound + "\r\n";
      found += kFoundRewritten + "\r\n";
    }
    board.WriteListing(listing + CrLf({kMissing, Entry("new.fms", "1", kRest),
                                       Entry("NotFound.Txt", "1", kRest)}));
    board.Run();
    const std::string written = board.Read("NEW.FMS");
    EXPECT_TRUE(written.compare(0, found.size(), found) == 0) << "the found entries differ";
    EXPECT_EQ(written.substr(std::min(found.size(), written.size())),
              CrLf({Entry("new.fms", std::to_string(found.size()), kRest),
                    Entry("NotFound.Txt", std::to_string(kMissing.size() + 2), kRest)}));
    EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({kMissing}));
  }
}

// A found entry counts as updated only when its line changed: a new size
// or NUL padding turned to blanks, not a size that was right already. The
// counts go to the standard output alone: they are no warning.
TEST(EntryCounts, TellTheFoundLinesThatChanged) {
  ScanBoard board;
  const std::string asRead = Entry("UTIL.ZIP", "5", kRest);
  const std::string nulPadded =
      std::string("UTIL.ZIP\0\0\0\0", 12) + std::string(8, ' ') + "5" + kRest;
  const std::string prefixedAsRead = PrefixedEntry("PRE.ZIP", "1234", kRest);
  board.WriteListing(CrLf({asRead, kMissing, nulPadded, prefixedAsRead, kFound2, kMissing2}));

  ProcessResult result = board.Run();

  EXPECT_EQ(result.out, SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {6, 4, 2}));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(board.Read("NEW.FMS"), CrLf({asRead, asRead, prefixedAsRead, kFound2Rewritten}));
}

// Outputs that exist already are emptied before the run writes them.
TEST(FullRun, EmptiesExistingOutputsFirst) {
  ScanBoard board;
  board.Write("new.fms", std::string(5000, 'n'));
  board.Write("NOTFOUND.TXT", std::string(5000, 't'));
  board.WriteListing(CrLf({kFound}));
  board.Run();
  EXPECT_EQ(board.Read("new.fms"), CrLf({kFoundRewritten}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), "");
  // As the directory lists it: a system that ignores case in names would
  // find NEW.FMS under either spelling.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(board.Path()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names.count("new.fms"), 1u) << "the existing file keeps its name";
  EXPECT_EQ(names.count("NEW.FMS"), 0u) << "the existing file keeps its name";
}

struct StopCase {
  const char* what;
  std::string listing;
  std::string newListing, trash;  // what the run writes
  std::string warning = "";       // the line after the summary, if the stop left lines out
  Counts counts = {};             // the entries processed before the stop
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class StopRuleTest : public ::testing::TestWithParam<StopCase> {};

// Whichever way the scan stops, the lines before are written, nothing after
// them is, and the summary follows. A stop before the listing's natural
// end says so after the summary and in the exit status.
TEST_P(StopRuleTest, WritesTheLinesBeforeTheStop) {
  const StopCase& c = GetParam();
  ScanBoard board;
  board.WriteListing(c.listing);
  ProcessResult result = board.RunEnding(c.warning.empty() ? 0 : 1);
  EXPECT_EQ(result.out, OnStream(SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", c.counts) +
                                 (c.warning.empty() ? "" : "WARNING: " + c.warning + "\r\n")));
  EXPECT_EQ(board.Read("NEW.FMS"), c.newListing);
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), c.trash);
}

const std::string kFoundLines = CrLf({kFoundRewritten});  // as the new listing gets it
const std::string kMissingLines = CrLf({kMissing});

std::string ShortLineAt(int line) {
  return "the check stopped at line " + std::to_string(line) +
         " of master.fms, a line shorter than 32 characters; the lines after it are in neither "
         "output.";
}
std::string CtrlZAt(int line) {
  return "the check stopped at line " + std::to_string(line) +
         " of master.fms, a Ctrl-Z (end of text) inside the listing; the lines after it are in "
         "neither output.";
}
const std::string kNoLineEnd =
    "the last line of master.fms has no line end; it is in neither output.";

INSTANTIATE_TEST_SUITE_P(
    Listings, StopRuleTest,
    ::testing::Values(
        StopCase{"Empty", "", "", ""}, StopCase{"OnlyCtrlZ", "\x1a", "", ""},
        StopCase{"FirstLineShort", CrLf({"UTIL.ZIP  5  too short", kFound}), "", "",
                 ShortLineAt(1)},
        StopCase{"ShortLineInTheMiddle",
                 CrLf({kFound, "", kMissing}),
                 kFoundLines,
                 "",
                 ShortLineAt(2),
                 {1, 1, 1}},
        StopCase{"LineOf31Bytes",
                 CrLf({kMissing, kFound.substr(0, 31), kFound}),
                 "",
                 kMissingLines,
                 ShortLineAt(2),
                 {1, 0, 0}},
        // Only line ends, blanks and Ctrl-Z after a short line: the listing
        // ended there. Text after them is more listing.
        StopCase{"ShortLastLine", CrLf({kFound, "end of list"}), kFoundLines, "", "", {1, 1, 1}},
        StopCase{"BlankLinesAtTheEnd",
                 CrLf({kFound, "", "   ", ""}) + "\n\x1a \x1a\r\n",
                 kFoundLines,
                 "",
                 "",
                 {1, 1, 1}},
        StopCase{"BlankLinesThenCtrlZThenText",
                 CrLf({kFound, "", "   ", ""}) + "\n\x1a" + CrLf({kMissing}),
                 kFoundLines,
                 "",
                 ShortLineAt(2),
                 {1, 1, 1}},
        StopCase{"LineOf32BytesIsProcessed",
                 CrLf({kMissing.substr(0, 32)}),
                 "",
                 CrLf({kMissing.substr(0, 32)}),
                 "",
                 {1, 0, 0}},
        StopCase{"LastLineWithoutLineEnd",
                 kMissingLines + kFound,
                 "",
                 kMissingLines,
                 kNoLineEnd,
                 {1, 0, 0}},
        StopCase{"LastLineEndingInLoneCr",
                 kMissingLines + kFound + "\r",
                 "",
                 kMissingLines,
                 kNoLineEnd,
                 {1, 0, 0}},
        // A Ctrl-Z is the end of the text only when nothing but blanks, line
        // ends and more Ctrl-Z follow it: two listings joined end to end
        // with the first one's Ctrl-Z between them lose the second.
        StopCase{"CtrlZAfterTheLastLineEnd",
                 CrLf({kFound, kMissing}) + "\x1a\x1a  \r\n\x1a" + std::string(200, '\x1a'),
                 kFoundLines,
                 kMissingLines,
                 "",
                 {2, 1, 1}},
        StopCase{"CtrlZBetweenJoinedListings",
                 CrLf({kFound, kMissing}) + "\x1a" + CrLf({kFound2, kMissing2}) + "\x1a",
                 kFoundLines,
                 kMissingLines,
                 CtrlZAt(3),
                 {2, 1, 1}},
        StopCase{"CtrlZAndLineEndsBetweenJoinedListings",
                 CrLf({kFound}) + "\x1a\r\n \x1a" + CrLf({kFound2}),
                 kFoundLines,
                 "",
                 CtrlZAt(2),
                 {1, 1, 1}},
        StopCase{"CtrlZFirst", "\x1a" + CrLf({kFound}), "", "", CtrlZAt(1)},
        StopCase{"CtrlZAfterALoneCr",
                 kMissingLines + kFound + "\r\x1a" + CrLf({kFound2}),
                 "",
                 kMissingLines,
                 CtrlZAt(2),
                 {1, 0, 0}},
        StopCase{"CtrlZInsideALine",
                 kFoundLines + kMissing + "\x1a" + "\r\n",
                 kFoundLines,
                 "",
                 kNoLineEnd,
                 {1, 1, 0}},
        StopCase{"CtrlZInsideALineWithTextAfter",
                 kFoundLines + kMissing + "\x1a" + CrLf({kFound}),
                 kFoundLines,
                 "",
                 CtrlZAt(2),
                 {1, 1, 0}},
        // The look after a Ctrl-Z takes one block: a block's worth of
        // blanks with more after it is not the padding of a text's end.
        StopCase{"MoreThanABlockOfBlanksAfterACtrlZ",
                 CrLf({kFound}) + "\x1a" + std::string(70000, ' ') + "\r\n",
                 kFoundLines,
                 "",
                 CtrlZAt(2),
                 {1, 1, 1}},
        StopCase{"LfLineEnds", kFound + "\n" + kMissing + "\n", "", "",
                 "master.fms has no CR line ends; nothing was checked."}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.what; });

// Description lines that the routing writes nowhere: past the tenth before
// an entry, held when the first top marker comes, held at the end. The
// outputs are as before; the summary tells how many and the first.
struct LostCase {
  const char* what;
  std::vector<std::string> listing;
  std::string newListing, trash;
  std::string warnings;  // the lines after the summary
  Counts counts;
};
void PrintTo(const LostCase& c, std::ostream* os) { *os << c.what; }

class LostDescriptionTest : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostDescriptionTest, AreCountedAfterTheSummary) {
  const LostCase& c = GetParam();
  ScanBoard board;
  std::string listing;
  for (const std::string& line : c.listing) listing += line + "\r\n";
  board.WriteListing(listing);
  ProcessResult result = board.RunEnding(1);
  EXPECT_EQ(result.out,
            OnStream(SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", c.counts) + c.warnings));
  EXPECT_EQ(board.Read("NEW.FMS"), c.newListing);
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), c.trash);
}

// The description line of the given number.
std::string D(int n) { return " Description line " + std::to_string(n) + " of the entry below..."; }
std::vector<std::string> Ds(int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) lines.push_back(D(n));
  return lines;
}
std::vector<std::string> Then(std::vector<std::string> lines,
                              std::initializer_list<std::string> more) {
  lines.insert(lines.end(), more);
  return lines;
}
const std::string kTop = "\\ FMS TOP: the newest uploads follow here";
const std::string kLostTail = " of master.fms are in neither output (the first is line ";

INSTANTIATE_TEST_SUITE_P(
    Listings, LostDescriptionTest,
    ::testing::Values(
        LostCase{"TwelveBeforeAnEntry",
                 Then(Ds(12), {kFound}),
                 CrLf({D(1), D(2), D(3), D(4), D(5), D(6), D(7), D(8), D(9), D(10),
                       kFoundRewritten}),
                 "",
                 "WARNING: 2 description lines" + kLostTail + "11).\r\n",
                 {1, 1, 1}},
        LostCase{"HeldWhenTheTopMarkerComes",
                 {kFound, D(1), D(2), kTop, kMissing},
                 kFoundLines + CrLf({kTop}),
                 kMissingLines,
                 "WARNING: 2 description lines" + kLostTail + "2).\r\n",
                 {2, 1, 1}},
        LostCase{"OneHeldAtTheEnd",
                 {kMissing, kFound, D(1)},
                 kFoundLines,
                 kMissingLines,
                 "WARNING: 1 description line of master.fms is in neither output (line 3).\r\n",
                 {2, 1, 1}},
        // The eleventh is dropped before the ten held are lost; the first
        // line lost is still the first one held.
        LostCase{"TwelveBeforeTheTopMarker",
                 Then(Ds(12), {kTop}),
                 CrLf({kTop}),
                 "",
                 "WARNING: 12 description lines" + kLostTail + "1).\r\n",
                 {}},
        // After the early-end warning, which stands for the lines from the
        // stop on.
        LostCase{"HeldAtAShortLine",
                 {kFound, D(1), "", kMissing},
                 kFoundLines,
                 "",
                 "WARNING: " + ShortLineAt(3) + "\r\n" +
                     "WARNING: 1 description line of master.fms is in neither output (line "
                     "2).\r\n",
                 {1, 1, 1}}),
    [](const ::testing::TestParamInfo<LostCase>& info) { return info.param.what; });

// A line past 16 MiB is written cut; the summary tells how many and the
// first such line, before the description lines lost.
TEST(LongLines, AreToldAfterTheSummary) {
  ScanBoard board;
  const std::string big = Entry("BIG.ZIP", "1", std::string(20 << 20, 'b'));
  const std::string exact = Entry("BIG2.ZIP", "1", std::string((16 << 20) - 21, 'c'));
  board.WriteListing(CrLf({kFound, big, exact, big, D(1)}));
  ProcessResult result = board.RunEnding(1);
  EXPECT_EQ(result.out, OnStream(SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {4, 1, 1}) +
                                 "WARNING: 2 lines of master.fms are longer than 16 MiB; the first "
                                 "is line 2; their bytes past that are in neither output.\r\n"
                                 "WARNING: 1 description line of master.fms is in neither output "
                                 "(line 5).\r\n"));
  const std::string cut = big.substr(0, size_t{16} << 20);
  EXPECT_EQ(board.Read("NEW.FMS"), kFoundLines);
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({cut, exact, cut}));
}

TEST(LongLines, OneIsToldByItsNumber) {
  ScanBoard board;
  const std::string big = Entry("BIG.ZIP", "1", std::string(17 << 20, 'b'));
  board.WriteListing(CrLf({big, kFound}));
  ProcessResult result = board.RunEnding(1);
  EXPECT_EQ(result.out, OnStream(SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1}) +
                                 "WARNING: line 1 of master.fms is longer than 16 MiB; its bytes "
                                 "past that are in neither output.\r\n"));
}

struct KeyCase {
  const char* what;
  std::string keys;  // waiting on the standard input when the scan starts
  std::string newListing, trash;
  int escLine = 0;  // the line at which Esc stopped the check, or 0
  Counts counts = {};
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class KeyPollTest : public ::testing::TestWithParam<KeyCase> {};

// One key is taken per line, after the read: Esc drops the line just read
// and ends the scan, other keys are swallowed.
TEST_P(KeyPollTest, EscStopsBeforeTheLineJustRead) {
  const KeyCase& c = GetParam();
  ScanBoard board;
  board.WriteListing(CrLf({kFound, kMissing, kMissing2}));
  ProcessResult result = board.RunEnding(c.escLine > 0 ? 1 : 0, {}, c.keys, Board::Input::Waiting);
  const std::string warning = "WARNING: the check was stopped with Esc at line " +
                              std::to_string(c.escLine) +
                              " of master.fms; the lines from it on are in neither output.\r\n";
  EXPECT_EQ(result.out, OnStream(SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", c.counts) +
                                 (c.escLine > 0 ? warning : "")));
  EXPECT_EQ(board.Read("NEW.FMS"), c.newListing);
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), c.trash);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPollTest,
    ::testing::Values(
        KeyCase{"EscFirst", "\x1b", "", "", 1},
        KeyCase{"EscAtTheThirdLine", "ab\x1b", kFoundLines, kMissingLines, 3, {2, 1, 1}},
        KeyCase{"OtherKeysSwallowed",
                "abcdef",
                kFoundLines,
                CrLf({kMissing, kMissing2}),
                0,
                {3, 1, 1}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.what; });

}  // namespace
}  // namespace lstchk::testing
