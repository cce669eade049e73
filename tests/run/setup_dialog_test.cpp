// The setup dialog answered through the standard input: the transcript it
// prints (the coloured prompts go to the screen only), the settings file it
// writes, and every way it ends.
#include <sys/stat.h>

#include <initializer_list>

#include "run/e2e_posix_support.h"

namespace lstchk::testing {
namespace {

// The dialog runs where there is no settings file.
struct EmptyBoard : Board {
  EmptyBoard() : Board(false) {}
};

const std::string kConfirm = "Is the above correct? ";
const std::string kSaved = "Configuration file LSTCHK.CNF saved on default drive.\r\n";
const std::string kDeleted = "Configuration file LSTCHK.CNF deleted.\r\n";

// Three directories: a relative one, one with its backslash, a drive.
const std::string kAnswers = CrLf({"3", "dl1", "C:\\BBS\\Dl2\\", "d:", "master.fms", "new.fms"});
const std::string kAsked =
    "3\r\n"
    "Directory path #1 --> dl1\r\n"
    "Directory path #2 --> C:\\BBS\\Dl2\\\r\n"
    "Directory path #3 --> d:\r\n"
    "Path/Filename of FMS directory --> master.fms\r\n"
    "Path/Filename of new FMS to be created --> new.fms\r\n";
const std::string kReadBack =
    "\r\nWe have:\r\n\r\n"
    "3 download directories, which are:\r\n"
    "DL1\\\r\nC:\\BBS\\DL2\\\r\nD:\\\r\n"
    "\r\n"
    "FMS directory is MASTER.FMS\r\n"
    "New filename to be created by this program is NEW.FMS\r\n"
    "\r\n";
const std::string kWritten =
    CrLf({"3", "DL1\\", "C:\\BBS\\DL2\\", "D:\\", "MASTER.FMS", "NEW.FMS"});

struct ConfirmCase {
  const char* what;
  std::string answers;  // after the read-back
  std::string shown;    // from the first confirmation prompt on
  bool kept;
};
void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.what; }

class ConfirmationTest : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(ConfirmationTest, KeepsOrDeletesTheFile) {
  const ConfirmCase& c = GetParam();
  EmptyBoard board;
  // The command words play no part in the dialog.
  ProcessResult result =
      board.RunEnding(c.kept ? 0 : 2, {"master.fms", "other.fms"}, kAnswers + c.answers);
  EXPECT_EQ(result.out, kAsked + kReadBack + c.shown);
  if (c.kept) {
    EXPECT_EQ(board.Read("LSTCHK.CNF"), kWritten);
  } else {
    EXPECT_FALSE(board.Exists("LSTCHK.CNF"));
  }
  EXPECT_FALSE(board.Exists("OTHER.FMS"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmationTest,
    ::testing::Values(ConfirmCase{"Y", "y\r\n", kConfirm + "y\r\n" + kSaved, true},
                      ConfirmCase{"YesInAnyCase", "yES\r\n", kConfirm + "yES\r\n" + kSaved, true},
                      ConfirmCase{"N", "n\r\n", kConfirm + "n\r\n" + kDeleted, false},
                      ConfirmCase{"OthersAskAgain", "\r\n y\r\nmaybe\r\nNo\r\n",
                                  kConfirm + "\r\n" + kConfirm + " y\r\n" + kConfirm + "maybe\r\n" +
                                      kConfirm + "No\r\n" + kDeleted,
                                  false},
                      ConfirmCase{"EndOfInputCountsAsN", "", kConfirm + "\r\n" + kDeleted, false},
                      ConfirmCase{"EndOfInputAfterAnOtherAnswer", "maybe\r\n",
                                  kConfirm + "maybe\r\n" + kConfirm + "\r\n" + kDeleted, false},
                      // The empty answer ends with its CR; the end of the input after it
                      // is met at the question asked again.
                      ConfirmCase{"EndOfInputAfterAnEmptyAnswer", "\r",
                                  kConfirm + "\r\n" + kConfirm + "\r\n" + kDeleted, false},
                      ConfirmCase{"LastYWithoutLineEnd", "y", kConfirm + "y\r\n" + kSaved, true}),
    [](const ::testing::TestParamInfo<ConfirmCase>& info) { return info.param.what; });

struct EndCase {
  const char* what;
  std::string input;
  std::string shown;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }

class EarlyEndTest : public ::testing::TestWithParam<EndCase> {};

// The ends before the confirmation leave no settings file behind.
TEST_P(EarlyEndTest, LeavesNoSettingsFile) {
  const EndCase& c = GetParam();
  EmptyBoard board;
  ProcessResult result = board.RunEnding(2, {}, c.input);
  EXPECT_EQ(result.out, c.shown);
  EXPECT_FALSE(board.Exists("LSTCHK.CNF"));
}

const std::string kDir1 = "Directory path #1 --> ";
const std::string kListingPrompt = "Path/Filename of FMS directory --> ";
const std::string kNewPrompt = "Path/Filename of new FMS to be created --> ";

INSTANTIATE_TEST_SUITE_P(
    Ends, EarlyEndTest,
    ::testing::Values(
        EndCase{"CountAtEndOfInput", "", "\r\n"}, EndCase{"CountEmpty", "\r\n", "\r\n"},
        EndCase{"CountZero", "0\r\n", "0\r\n"}, EndCase{"CountNegative", "-2\r\n", "-2\r\n"},
        EndCase{"CountNotANumber", "two\r\n", "two\r\n"},
        EndCase{"CountWrapsTo0", "65536\r\n", "65536\r\n"},
        EndCase{"CountAbove50", "51\r\n", "51\r\nSorry, 50 directories max.\r\n"},
        EndCase{"DirectoryEmpty", "1\r\n\r\n", "1\r\n" + kDir1 + "\r\n"},
        EndCase{"ListingEmpty", "1\r\ndl1\r\n\r\n",
                "1\r\n" + kDir1 + "dl1\r\n" + kListingPrompt + "\r\n"},
        EndCase{"NewListingEmpty", "1\r\ndl1\r\nm.fms\r\n\r\n",
                "1\r\n" + kDir1 + "dl1\r\n" + kListingPrompt + "m.fms\r\n" + kNewPrompt + "\r\n"},
        EndCase{"SameNamesIgnoringCase", "1\r\ndl1\r\nm.fms\r\nM.FMS\r\n",
                "1\r\n" + kDir1 + "dl1\r\n" + kListingPrompt + "m.fms\r\n" + kNewPrompt +
                    "M.FMS\r\nInput and output filenames cannot be identical!\r\n"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.what; });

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

// The input may end at any prompt: the partly written file goes away.
TEST(SetupDialog, EndOfInputAtEveryPromptLeavesNoFile) {
  const std::vector<std::string> answers{"3", "dl1", "dl2", "dl3", "master.fms", "new.fms"};
  for (size_t given = 1; given < answers.size(); ++given) {
    SCOPED_TRACE("answers given: " + std::to_string(given));
    EmptyBoard board;
    std::string input;
    for (size_t i = 0; i < given; ++i) input += answers[i] + "\r\n";
    board.RunEnding(2, {}, input);
    EXPECT_FALSE(board.Exists("LSTCHK.CNF"));
  }
}

// The count is written exactly as typed, and the read-back shows the items
// as the reader sees them: a comma splits an answer in two.
TEST(SetupDialog, ReadBackShowsTheItemsOfTheFile) {
  EmptyBoard board;
  ProcessResult result = board.Run({}, CrLf({" 1 dir", "a,b", "master.fms", "new.fms", "y"}));
  EXPECT_EQ(board.Read("LSTCHK.CNF"), CrLf({" 1 dir", "A,B\\", "MASTER.FMS", "NEW.FMS"}));
  const std::string readBack =
      "\r\nWe have:\r\n\r\n"
      "1 dir download directories, which are:\r\n"
      "A\r\n"
      "\r\n"
      "FMS directory is B\\\r\n"
      "New filename to be created by this program is MASTER.FMS\r\n"
      "\r\n";
  EXPECT_NE(result.out.find(readBack), std::string::npos) << result.out;
}

// From cron there is nobody to answer: the standard error says what is
// missing and how to make it.
TEST(SetupDialog, WithoutAnswersSaysHowToMakeTheSettingsFile) {
  EmptyBoard board;
  ProcessResult result = board.RunEnding(2);
  EXPECT_EQ(result.out, "\r\n");
  EXPECT_EQ(result.err,
            "lstchk: LSTCHK.CNF is missing; run lstchk in this directory at a terminal and answer "
            "its questions to make it\n");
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
  EXPECT_EQ(result.out.substr(0, kAsked.size()), kAsked);
  const std::string end = kConfirm + "y\r\nUnable to write LSTCHK.CNF\r\n";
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
  EXPECT_NE(result.out.find(kConfirm + "y\r\nUnable to write LSTCHK.CNF\r\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.err, "lstchk: LSTCHK.CNF: cannot write: File too large\n");
  EXPECT_FALSE(board.Exists("LSTCHK.CNF"));
}

// What an operator does first: the dialog, then a run with the file it wrote.
TEST(SetupDialog, WritesAFileTheNextRunUses) {
  EmptyBoard board;
  board.AddFile("dl2/util.zip", 3);
  board.WriteListing(CrLf({Entry("UTIL.ZIP", "1"), Entry("GONE.ZIP", "1")}));
  board.Run({}, CrLf({"2", "dl1", "dl2", "master.fms", "new.fms", "y"}));
  ProcessResult result = board.Run();
  EXPECT_EQ(result.out, SummaryText("MASTER.FMS", "NEW.FMS", "NOTFOUND.TXT"));
  EXPECT_EQ(board.Read("NEW.FMS"), CrLf({Entry("UTIL.ZIP", "3")}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({Entry("GONE.ZIP", "1")}));
}

// A count typed with text after a blank is kept as typed; the next run then
// reads that text as the first directory and every later line moves down.
TEST(SetupDialog, TextAfterTheCountShiftsTheLinesOfTheNextRun) {
  EmptyBoard board;
  board.WriteListing(CrLf({Entry("UTIL.ZIP", "1")}));
  board.Run({}, CrLf({"2 dirs", "dl1", "dl2", "master.fms", "new.fms", "y"}));
  ProcessResult result = board.RunEnding(2);
  EXPECT_EQ(result.out, "FMS directory DL2\\ not found.\r\n");
}

}  // namespace
}  // namespace lstchk::testing
