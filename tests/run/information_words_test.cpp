// The options: -h, --help, -V and --version anywhere before "--" answer
// before anything else; another --word is refused; "--" ends the options.
#include <filesystem>

#include "run/e2e_support.h"

namespace lstchk::testing {
namespace {

bool IsEmptyDirectory(const std::string& path) { return std::filesystem::is_empty(path); }

const std::string kVersionText = std::string(kTitleText) + "\r\n";
const std::string kBogus =
    "lstchk: unknown option --bogus; usage: lstchk [--unlisted FILE] [--] [LISTING [NEW-LISTING "
    "[TRASH-FILE]]] | --lint [LISTING] | "
    "--help | --version\r\n";
// A fourth name would be dropped, and a shell pattern that found more
// listings would have the next ones emptied as outputs.
std::string FourthWord(const std::string& word) {
  return "lstchk: a fourth word \"" + word +
         "\": at most three names; usage: lstchk [--unlisted FILE] [--] [LISTING [NEW-LISTING "
         "[TRASH-FILE]]] | --lint [LISTING] | "
         "--help | --version\r\n";
}

struct OptionCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string out;  // the whole standard output, or for the help its start
  std::string err;
  int status;
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.what; }

class OptionTest : public ::testing::TestWithParam<OptionCase> {};

// Without a settings file the program would start the setup dialog; an
// option prints its text (or is refused) instead and touches nothing.
TEST_P(OptionTest, AnswersBeforeAnythingElse) {
  const OptionCase& c = GetParam();
  TempDir dir;
  ProcessResult result = RunLstchk(dir.root, c.arguments, "3\r\n");
  EXPECT_EQ(result.exitStatus, c.status);
  const std::string out = OnStream(c.out);
  EXPECT_EQ(result.out.substr(0, out.size()), out);
  if (c.out == kVersionText) {
    EXPECT_EQ(result.out, out);
  }
  EXPECT_EQ(result.err, OnStream(c.err));
  EXPECT_TRUE(IsEmptyDirectory(dir.root));
}

const std::string kHelpStart = kVersionText + "Checks an FMS listing";

INSTANTIATE_TEST_SUITE_P(
    Options, OptionTest,
    ::testing::Values(
        OptionCase{"Help", {"--help"}, kHelpStart, "", 0},
        OptionCase{"ShortHelp", {"-h"}, kHelpStart, "", 0},
        OptionCase{"HelpAfterAName", {"FILES.BBS", "--help"}, kHelpStart, "", 0},
        OptionCase{"HelpBeforeMoreWords", {"--help", "extra"}, kHelpStart, "", 0},
        OptionCase{"Version", {"--version"}, kVersionText, "", 0},
        OptionCase{"ShortVersion", {"-V", ""}, kVersionText, "", 0},
        OptionCase{"FirstOptionDecides", {"-V", "--help"}, kVersionText, "", 0},
        OptionCase{"UnknownOption", {"--bogus"}, "", kBogus, 2},
        OptionCase{"UnknownOptionAfterNames", {"FILES.BBS", "NEW.BBS", "--bogus"}, "", kBogus, 2},
        OptionCase{"FourthWord", {"A.FMS", "B.FMS", "C.FMS", "D.FMS"}, "", FourthWord("D.FMS"), 2},
        OptionCase{"EmptyFourthWord", {"A.FMS", "", "", ""}, "", FourthWord(""), 2}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.what; });

TEST(Options, HelpGivesTheExitStatus) {
  const std::string help = RunLstchk(TempDir().root, {"--help"}).out;
  EXPECT_NE(help.find("Usage: lstchk"), std::string::npos) << help;
  EXPECT_NE(help.find("Exit status: 0"), std::string::npos) << help;
}

// After "--" every word is a name, and a single - followed by more is a
// name anywhere: DOS names may begin with one.
TEST(Options, NamesMayBeginWithADash) {
  Board board;
  board.WriteListing(CrLf({Entry("A.ZIP", "1")}));
  EXPECT_EQ(board.RunEnding(2, {"--", "--help", "new.fms"}).out,
            OnStream("FMS directory <--help> not found.\r\n"));
  EXPECT_EQ(board.RunEnding(2, {"-x.fms", "new.fms"}).out,
            OnStream("FMS directory <-x.fms> not found.\r\n"));
  board.listingFile = "-h";
  board.WriteListing(CrLf({Entry("A.ZIP", "1")}));
  EXPECT_EQ(board.Run({"--", "-h", "new.fms"}).out,
            SummaryText("-h", "new.fms", "NOTFOUND.TXT", {1, 0, 0}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({Entry("A.ZIP", "1")}));
}

}  // namespace
}  // namespace lstchk::testing
