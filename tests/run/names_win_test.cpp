// The three file names as Windows spells them: drive letters, both
// separators, any case, and NUL. Another spelling of the same file is
// refused as the same file; the host's drive Z: names files like any other.
#include <algorithm>
#include <filesystem>
#include <ostream>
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
  EXPECT_EQ(result.out, SummaryText(host.Path("master.fms"), newListing, trash, {2, 1, 1}));
  EXPECT_EQ(ReadFile(host.Path("OUT.FMS")), CrLf({Entry("UTIL.ZIP", "3")}));
  EXPECT_EQ(ReadFile(host.Path("GONE.TXT")), CrLf({kMissingEntry}));
  EXPECT_EQ(ReadFile(host.Path("master.fms")), CrLf({kFoundEntry, kMissingEntry}));
}

// ".." is read as text: the folders after one that takes away a folder
// the disk does not hold are spelled from the folder before that one.
TEST(WindowsNames, FoldersAfterADotDotPastAMissingFolderShowTheDiskSpelling) {
  Board board;
  board.Write("Lists/Files.BBS", CrLf({kMissingEntry}));
  ProcessResult result = board.Run({"NOSUCH\\..\\LISTS\\FILES.BBS", "nosuch\\..\\lists\\NEW.LST"});
  EXPECT_EQ(result.out, SummaryText("NOSUCH\\..\\Lists\\Files.BBS", "nosuch\\..\\Lists\\NEW.LST",
                                    "NOTFOUND.TXT", {1, 0, 0}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({kMissingEntry}));
}

// A name rooted without a drive starts at the root of the working
// directory's drive, as the system's own tools take it, with either
// separator; one with a drive, at that drive's root.
struct RootedCase {
  const char* what;
  std::string (*spelled)(const std::string& absolute);  // from "C:\DIR\NAME"
};
void PrintTo(const RootedCase& c, std::ostream* os) { *os << c.what; }

class RootedName : public ::testing::TestWithParam<RootedCase> {};

// A download directory, the listing and both outputs so named are found
// and made where they point: no entry goes to the trash for want of its
// directory, and no output fails for want of its path.
TEST_P(RootedName, NamesTheFileItPointsTo) {
  Board board;
  const auto spelled = [&](const std::string& name) {
    return GetParam().spelled(std::filesystem::path(board.Path(name)).make_preferred().string());
  };
  board.WriteSettings(CrLf({"2", "DL2\\", spelled("far\\"), "NONE.FMS", "NONE.FMS"}));
  board.AddFile("far/util.zip", 3);
  board.WriteListing(CrLf({kFoundEntry, kMissingEntry}));
  const std::string listing = spelled("master.fms");
  const std::string newListing = spelled("out.fms");
  const std::string trash = spelled("gone.txt");

  ProcessResult result = board.Run({listing, newListing, trash});

  EXPECT_EQ(result.out, SummaryText(listing, newListing, trash, {2, 1, 1}));
  EXPECT_EQ(board.Read("OUT.FMS"), CrLf({Entry("UTIL.ZIP", "3")}));
  EXPECT_EQ(board.Read("GONE.TXT"), CrLf({kMissingEntry}));
}

std::string WithoutDrive(const std::string& absolute) { return absolute.substr(2); }
std::string WithSlashesWithoutDrive(const std::string& absolute) {
  std::string name = absolute.substr(2);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}
std::string AsItIs(const std::string& absolute) { return absolute; }

INSTANTIATE_TEST_SUITE_P(WindowsNames, RootedName,
                         ::testing::Values(RootedCase{"BackslashWithoutDrive", WithoutDrive},
                                           RootedCase{"SlashWithoutDrive", WithSlashesWithoutDrive},
                                           RootedCase{"WithDrive", AsItIs}),
                         [](const ::testing::TestParamInfo<RootedCase>& info) {
                           return info.param.what;
                         });

// NUL takes the trash file or the new listing away, as /dev/null does on
// POSIX: the run goes through and no file of that name appears.
TEST(WindowsNames, NulSwallowsAnOutput) {
  Board board;
  board.AddFile("dl1/util.zip", 3);
  board.WriteListing(CrLf({kFoundEntry, kMissingEntry}));
  EXPECT_EQ(board.Run({"master.fms", "new.fms", "nul"}).out,
            SummaryText("master.fms", "new.fms", "nul", {2, 1, 1}));
  EXPECT_EQ(board.Read("NEW.FMS"), CrLf({Entry("UTIL.ZIP", "3")}));
  EXPECT_EQ(board.Run({"master.fms", "NUL"}).out,
            SummaryText("master.fms", "NUL", "NOTFOUND.TXT", {2, 1, 1}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({kMissingEntry}));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(board.Path()))
    names.insert(UpperAscii(entry.path().filename().string()));
  EXPECT_EQ(names, (std::set<std::string>{"DL1", "DL2", "LSTCHK.CNF", "MASTER.FMS", "NEW.FMS",
                                          "NOTFOUND.TXT"}));
}

}  // namespace
}  // namespace lstchk::testing
