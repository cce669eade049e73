// The command line on Windows: its words come from the wide command line
// in code page 437, as the names the program reads everywhere else; a word
// that page cannot hold is refused; "/?" and "-?" ask for the usage.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "run/e2e_win_support.h"

namespace lstchk::testing {
namespace {

namespace fs = std::filesystem;

const std::string kFound = Entry("UTIL.ZIP", "1");
const std::string kMissing = Entry("GONE.ZIP", "1");

// A file by its wide name, which the narrow helpers (in the ANSI code
// page) cannot always spell.
std::string ReadWide(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names beyond ASCII in code page 437 (0x90 is É, 0x8E Ä) name the files
// whose names hold those letters, on the disk in either case.
TEST(WindowsArguments, AreCodePage437Names) {
  Board board;
  board.AddFile("dl1/util.zip", 3);
  const fs::path root(board.Path());
  const std::string listing = CrLf({kFound, kMissing});
  std::ofstream(root / L"caf\u00e9.bbs", std::ios::binary) << listing;
  ProcessResult result = board.Run({"CAF\x90.BBS", "N\x90W.BBS", "TR\x8ESH.TXT"});
  // The listing is shown as the disk spells it; the outputs as typed.
  EXPECT_EQ(result.out, SummaryText("caf\x82.bbs", "N\x90W.BBS", "TR\x8ESH.TXT", {2, 1, 1}));
  EXPECT_EQ(ReadWide(root / L"N\u00c9W.BBS"), CrLf({Entry("UTIL.ZIP", "3")}));
  EXPECT_EQ(ReadWide(root / L"TR\u00c4SH.TXT"), CrLf({kMissing}));
}

struct RefusedCase {
  const char* what;
  std::vector<std::string> arguments;
  std::wstring wide;  // the word after them
  std::string err;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class RefusedWord : public ::testing::TestWithParam<RefusedCase> {};

// Nothing is looked at or made, the standard output stays empty, and the
// standard error names the word, its place and the character.
TEST_P(RefusedWord, EndsTheRunBeforeAnythingElse) {
  const RefusedCase& c = GetParam();
  Board board;
  board.WriteListing(CrLf({kFound}));
  RunOptions options;
  options.directory = board.Path();
  options.arguments = c.arguments;
  options.wideArguments = {c.wide};
  ProcessResult result = RunLstchk(options);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.err);
  EXPECT_FALSE(board.Exists("NEW.FMS"));
  EXPECT_FALSE(board.Exists("NOTFOUND.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    WindowsArguments, RefusedWord,
    ::testing::Values(
        RefusedCase{"Listing",
                    {},
                    L"\u0100.BBS",
                    "lstchk: ?.BBS: argument 1 holds U+0100, which code page 437 has no "
                    "character for\r\n"},
        RefusedCase{"TrashOutsideThePlane",
                    {"MASTER.FMS", "NEW.FMS"},
                    L"TR\U0001F600SH.TXT",
                    "lstchk: TR?SH.TXT: argument 3 holds U+1F600, which code page 437 has no "
                    "character for\r\n"},
        RefusedCase{"EvenBeforeHelp",
                    {"--help"},
                    L"\u20ac",
                    "lstchk: ?: argument 2 holds U+20AC, which code page 437 has no character "
                    "for\r\n"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.what; });

// As Windows programs do, "/?" and "-?" print the usage, which names them
// and the manual beside the program; after "--" they are names.
TEST(WindowsArguments, QuestionMarkAsksForTheUsage) {
  const std::string start = std::string(kTitleText) + "\r\nChecks an FMS listing";
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"/?"}, {"-?"}, {"FILES.BBS", "/?"}}) {
    TempDir dir;
    ProcessResult result = RunLstchk(dir.root, words);
    EXPECT_EQ(result.exitStatus, 0) << words.back();
    EXPECT_EQ(result.out.rfind(start, 0), 0u) << result.out;
    EXPECT_NE(result.out.find(" See lstchk.txt.\r\n"), std::string::npos) << result.out;
    // It names itself, and no signal: Windows has none.
    EXPECT_NE(result.out.find("lstchk /? | -? | -h"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("signal"), std::string::npos) << result.out;
  }
  Board board;
  EXPECT_EQ(board.RunEnding(2, {"--", "-?"}).out, "FMS directory <-?> not found.\r\n");
}

}  // namespace
}  // namespace lstchk::testing
