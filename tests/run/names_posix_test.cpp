// Refusals of names that only the POSIX host can make: symbolic links.
#include <filesystem>
#include <set>
#include <string>

#include "run/names_support.h"

namespace lstchk::testing {
namespace {

void LinkTrashToSettings(const Board& board) {
  std::filesystem::create_symlink("LSTCHK.CNF", board.Path("NOTFOUND.TXT"));
}

void SymlinkToNewListing(const Board& board) {
  board.Write("NEW.FMS", "keep me\r\n");
  std::filesystem::create_symlink("NEW.FMS", board.Path("other.fms"));
}

INSTANTIATE_TEST_SUITE_P(PosixRefusals, RefusalTest,
                         ::testing::Values(RefusalCase{"TrashIsExistingNewListingBySymlink",
                                                       {"master.fms", "new.fms", "other.fms"},
                                                       kTrashClash,
                                                       nullptr,
                                                       "",
                                                       SymlinkToNewListing},
                                           RefusalCase{"DefaultTrashLinkedToTheSettings",
                                                       {},
                                                       kTrashIsSettings,
                                                       nullptr,
                                                       "",
                                                       LinkTrashToSettings}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           return info.param.what;
                         });

// Any byte but the separators may be part of a POSIX name: byte 255 and
// blanks at either end stay in the word, and in the name of the file.
TEST(PosixWords, Byte255AndOuterBlanksArePartOfTheName) {
  Board board;
  board.WriteListing(kListing);
  const std::string newListing =
      "new\xff"
      "list.fms";
  const std::string trash = " gone\xff.txt ";
  ProcessResult result = board.Run({"master.fms", newListing, trash});
  EXPECT_EQ(result.out, SummaryText("master.fms", newListing, trash, {1, 0, 0}));
  EXPECT_EQ(NamesIn(board), (std::set<std::string>{trash, "LSTCHK.CNF", "dl1", "dl1/.board", "dl2",
                                                   "dl2/.board", "master.fms", newListing}));
  EXPECT_EQ(board.Read(trash), kListing);
}

}  // namespace
}  // namespace lstchk::testing
