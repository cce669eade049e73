// The setup dialog stopped from outside, end to end with the built
// program: a break or a signal at a prompt leaves no settings file and the
// terminal as it was, and an answer that never ends ends the input.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "run/faults_posix_support.h"

namespace lstchk::testing {

namespace {

namespace fs = std::filesystem;

// Ctrl-C typed at a setup prompt is the break: the program ends by SIGINT
// and the terminal gets its modes back.
TEST(Faults, BreakAtSetupPromptRestoresTheTerminal) {
  TempDir dir;
  bool countTyped = false, breakTyped = false;

  PtyOutcome outcome = RunInPty(dir.root, {}, [&](pid_t, const std::string& seen, int master) {
    // The renderer may move over blanks instead of sending them, so only
    // words are looked for.
    if (!countTyped && seen.find("directories") != std::string::npos) {
      countTyped = write(master, "2\r", 2) == 2;
    } else if (countTyped && !breakTyped && seen.find("#1") != std::string::npos) {
      breakTyped = write(master, "\x03", 1) == 1;
    }
  });

  ASSERT_TRUE(breakTyped) << outcome.terminal;
  EXPECT_EQ(outcome.signal, SIGINT) << "exit status " << outcome.exitStatus;
  EXPECT_TRUE(outcome.modesRestored);
  EXPECT_FALSE(PathExists(dir.Path("LSTCHK.CNF"))) << "the partly written file is deleted";
}

struct SetupSignalCase {
  const char* name;
  int signal;
  std::vector<std::string> answers;  // typed before the signal
  std::string prompt;                // shown when the signal comes
};
void PrintTo(const SetupSignalCase& c, std::ostream* os) { *os << c.name; }

class SignalDuringSetup : public ::testing::TestWithParam<SetupSignalCase> {};

// A signal that ends the dialog, whether the file is half written or
// written whole but not yet confirmed, deletes it as an abort does: the
// next run would otherwise take it for the settings.
TEST_P(SignalDuringSetup, LeavesNoSettingsFile) {
  const SetupSignalCase& c = GetParam();
  TempDir dir;
  Conversation dialog(dir.root, {});
  for (const std::string& answer : c.answers) dialog.Type(answer + "\r\n");
  ASSERT_TRUE(dialog.WaitFor(c.prompt)) << dialog.shown;
  ASSERT_TRUE(PathExists(dir.Path("LSTCHK.CNF")));
  kill(dialog.child.pid, c.signal);
  dialog.Finish();
  EXPECT_EQ(dialog.signal, c.signal);
  EXPECT_FALSE(PathExists(dir.Path("LSTCHK.CNF")));
}

const std::vector<std::string> kTwoDirectories = {"2", "dirone"};
const std::vector<std::string> kAllAnswers = {"2", "dirone", "dirtwo", "listing.lst", "new.lst"};

INSTANTIATE_TEST_SUITE_P(
    Faults, SignalDuringSetup,
    ::testing::Values(SetupSignalCase{"TermHalfWritten", SIGTERM, kTwoDirectories, "#2 --> "},
                      SetupSignalCase{"HupHalfWritten", SIGHUP, kTwoDirectories, "#2 --> "},
                      SetupSignalCase{"IntHalfWritten", SIGINT, kTwoDirectories, "#2 --> "},
                      SetupSignalCase{"TermAtConfirmation", SIGTERM, kAllAnswers, "correct? "}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer that never ends (a device for the standard input) is taken as
// the end of the input after 64 KiB: the run ends, and nothing is made.
TEST(Faults, AnswerThatNeverEndsEndsTheInput) {
  for (const bool withSettings : {true, false}) {
    SCOPED_TRACE(withSettings ? "new listing prompt" : "setup dialog");
    Board board(withSettings);
    Prepare(board, CrLf({ListedEntry("FOUND.ZIP")}));
    const int zero = open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zero, 0);
    RunOptions options;
    options.directory = board.Path();
    options.arguments = {"MASTER.FMS"};
    options.stdinFd = zero;
    options.hangGuard = std::chrono::minutes(2);
    ProcessResult outcome = RunLstchk(options);
    close(zero);
    EXPECT_EQ(outcome.exitStatus, 2) << "signal " << outcome.signal;
    EXPECT_EQ(board.Exists("LSTCHK.CNF"), withSettings);
    EXPECT_FALSE(board.Exists("NOTFOUND.TXT"));
  }
}

// A LSTCHK.CNF that another program makes while the dialog waits for the
// count, in any case, is never opened: the dialog refuses and ends.
TEST(Faults, SettingsFileMadeWhileTheDialogWaitsIsLeftAsItIs) {
  for (const char* name : {"LSTCHK.CNF", "lstchk.cnf"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string theirs = CrLf({"1", "DL1\\", "MASTER.FMS", "NEW.FMS"});
    bool typed = false;

    PtyOutcome outcome = RunInPty(dir.root, {}, [&](pid_t, const std::string& seen, int master) {
      if (!typed && seen.find("directories") != std::string::npos) {
        WriteFile(dir.Path(name), theirs);
        typed = write(master, "2\r", 2) == 2;
      }
    });

    ASSERT_TRUE(typed) << outcome.terminal;
    EXPECT_EQ(outcome.exitStatus, 2) << "signal " << outcome.signal;
    EXPECT_NE(outcome.terminal.find("appeared meanwhile;"), std::string::npos) << outcome.terminal;
    EXPECT_EQ(ReadFile(dir.Path(name)), theirs);
    EXPECT_TRUE(outcome.modesRestored);
  }
}

}  // namespace
}  // namespace lstchk::testing
