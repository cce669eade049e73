// The setup dialog answered through the standard input: the transcript it
// prints (the coloured prompts go to the screen only), the settings file it
// writes, and every way it ends.
#include "run/setup_dialog_support.h"

namespace lstchk::testing {
namespace {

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
  EXPECT_EQ(result.out, OnStream(kAsked + kReadBack + c.shown));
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
  EXPECT_EQ(result.out, OnStream(c.shown));
  EXPECT_FALSE(board.Exists("LSTCHK.CNF"));
}

const std::string kDir1 = "Directory path #1 --> ";
// Every end without a file says so, on the screen too.
const std::string kNotMade = "setup ended; LSTCHK.CNF was not made\r\n";
const std::string kNotSaved = "setup ended; LSTCHK.CNF was not saved\r\n";

INSTANTIATE_TEST_SUITE_P(
    Ends, EarlyEndTest,
    ::testing::Values(
        EndCase{"CountAtEndOfInput", "", "\r\n" + kNotMade},
        EndCase{"CountEmpty", "\r\n", "\r\n" + kNotMade},
        EndCase{"CountZero", "0\r\n", "0\r\n" + kNotMade},
        EndCase{"CountNegative", "-2\r\n", "-2\r\n" + kNotMade},
        EndCase{"CountNotANumber", "two\r\n", "two\r\n" + kNotMade},
        EndCase{"CountWrapsTo0", "65536\r\n", "65536\r\n" + kNotMade},
        EndCase{"CountAbove50", "51\r\n", "51\r\nSorry, 50 directories max.\r\n"},
        EndCase{"DirectoryEmpty", "1\r\n\r\n", "1\r\n" + kDir1 + "\r\n" + kNotSaved},
        EndCase{"ListingEmpty", "1\r\ndl1\r\n\r\n",
                "1\r\n" + kDir1 + "dl1\r\n" + kListingPrompt + "\r\n" + kNotSaved},
        EndCase{"NewListingEmpty", "1\r\ndl1\r\nm.fms\r\n\r\n",
                "1\r\n" + kDir1 + "dl1\r\n" + kListingPrompt + "m.fms\r\n" + kNewPrompt + "\r\n" +
                    kNotSaved},
        EndCase{"SameNamesIgnoringCase", "1\r\ndl1\r\nm.fms\r\nM.FMS\r\n",
                "1\r\n" + kDir1 + "dl1\r\n" + kListingPrompt + "m.fms\r\n" + kNewPrompt +
                    "M.FMS\r\nInput and output filenames cannot be identical!\r\n" + kNotSaved}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.what; });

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
  EXPECT_NE(result.out.find(OnStream(readBack)), std::string::npos) << result.out;
}

// From cron there is nobody to answer: the standard error says what is
// missing and how to make it.
TEST(SetupDialog, WithoutAnswersSaysHowToMakeTheSettingsFile) {
  EmptyBoard board;
  ProcessResult result = board.RunEnding(2);
  EXPECT_EQ(result.out, OnStream("\r\n" + kNotMade));
  EXPECT_EQ(
      result.err,
      OnStream("lstchk: LSTCHK.CNF is missing; run lstchk in this directory at a terminal and "
               "answer its questions to make it\r\n"));
}

// What an operator does first: the dialog, then a run with the file it wrote.
TEST(SetupDialog, WritesAFileTheNextRunUses) {
  EmptyBoard board;
  board.AddFile("dl1/other.zip", 1);
  board.AddFile("dl2/util.zip", 3);
  board.WriteListing(CrLf({Entry("UTIL.ZIP", "1"), Entry("GONE.ZIP", "1")}));
  board.Run({}, CrLf({"2", "dl1", "dl2", "master.fms", "new.fms", "y"}));
  ProcessResult result = board.Run();
  EXPECT_EQ(result.out, SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1}));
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
  EXPECT_EQ(result.out, OnStream("FMS directory DL2\\ not found.\r\n"));
}

}  // namespace
}  // namespace lstchk::testing
