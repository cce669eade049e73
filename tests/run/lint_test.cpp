// The lint, run as the operator runs it: its lines for each kind of fault,
// its exit status, and that it reads the listing alone.
#include <string>
#include <vector>

#include "run/e2e_support.h"

namespace lstchk::testing {
namespace {

const std::string kEntry = Entry("UTIL.ZIP", "100");
const std::string kDesc = " A description line of the board....";
const std::string kTop = "\\ FMS TOP: the newest uploads follow here";
const std::string kShort =
    "shorter than 32 characters; a check stops here (fill it with blanks to 32 characters to "
    "keep it)";

std::vector<std::string> Times(int n, const std::string& line) {
  return std::vector<std::string>(static_cast<size_t>(n), line);
}

std::string Lines(std::initializer_list<std::vector<std::string>> parts) {
  std::string bytes;
  for (const auto& part : parts)
    for (const auto& line : part) bytes += line + "\r\n";
  return bytes;
}

struct LintCase {
  const char* what;
  std::string listing;
  std::vector<std::string> lines;  // what follows "master.fms"
};
void PrintTo(const LintCase& c, std::ostream* os) { *os << c.what; }

class LintTest : public ::testing::TestWithParam<LintCase> {};

// The listing LSTCHK.CNF names, with no word; the files a check would
// create are never made, and the download directories are not looked at.
TEST_P(LintTest, PrintsEveryFaultInListingOrder) {
  const LintCase& c = GetParam();
  Board board;
  board.WriteListing(c.listing);
  ProcessResult result = board.RunEnding(c.lines.empty() ? 0 : 1, {"--lint"});
  std::string expected;
  for (const std::string& line : c.lines) expected += "master.fms" + line + "\r\n";
  EXPECT_EQ(result.out, OnStream(expected));
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(board.Exists("NEW.FMS"));
  EXPECT_FALSE(board.Exists("NOTFOUND.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Listings, LintTest,
    ::testing::Values(
        LintCase{"Clean", Lines({{kDesc, kEntry, kTop, kEntry, kDesc}, {"end"}}), {}},
        LintCase{"Empty", "", {}},
        // A short line does not end the lint: the next one is judged as if
        // it had been filled out, and a short last line is the natural end.
        LintCase{"ShortLinesMended",
                 Lines({{kEntry, "", " too short", kEntry, "x"}, {"last"}}),
                 {":2: " + kShort, ":3: " + kShort, ":5: " + kShort}},
        LintCase{"TrailingBlankLinesAreTheEnd", Lines({{kEntry, "", "  ", ""}}), {}},
        LintCase{"LastLineWithoutLineEnd",
                 Lines({{kEntry, kDesc}}) + kEntry,
                 {":3: the last line has no line end"}},
        // Mended, the unterminated line is an entry: nothing is held at the end.
        LintCase{"NoLineEndAfterDescriptions",
                 Lines({{kEntry, kDesc, kDesc}}) + kEntry,
                 {":4: the last line has no line end"}},
        LintCase{"NoCrAtAll", kEntry + "\n" + kEntry + "\n", {": no CR line ends"}},
        // Past the tenth, one line per run; a pass line does not end a run.
        LintCase{"MoreThanTen",
                 Lines({Times(8, kDesc),
                        {"* a pass line between them.........."},
                        Times(5, kDesc),
                        {kEntry},
                        Times(11, kDesc),
                        {kEntry}}),
                 {":12: 3 description lines from here are in neither output (more than ten "
                  "before an entry)",
                  ":26: 1 description line from here is in neither output (more than ten "
                  "before an entry)"}},
        // Held lines come before the dropped ones in the listing, and are told first.
        LintCase{"HeldAtTheTopMarker",
                 Lines({{kEntry}, Times(12, kDesc), {kTop, kEntry}}),
                 {":2: 10 description lines from here are in neither output (held at the first "
                  "top marker)",
                  ":12: 2 description lines from here are in neither output (more than ten "
                  "before an entry)"}},
        LintCase{"HeldAtTheEnd",
                 Lines({{kEntry}, Times(2, kDesc)}),
                 {":2: 2 description lines from here are in neither output (held at the end)"}},
        // After the top marker nothing is held at the end, but the eleventh
        // line still goes nowhere.
        LintCase{"TopModeAtTheEnd",
                 Lines({{kTop, kEntry}, Times(11, kDesc)}),
                 {":13: 1 description line from here is in neither output (more than ten "
                  "before an entry)"}},
        LintCase{"ShortDescriptionIsMendedAndHeld",
                 Lines({{kEntry, " short"}, {"end"}}),
                 {":2: " + kShort,
                  ":2: 1 description line from here is in neither output (held at the end)"}}),
    [](const ::testing::TestParamInfo<LintCase>& info) { return info.param.what; });

TEST(Lint, LongLineIsToldAndTheRestJudged) {
  Board board;
  board.WriteListing(Lines({{kEntry, kDesc + std::string(16 * 1024 * 1024, 'x'), kEntry, "x"}}) +
                     "x\r\n");
  ProcessResult result = board.RunEnding(1, {"--lint", "MASTER.FMS"});
  EXPECT_EQ(result.out, OnStream("master.fms:2: longer than 16 MiB; a check cuts it\r\n"
                                 "master.fms:4: " +
                                 kShort + "\r\n"));
}

// Named on the command line the listing needs no LSTCHK.CNF; a listing
// that cannot be read, or none named, is exit status 2 with the reason.
TEST(Lint, NamedListingAndItsRefusals) {
  Board board(false);
  board.Write("other.lst", Lines({{kEntry}}));
  EXPECT_EQ(board.Run({"--lint", "other.lst"}).out, "");
  ProcessResult missing = board.RunEnding(2, {"--lint", "none.lst"});
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("none.lst: cannot open"), std::string::npos) << missing.err;
  ProcessResult unnamed = board.RunEnding(2, {"--lint"});
  EXPECT_NE(unnamed.err.find("no listing named"), std::string::npos) << unnamed.err;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--lint", "a", "b"}, {"--lint", "--unlisted", "F"}}) {
    ProcessResult refused = board.RunEnding(2, args);
    EXPECT_NE(refused.err.find("usage: lstchk"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
}

}  // namespace
}  // namespace lstchk::testing
