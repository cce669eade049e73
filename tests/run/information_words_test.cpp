// --help and --version are answered before anything else.
#include <filesystem>

#include "run/e2e_support.h"

namespace lstchk::testing {
namespace {

bool IsEmptyDirectory(const std::string& path) {
  return std::filesystem::is_empty(path);
}

// Without a settings file the program would start the setup dialog; an
// information word prints its text instead and touches nothing.
TEST(InformationWords, PrintTheirTextAndDoNothingElse) {
  for (const char* word : {"--help", "--version"}) {
    SCOPED_TRACE(word);
    TempDir dir;
    ProcessResult result = RunLstchk(dir.root, {word}, "3\r\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out.rfind(std::string(kTitleText) + "\r\n", 0), 0u) << result.out;
    EXPECT_TRUE(IsEmptyDirectory(dir.root));
  }
  EXPECT_EQ(RunLstchk(TempDir().root, {"--version"}).out, std::string(kTitleText) + "\r\n");
  EXPECT_NE(RunLstchk(TempDir().root, {"--help"}).out.find("Usage: lstchk"), std::string::npos);
}

// Only the whole tail counts: anything more makes it a listing name.
TEST(InformationWords, WithMoreWordsAreNames) {
  Board board;
  board.WriteListing(CrLf({Entry("A.ZIP", "1")}));
  EXPECT_EQ(board.Run({"--help", "new.fms"}).out, "FMS directory <--help> not found.\r\n");
  EXPECT_EQ(board.Run({"--version", ""}).out, "FMS directory <--version> not found.\r\n");
}

}  // namespace
}  // namespace lstchk::testing
