// The setup dialog where the POSIX host is needed: answered one line at a
// time over a pipe, a settings file that cannot be written, and one that
// is no file at all.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>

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

struct NotAFileCase {
  const char* what;
  void (*prepare)(const Board&);
  std::string kind;  // as the refusal names it
};
void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.what; }

class SettingsNotAFileTest : public ::testing::TestWithParam<NotAFileCase> {};

// A LSTCHK.CNF that is no regular file is not taken for a missing one (the
// setup could not write it) nor read (a FIFO would wait for a writer): the
// run says what it is and ends, status 2.
TEST_P(SettingsNotAFileTest, IsRefusedAsWhatItIs) {
  const NotAFileCase& c = GetParam();
  EmptyBoard board;
  c.prepare(board);
  RunOptions options;
  options.directory = board.Path();
  options.hangGuard = std::chrono::minutes(1);
  const ProcessResult result = RunLstchk(options);
  EXPECT_EQ(result.exitStatus, 2) << "signal " << result.signal;
  EXPECT_EQ(result.out,
            OnStream("LSTCHK.CNF is " + c.kind + ", not a file: remove or rename it.\r\n"));
  EXPECT_EQ(result.err, "lstchk: LSTCHK.CNF: " + c.kind + ", not a file\n");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsNotAFileTest,
    ::testing::Values(
        NotAFileCase{"Directory",
                     [](const Board& b) {
                       ASSERT_EQ(mkdir(b.Path("LSTCHK.CNF").c_str(), 0755), 0);
                     },
                     "a directory"},
        // Found as a file is: in any case.
        NotAFileCase{"FifoInLowerCase",
                     [](const Board& b) {
                       ASSERT_EQ(mkfifo(b.Path("lstchk.cnf").c_str(), 0644), 0);
                     },
                     "a FIFO"},
        NotAFileCase{"LinkToADevice",
                     [](const Board& b) {
                       ASSERT_EQ(symlink("/dev/full", b.Path("LSTCHK.CNF").c_str()), 0);
                     },
                     "a device"},
        NotAFileCase{"Socket",
                     [](const Board& b) {
                       const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                       sockaddr_un address{};
                       address.sun_family = AF_UNIX;
                       const std::string path = b.Path("LSTCHK.CNF");
                       ASSERT_LT(path.size(), sizeof address.sun_path);
                       path.copy(address.sun_path, path.size());
                       ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address),
                                 0);
                       close(fd);
                     },
                     "a socket"}),
    [](const ::testing::TestParamInfo<NotAFileCase>& info) { return info.param.what; });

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
