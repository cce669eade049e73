// The setup dialog where the POSIX host is needed: answered one line at a
// time over a pipe, and a settings file that cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include "run/e2e_posix_support.h"
#include "run/setup_dialog_support.h"

namespace lstchk::testing {
namespace {

// Each answer's line is in the file as soon as the answer is accepted,
// while the dialog waits at the next prompt.
TEST(SetupDialog, WritesEachAnswerAsItIsAccepted) {
  EmptyBoard board;
  Conversation dialog(board.Path(), {});
  const struct {
    const char* answer;
    std::string nextPrompt;
    std::string file;  // LSTCHK.CNF meanwhile
  } steps[] = {
      {"2\r\n", "Directory path #1 --> ", "2\r\n"},
      {"dl1\r\n", "Directory path #2 --> ", "2\r\nDL1\\\r\n"},
      {"dl2\\\r\n", kListingPrompt, "2\r\nDL1\\\r\nDL2\\\r\n"},
      {"master.fms\r\n", kNewPrompt, "2\r\nDL1\\\r\nDL2\\\r\nMASTER.FMS\r\n"},
      {"new.fms\r\n", kConfirm, "2\r\nDL1\\\r\nDL2\\\r\nMASTER.FMS\r\nNEW.FMS\r\n"},
  };
  for (const auto& step : steps) {
    dialog.Type(step.answer);
    ASSERT_TRUE(dialog.WaitFor(step.nextPrompt)) << dialog.shown;
    EXPECT_EQ(board.Read("LSTCHK.CNF"), step.file) << "at " << step.nextPrompt;
  }
  dialog.Type("y\r\n");
  EXPECT_EQ(dialog.Finish(), 0);
  EXPECT_TRUE(board.Exists("LSTCHK.CNF"));
}

struct ReplacedCase {
  const char* name;
  std::string before;  // answers typed before the file is replaced
  std::string prompt;  // where the dialog then waits
  std::string after;   // typed after it; the input ends then
};
void PrintTo(const ReplacedCase& c, std::ostream* os) { *os << c.name; }

class SettingsFileReplaced : public ::testing::TestWithParam<ReplacedCase> {};

// Another program puts a LSTCHK.CNF of its own in the place of the one the
// dialog is writing: whichever way the dialog ends without saving, that
// file is not the dialog's to delete.
TEST_P(SettingsFileReplaced, IsLeftAlone) {
  const ReplacedCase& c = GetParam();
  EmptyBoard board;
  Conversation dialog(board.Path(), {});
  dialog.Type(c.before);
  ASSERT_TRUE(dialog.WaitFor(c.prompt)) << dialog.shown;
  const std::string theirs = Board::StandardSettings();
  board.Write("theirs.tmp", theirs);
  ASSERT_EQ(rename(board.Path("theirs.tmp").c_str(), board.Path("LSTCHK.CNF").c_str()), 0);
  dialog.Type(c.after);
  EXPECT_EQ(dialog.Finish(), 2);
  EXPECT_EQ(board.Read("LSTCHK.CNF"), theirs);
}

INSTANTIATE_TEST_SUITE_P(SetupDialog, SettingsFileReplaced,
                         ::testing::Values(ReplacedCase{"EmptyAnswer", "2\r\n", "#1 --> ", "\r\n"},
                                           ReplacedCase{"IdenticalNames",
                                                        CrLf({"1", "dl1", "a.fms"}), kNewPrompt,
                                                        "A.FMS\r\n"},
                                           ReplacedCase{"No", kAnswers, kConfirm, "n\r\n"},
                                           ReplacedCase{"EndOfInput", kAnswers, kConfirm, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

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
