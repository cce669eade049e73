// The setup dialog on Windows: directories typed with drive letters and
// either separator are real drives, and a LSTCHK.CNF that is a directory
// is refused as one.
#include <filesystem>
#include <string>

#include "run/e2e_win_support.h"
#include "run/setup_dialog_support.h"

namespace lstchk::testing {
namespace {

// The next run finds its files in the directories typed, one on the host's
// drive Z: and one on the board's, and writes the outputs the dialog named.
TEST(SetupDialogOnWindows, DriveLettersAndBothSeparatorsNameRealDirectories) {
  EmptyBoard board;
  HostDir host;
  WriteFile(host.Path("dl1\\util.zip"), "xyz");
  board.AddFile("dl2/pre.zip", 4);
  board.WriteListing(CrLf({Entry("UTIL.ZIP", "1"), Entry("PRE.ZIP", "1"), Entry("GONE.ZIP", "1")}));
  const std::string first = host.root + "/dl1";
  const std::string second = board.Path() + "\\dl2\\";
  ProcessResult dialog = board.Run({}, CrLf({"2", first, second, "master.fms", "out.fms", "y"}));
  EXPECT_NE(dialog.out.find(kSaved), std::string::npos) << dialog.out;
  EXPECT_EQ(board.Read("LSTCHK.CNF"),
            CrLf({"2", UpperAscii(first) + "\\", UpperAscii(second), "MASTER.FMS", "OUT.FMS"}));

  ProcessResult result = board.Run();
  EXPECT_EQ(result.out, SummaryText("master.fms", "OUT.FMS", "NOTFOUND.TXT", {3, 2, 2}));
  EXPECT_EQ(board.Read("OUT.FMS"), CrLf({Entry("UTIL.ZIP", "3"), Entry("PRE.ZIP", "4")}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({Entry("GONE.ZIP", "1")}));
}

// A directory where LSTCHK.CNF should go: told as what it is, and no
// setup that could not save its answers.
TEST(SetupDialogOnWindows, DirectoryInTheWayIsRefused) {
  EmptyBoard board;
  std::filesystem::create_directory(board.Path("LSTCHK.CNF"));
  ProcessResult result = board.RunEnding(2, {}, kAnswers + "y\r\n");
  EXPECT_EQ(result.out, "LSTCHK.CNF is a directory, not a file: remove or rename it.\r\n");
  EXPECT_EQ(result.err, "lstchk: LSTCHK.CNF: a directory, not a file\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(board.Path("LSTCHK.CNF")));
}

}  // namespace
}  // namespace lstchk::testing
