// Refusals of names that only the POSIX host can make: symbolic links.
#include <filesystem>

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

}  // namespace
}  // namespace lstchk::testing
