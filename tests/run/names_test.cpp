// Settling the three file names: every refusal with its message and what
// it leaves on the disk, and the command words that are accepted.
#include <filesystem>
#include <set>

#include "run/names_support.h"

namespace lstchk::testing {
namespace {

// A refusal prints its message, creates and changes nothing, and ends with
// 2; the standard error has the reason in one line.
TEST_P(RefusalTest, PrintsItsMessageAndLeavesTheDiskAlone) {
  const RefusalCase& c = GetParam();
  Board board;
  board.listingFile = c.listingFile;
  if (c.settings) board.WriteSettings(c.settings);
  board.WriteListing(kListing);
  if (c.prepare) c.prepare(board);
  std::vector<std::string> arguments;
  for (std::string a : c.arguments) {
    if (size_t at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, board.Path());
    arguments.push_back(a);
  }
  const std::set<std::string> before = NamesIn(board);
  const std::string newListingBefore = board.Read("NEW.FMS");

  ProcessResult result = board.RunEnding(2, arguments, c.input);

  EXPECT_EQ(result.out, OnStream(c.out));
  EXPECT_EQ(result.err.rfind("lstchk: ", 0), 0u) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  EXPECT_EQ(NamesIn(board), before);
  EXPECT_EQ(board.Read("NEW.FMS"), newListingBefore);
}

const char* const kNoListingLine = "1\r\nDL1\\\r\n";
const char* const kEmptyNewListing = "1\r\nDL1\\\r\nMASTER.FMS\r\n\r\n";
const char* const kNoNewListingLine = "1\r\nDL1\\\r\nMASTER.FMS\r\n";
const char* const kSameNamesInSettings = "1\r\nDL1\\\r\nmaster.fms\r\nMASTER.FMS\r\n";
const char* const kListingIsDefaultTrash = "1\r\nDL1\\\r\nNOTFOUND.TXT\r\nNEW.FMS\r\n";
const std::string kPrompt = "Path/Filename of new FMS directory to be created --> ";

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        RefusalCase{"ListingOfSettingsMissing",
                    {},
                    "FMS directory MISSING.FMS not found.\r\n",
                    "1\r\nDL1\\\r\nMISSING.FMS\r\nNEW.FMS\r\n"},
        RefusalCase{"SettingsWithoutListingLine",
                    {},
                    "FMS directory  not found.\r\n",
                    kNoListingLine},
        RefusalCase{"FirstWordShownAsTyped",
                    {"missing.fms", "new.fms"},
                    "FMS directory <missing.fms> not found.\r\n"},
        RefusalCase{"Byte255IsPartOfTheName",
                    {"\xffmaster.fms"},
                    "FMS directory <\xffmaster.fms> not found.\r\n"},
        RefusalCase{"EmptyFirstWord", {"", "new.fms"}, "FMS directory <> not found.\r\n"},
        // The part of a missing name that the disk holds is shown as it is
        // there.
        RefusalCase{"MissingListingInADirectoryOnDisk",
                    {"DL1/Missing.fms", "new.fms"},
                    "FMS directory <dl1/Missing.fms> not found.\r\n",
                    nullptr,
                    "",
                    MakeDl1},
        RefusalCase{"TabJoinsTwoNames",
                    {"master.fms\tnew.fms"},
                    "FMS directory <master.fms\tnew.fms> not found.\r\n"},
        RefusalCase{"PromptAnsweredEmpty",
                    {"master.fms"},
                    kPrompt + "\r\nOutput filename not specified.\r\n",
                    nullptr,
                    "\r\n"},
        RefusalCase{"PromptMeetsEndOfInput",
                    {"master.fms"},
                    kPrompt + "\r\nOutput filename not specified.\r\n"},
        RefusalCase{"EmptyNewListingItem",
                    {},
                    "Output filename not specified.\r\n",
                    kEmptyNewListing},
        RefusalCase{"NoNewListingLine",
                    {},
                    "Output filename not specified.\r\n",
                    kNoNewListingLine},
        RefusalCase{"SameTextInSettingsIgnoringCase", {}, kIdentical, kSameNamesInSettings},
        RefusalCase{"SameTextInWordsIgnoringCase", {"master.fms", "MASTER.FMS"}, kIdentical},
        RefusalCase{"SameFileRelativePath", {"master.fms", "./Master.Fms"}, kIdentical},
        RefusalCase{"SameFileAbsolutePath", {"master.fms", "{dir}/master.fms"}, kIdentical},
        RefusalCase{"SameFileHardLink",
                    {"master.fms", "alias.fms"},
                    kIdentical,
                    nullptr,
                    "",
                    LinkAlias},
        RefusalCase{"TrashIsListingText", {"master.fms", "new.fms", "MASTER.FMS"}, kTrashClash},
        RefusalCase{"TrashIsListingByLink",
                    {"master.fms", "new.fms", "alias.fms"},
                    kTrashClash,
                    nullptr,
                    "",
                    LinkAlias},
        RefusalCase{"TrashIsNewListingText", {"master.fms", "new.fms", "new.fms"}, kTrashClash},
        RefusalCase{"TrashIsNewListingNotThereYet",
                    {"master.fms", "new.fms", "./New.fms"},
                    kTrashClash},
        RefusalCase{"DefaultTrashIsTheListing",
                    {},
                    kTrashClash,
                    kListingIsDefaultTrash,
                    "",
                    nullptr,
                    "notfound.txt"},
        RefusalCase{"NewListingCannotBeCreated",
                    {"master.fms", "nodir/new.fms"},
                    "Unable to open output file nodir/new.fms\r\n"},
        // A pattern passes the test for the listing, which then cannot be
        // opened: nothing is created, and no output named by a file the
        // pattern matches is emptied.
        RefusalCase{"ListingPatternInSettings",
                    {},
                    "Unable to open input file M*.FMS\r\n",
                    "1\r\nDL1\\\r\nM*.FMS\r\nMASTER.FMS\r\n"},
        RefusalCase{"ListingPatternInWords",
                    {"M*.FMS", "master.fms"},
                    "Unable to open input file M*.FMS\r\n"},
        RefusalCase{"ListingPatternAndTrashOnTheListing",
                    {"master.fm?", "new.fms", "MASTER.FMS"},
                    "Unable to open input file master.fm?\r\n"},
        RefusalCase{"NewListingIsTheSettings", {"master.fms", "LSTCHK.CNF"}, kNewIsSettings},
        RefusalCase{"NewListingIsTheSettingsInLowerCase",
                    {"master.fms", "./lstchk.cnf"},
                    kNewIsSettings},
        RefusalCase{"TrashIsTheSettings",
                    {"master.fms", "new.fms", "lstchk.cnf"},
                    kTrashIsSettings},
        // The order of the refusals: the new listing against the listing,
        // then against the settings, then the trash file.
        RefusalCase{"NewListingIsTheListingBeforeTrashIsTheSettings",
                    {"master.fms", "./MASTER.FMS", "LSTCHK.CNF"},
                    kIdentical},
        RefusalCase{"NewListingIsTheSettingsBeforeTrashIsTheListing",
                    {"master.fms", "LSTCHK.CNF", "master.fms"},
                    kNewIsSettings}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.what; });

