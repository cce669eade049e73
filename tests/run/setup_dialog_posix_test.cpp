// The setup dialog where the POSIX host is needed: answered one line at a
// time over a pipe, and a settings file that cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include "run/e2e_posix_support.h"
#include "run/setup_dialog_support.h"

namespace lstchk::testing {
namespace {

// The answers are in the file, in the order accepted, when the dialog
// reads it back to ask for confirmation.
TEST(SetupDialog, WritesEachAnswerAsItIsAccepted) {
  EmptyBoard board;
  Conversation dialog(board.Path(), {});
  const struct {
    const char* answer;
    std::string nextPrompt;
  } steps[] = {
      {"2\r\n", "Directory path #1 --> "}, {"dl1\r\n", "Directory path #2 --> "},
      {"dl2\\\r\n", kListingPrompt},       {"master.fms\r\n", kNewPrompt},
      {"new.fms\r\n", kConfirm},
  };
  for (const auto& step : steps) {
    dialog.Type(step.answer);
    ASSERT_TRUE(dialog.WaitFor(step.nextPrompt)) << dialog.shown;
  }
  EXPECT_EQ(board.Read("LSTCHK.CNF"), "2\r\nDL1\\\r\nDL2\\\r\nMASTER.FMS\r\nNEW.FMS\r\n");
  dialog.Type("y\r\n");
  EXPECT_EQ(dialog.Finish(), 0);
  EXPECT_TRUE(board.Exists("LSTCHK.CNF"));
}

struct UnwritableCase {
  const char* what;
  void (*prepare)(const Board&);
  std::string reason;  // the host's words on the standard error
};
void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.what; }

class UnwritableSettingsTest : public ::testing::TestWithParam<UnwritableCase> {};

// A settings file that cannot be created or written whole is not called
// saved: the next run would fail on it.
TEST_P(UnwritableSettingsTest, IsNotSaved) {
  const UnwritableCase& c = GetParam();
  EmptyBoard board;
  c.prepare(board);
  ProcessResult result = board.RunEnding(2, {}, kAnswers + "y\r\n");
  EXPECT_EQ(result.out.substr(0, OnStream(kAsked).size()), OnStream(kAsked));
  const std::string end = OnStream(kConfirm + "y\r\nUnable to write LSTCHK.CNF\r\n");
  ASSERT_GE(result.out.size(), end.size());
  EXPECT_EQ(result.out.substr(result.out.size() - end.size()), end);
  EXPECT_EQ(result.err, "lstchk: LSTCHK.CNF: cannot write: " + c.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UnwritableSettingsTest,
    ::testing::Values(UnwritableCase{"Directory",
                                     [](const Board& b) {
                                       ASSERT_EQ(mkdir(b.Path("LSTCHK.CNF").c_str(), 0755), 0);
                                     },
                                     "Is a directory"},
                      UnwritableCase{"FifoWithoutReader",
                                     [](const Board& b) {
                                       ASSERT_EQ(mkfifo(b.Path("LSTCHK.CNF").c_str(), 0644), 0);
                                     },
                                     "No such device or address"},
                      // A link to /dev/full is no regular file, so it does not count as
                      // a settings file that exists: the dialog writes into it.
                      UnwritableCase{"FullDisk",
                                     [](const Board& b) {
                                       ASSERT_EQ(symlink("/dev/full", b.Path("LSTCHK.CNF").c_str()),
                                                 0);
                                     },
                                     "No space left on device"}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.what; });

// Files limited to 5 bytes: the second line is cut short. The part written
// is deleted, as an abort deletes it.
TEST(SetupDialog, PartlyWrittenFileIsDeleted) {
  EmptyBoard board;
  ProcessResult result;
  {
    FileSizeLimit limit(5);
    result = board.RunEnding(2, {}, kAnswers + "y\r\n");
  }
  EXPECT_NE(result.out.find(OnStream(kConfirm + "y\r\nUnable to write LSTCHK.CNF\r\n")),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.err, "lstchk: LSTCHK.CNF: cannot write: File too large\n");
  EXPECT_FALSE(board.Exists("LSTCHK.CNF"));
}

}  // namespace
}  // namespace lstchk::testing
