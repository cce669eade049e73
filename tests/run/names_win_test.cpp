// The three file names as Windows spells them: drive letters, both
// separators, any case, and NUL. Another spelling of the same file is
// refused as the same file; the host's drive Z: names files like any other.
#include <filesystem>
#include <set>
#include <string>

#include "run/e2e_win_support.h"
#include "run/names_support.h"

namespace lstchk::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(
    WindowsRefusals, RefusalTest,
    ::testing::Values(
        RefusalCase{"SameFileBackslashAndCase", {"master.fms", ".\\MASTER.FMS"}, kIdentical},
        RefusalCase{"SameFileByDriveAndBackslashes",
                    {"master.fms", "{dir}\\Master.Fms"},
                    kIdentical},
        // The system reads ".." as text: no directory need be there.
        RefusalCase{"SameFileThroughADotDot",
                    {"{dir}/master.fms", "nodir\\..\\MASTER.FMS"},
                    kIdentical},
        RefusalCase{"TrashIsListingByDriveAndCase",
                    {"master.fms", "new.fms", "{dir}\\MASTER.FMS"},
                    kTrashClash},
        RefusalCase{"TrashIsNewListingByDriveAndCase",
                    {"master.fms", "new.fms", "{dir}\\New.Fms"},
                    kTrashClash},
        RefusalCase{"NewListingIsTheSettingsByDriveAndSlashes",
                    {"master.fms", "{dir}/./lstchk.cnf"},
                    kNewIsSettings}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.what; });

const std::string kFoundEntry = Entry("UTIL.ZIP", "1");
const std::string kMissingEntry = Entry("GONE.ZIP", "1");

// All three names on the host's drive, with both separators: the summary
// shows them as typed, but for what the disk holds, as the disk spells it;
// the files are made where they point.
TEST(WindowsNames, OnTheHostDriveWithBothSeparators) {
  Board board;
  board.AddFile("dl1/util.zip", 3);
  HostDir host;
  WriteFile(host.Path("master.fms"), CrLf({kFoundEntry, kMissingEntry}));
  std::filesystem::create_directory(host.Path("sub"));
  const std::string listing = host.Path("Master.fms");
  const std::string newListing = "z:" + host.root.substr(2) + "/out.fms";
  const std::string trash = host.Path("sub/..\\gone.txt");
  ProcessResult result = board.Run({listing, newListing, trash});
  EXPECT_EQ(result.out, SummaryText(host.Path("master.fms"), newListing, trash));
  EXPECT_EQ(ReadFile(host.Path("OUT.FMS")), CrLf({Entry("UTIL.ZIP", "3")}));
  EXPECT_EQ(ReadFile(host.Path("GONE.TXT")), CrLf({kMissingEntry}));
  EXPECT_EQ(ReadFile(host.Path("master.fms")), CrLf({kFoundEntry, kMissingEntry}));
}

// NUL takes the trash file or the new listing away, as /dev/null does on
// POSIX: the run goes through and no file of that name appears.
TEST(WindowsNames, NulSwallowsAnOutput) {
  Board board;
  board.AddFile("dl1/util.zip", 3);
  board.WriteListing(CrLf({kFoundEntry, kMissingEntry}));
  EXPECT_EQ(board.Run({"master.fms", "new.fms", "nul"}).out,
            SummaryText("master.fms", "new.fms", "nul"));
  EXPECT_EQ(board.Read("NEW.FMS"), CrLf({Entry("UTIL.ZIP", "3")}));
  EXPECT_EQ(board.Run({"master.fms", "NUL"}).out, SummaryText("master.fms", "NUL", "NOTFOUND.TXT"));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({kMissingEntry}));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(board.Path()))
    names.insert(UpperAscii(entry.path().filename().string()));
  EXPECT_EQ(names, (std::set<std::string>{"DL1", "DL2", "LSTCHK.CNF", "MASTER.FMS", "NEW.FMS",
                                          "NOTFOUND.TXT"}));
}

}  // namespace
}  // namespace lstchk::testing