// When the trash file cannot be created the new listing already exists; it
// stays, empty.
TEST(TrashRefusal, LeavesTheNewListingEmpty) {
  Board board;
  board.WriteListing(kListing);
  ProcessResult result = board.RunEnding(2, {"master.fms", "new.fms", "nodir/trash.txt"});
  EXPECT_EQ(result.out, OnStream("Unable to open trashcan file nodir/trash.txt\r\n"));
  EXPECT_TRUE(board.Exists("new.fms"));
  EXPECT_EQ(board.Read("new.fms"), "");
  EXPECT_FALSE(board.Exists("nodir"));
}

struct WordsCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string input;
  std::string shown;                       // what precedes the summary
  std::string listing, newListing, trash;  // as the summary names them
};
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.what; }

class AcceptedWordsTest : public ::testing::TestWithParam<WordsCase> {};

// The summary names the files the words settled, and those are the files
// the run created.
TEST_P(AcceptedWordsTest, NameTheFilesOfTheRun) {
  const WordsCase& c = GetParam();
  Board board;
  board.WriteListing(kListing);
  std::set<std::string> expected = NamesIn(board);
  expected.insert({c.newListing, c.trash});
  ProcessResult result = board.Run(c.arguments, c.input);
  EXPECT_EQ(result.out,
            OnStream(c.shown + SummaryText(c.listing, c.newListing, c.trash, {1, 0, 0})));
  EXPECT_EQ(NamesIn(board), expected);
}

