// The settings file as a run reads it: the count line and what the count
// does to the lines after it.
#include "run/e2e_support.h"

namespace lstchk::testing {
namespace {

const std::string kRest = "  07-04-94  A file of the board";
// The listing gives 1 where the file is made with 7, so a found entry that was merely copied would
// not match kRewritten.
const std::string kEntry = Entry("UTIL.ZIP", "1", kRest);
const std::string kRewritten = Entry("UTIL.ZIP", "7", kRest);

// Fifty directories, the file in the last of them.
std::string FiftyDirectories() {
  std::string text = "50\r\n";
  for (int i = 1; i < 50; ++i) text += "D" + std::to_string(i) + "\\\r\n";
  return text + "DL1\\\r\nMASTER.FMS\r\nNEW.FMS\r\n";
}

struct SettingsCase {
  const char* what;
  std::string settings;
  std::string refusal;  // empty: the run goes ahead
  // The cases are filled by position, so one that sets found has to spell out this name first,
  // even when it is the default.
  std::string newListing = "NEW.FMS";
  bool found = true;  // whether the download directories hold UTIL.ZIP
};
// GoogleTest prints a failing parameter through this, giving the case's name in place of its raw
// contents.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.what; }

class SettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTest, CountDecidesTheRun) {
  const SettingsCase& c = GetParam();
  Board board;
  board.WriteSettings(c.settings);
  board.WriteListing(CrLf({kEntry}));
  // The name is in lower case while the settings say DL1\, so the cases that find it also need a
  // lookup that ignores case.
  board.AddFile("dl1/util.zip", 7);
  for (int i = 1; i < 50; ++i)  // the other directories that FiftyDirectories names
    board.AddFile("d" + std::to_string(i) + "/other.zip", 1);
  ProcessResult result = board.RunEnding(c.refusal.empty() ? 0 : 2);
  if (!c.refusal.empty()) {
    EXPECT_EQ(result.out, OnStream(c.refusal));
    EXPECT_EQ(result.err.rfind("lstchk: ", 0), 0u) << result.err;
    // The first line feed must be the last character. For empty text both sides would be npos and
    // agree; the prefix check above is what fails then.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
    // A refusal has to come before either output file is created.
    EXPECT_FALSE(board.Exists(c.newListing));
    EXPECT_FALSE(board.Exists("NOTFOUND.TXT"));
    return;
  }
  // The listing holds one entry, so the first count stays 1; the other two follow whether its file
  // was found.
  EXPECT_EQ(result.out, SummaryText("master.fms", c.newListing, "NOTFOUND.TXT",
                                    {1, c.found ? 1 : 0, c.found ? 1 : 0}));
  // The entry lands in one output and leaves the other empty: rewritten with 7 here, or unchanged
  // in NOTFOUND.TXT.
  EXPECT_EQ(board.Read(c.newListing), c.found ? CrLf({kRewritten}) : "");
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), c.found ? "" : CrLf({kEntry}));
}

const std::string kNotValid = "Configuration file LSTCHK.CNF not valid.\r\n";
const std::string kTooMany =
    "LSTCHK can handle a maximum of 50 file directories.\r\nRedo the LSTCHK.CNF file.\r\n";
const std::string kPaths = "MASTER.FMS\r\nNEW.FMS\r\n";

// The count behaves as a signed 16-bit number: 65536 becomes 0 and is refused, 65537 becomes 1,
// and 99999 becomes 99999 - 131072 = -31073, which like -3 reads no directory, so the two paths
// follow at once. A count of 3 over one directory takes DL1\, MASTER.FMS and NEW.FMS as
// directories; the listing's name is then empty, hence the two blanks in that refusal.
INSTANTIATE_TEST_SUITE_P(
    Counts, SettingsTest,
    ::testing::Values(
        SettingsCase{"Zero", "0\r\nDL1\\\r\n" + kPaths, kNotValid},
        SettingsCase{"EmptyFile", "", kNotValid},
        SettingsCase{"EmptyFirstLine", "\r\nDL1\\\r\n" + kPaths, kNotValid},
        SettingsCase{"LetterFirst", "x1\r\nDL1\\\r\n" + kPaths, kNotValid},
        SettingsCase{"WrapsTo0", "65536\r\nDL1\\\r\n" + kPaths, kNotValid},
        SettingsCase{"FiftyOne", "51\r\nDL1\\\r\n" + kPaths, kTooMany},
        SettingsCase{"Fifty", FiftyDirectories(), ""},
        SettingsCase{"WrapsTo1", "65537\r\nDL1\\\r\n" + kPaths, ""},
        SettingsCase{"NegativeReadsNoDirectory", "-3\r\n" + kPaths, "", "NEW.FMS", false},
        SettingsCase{"WrapsToNegative", "99999\r\n" + kPaths, "", "NEW.FMS", false},
        SettingsCase{"TextAfterABlankStartsTheFirstDirectory", "1 DL1\\\r\n" + kPaths, ""},
        SettingsCase{"TextAfterACommaStartsTheFirstDirectory", "1,DL1\\\r\n" + kPaths, ""},
        SettingsCase{"LeadingBlanks", "   2\r\nDL2\\\r\nDL1\\\r\n" + kPaths, ""},
        SettingsCase{"DirectoryWithoutBackslashUsedAsItIs", "1\r\nDL1\r\n" + kPaths, "", "NEW.FMS",
                     false},
        SettingsCase{"CountBeyondTheLinesTakesThePathsAsDirectories", "3\r\nDL1\\\r\n" + kPaths,
                     "FMS directory  not found.\r\n"},
        // A line ends at CR LF, a lone CR or a lone LF, as any editor writes it.
        SettingsCase{"LfLineEnds", "1\nDL1\\\nMASTER.FMS\nNEW.FMS\n", ""},
        SettingsCase{"CrLineEnds", "1\rDL1\\\rMASTER.FMS\rNEW.FMS\r", ""},
        SettingsCase{"MixedLineEndsAndNoneAtTheEnd", "2\nDL2\\\rDL1\\\r\nMASTER.FMS\nOUT.FMS", "",
                     "OUT.FMS"},
        SettingsCase{"NewListingItemLosesBlanksAndWhatFollowsAComma",
                     "1\r\nDL1\\\r\nMASTER.FMS\r\n   OUT.FMS,IGNORED.FMS\r\n", "", "OUT.FMS"},
        SettingsCase{"QuotedNewListingItemKeepsItsComma",
                     "1\r\nDL1\\\r\nMASTER.FMS\r\n\"OUT,1.FMS\"\r\n", "", "OUT,1.FMS"}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.what; });

}  // namespace
}  // namespace lstchk::testing