// Each argument is one word as it was given: a blank or byte 255 inside it
// is part of the name, an empty one is an empty word. The files are
// created under the names as given and shown as the disk spells them.
INSTANTIATE_TEST_SUITE_P(
    Words, AcceptedWordsTest,
    ::testing::Values(WordsCase{"None", {}, "", "", "master.fms", "NEW.FMS", "NOTFOUND.TXT"},
                      WordsCase{"Three",
                                {"master.fms", "out.fms", "gone.txt"},
                                "",
                                "",
                                "master.fms",
                                "out.fms",
                                "gone.txt"},
                      WordsCase{"TwoTakeTheDefaultTrash",
                                {"Master.Fms", "Out.fms"},
                                "",
                                "",
                                "master.fms",
                                "Out.fms",
                                "NOTFOUND.TXT"},
                      WordsCase{"EmptyThirdTakesTheDefaultTrash",
                                {"master.fms", "out.fms", ""},
                                "",
                                "",
                                "master.fms",
                                "out.fms",
                                "NOTFOUND.TXT"},
                      WordsCase{"EmptySecondPromptsAndKeepsTrash",
                                {"master.fms", "", "gone.txt"},
                                "typed.fms\r\n",
                                kPrompt + "typed.fms\r\n",
                                "master.fms",
                                "typed.fms",
                                "gone.txt"},
                      WordsCase{"BlanksInsideTheNames",
                                {"master.fms", "new list.fms", "gone  now.txt"},
                                "",
                                "",
                                "master.fms",
                                "new list.fms",
                                "gone  now.txt"}),
    [](const ::testing::TestParamInfo<WordsCase>& info) { return info.param.what; });

// A blank inside a word once parted it: "new list.fms" wrote the new
// listing to NEW and emptied an existing LIST.FMS for the trash.
TEST(Words, ABlankInsideAWordLeavesOtherFilesAlone) {
  Board board;
  board.WriteListing(kListing);
  board.Write("LIST.FMS", "the listing of another board\r\n");
  board.Run({"master.fms", "new list.fms"});
  EXPECT_EQ(board.Read("LIST.FMS"), "the listing of another board\r\n");
  EXPECT_FALSE(board.Exists("NEW"));
  EXPECT_EQ(board.Read("new list.fms"), "");
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), kListing);
}

// The summary shows the names as they are on the disk, so that the
// operator's next command names the files that are there.
TEST(Words, TheSummaryShowsTheDiskSpelling) {
  Board board;
  board.WriteListing(kListing);
  board.AddFile("Area/Notfound.Txt", 3);
  ProcessResult result = board.Run({"MASTER.FMS", "AREA/NEWFILES.LST", "AREA\\NOTFOUND.TXT"});
  EXPECT_EQ(result.out,
            SummaryText("master.fms", "Area/NEWFILES.LST", "Area\\Notfound.Txt", {1, 0, 0}));
  EXPECT_EQ(board.Read("Area/NEWFILES.LST"), "");
  EXPECT_EQ(board.Read("Area/Notfound.Txt"), kListing);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(board.Path("Area")))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"NEWFILES.LST", "Notfound.Txt"}));
}

// "." and ".." leave the folders around them spelled as the disk spells
// them, on every host alike.
TEST(Words, FoldersAroundDotComponentsShowTheDiskSpelling) {
  const struct {
    const char* listing;
    const char* shown;
  } cases[] = {
      {".\\LISTS\\FILES.BBS", ".\\Lists\\Files.BBS"},
      {"LISTS\\..\\LISTS\\FILES.BBS", "Lists\\..\\Lists\\Files.BBS"},
      {"lists/./../LISTS/./files.bbs", "Lists/./../Lists/./Files.BBS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listing);
    Board board;
    board.Write("Lists/Files.BBS", kListing);
    ProcessResult result = board.Run({c.listing, "LISTS\\..\\LISTS\\NEW.LST", "NOTFOUND.TXT"});
    EXPECT_EQ(result.out,
              SummaryText(c.shown, "Lists\\..\\Lists\\NEW.LST", "NOTFOUND.TXT", {1, 0, 0}));
    EXPECT_EQ(board.Read("NOTFOUND.TXT"), kListing);  // A.ZIP is nowhere
  }
}

}  // namespace
}  // namespace lstchk::testing
