// Faults from outside that every host can stage, end to end with the built
// program: outputs that cannot be created, directories where files are
// named, hostile listings, and input that ends at a setup prompt. Whatever
// happens, the listing is left as it was.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "run/faults_support.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace lstchk::testing {
namespace {

namespace fs = std::filesystem;

// Takes the write permission away (on Windows: sets the read-only
// attribute) until it goes, so that the scratch directory can be removed.
struct ReadOnly {
  explicit ReadOnly(std::string file) : path(std::move(file)) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  ReadOnly(const ReadOnly&) = delete;
  ReadOnly& operator=(const ReadOnly&) = delete;
  ~ReadOnly() {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
  }
  std::string path;
};

// --- Outputs that cannot be created --------------------------------------

struct OpenFailureCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* readOnlyFile;  // made read-only before the run, or null
  std::string message;
  std::string file;         // as the standard error names it
  std::string (*reason)();  // the system's words after the name
};
void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.name; }

class OpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailure, GivesItsMessageAndKeepsTheFile) {
  const OpenFailureCase& c = GetParam();
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP")}));
  const std::string kept = "an older file that must keep its bytes\r\n";
  std::unique_ptr<ReadOnly> readOnly;
  if (c.readOnlyFile) {
    board.Write(c.readOnlyFile, kept);
    readOnly = std::make_unique<ReadOnly>(board.Path(c.readOnlyFile));
  }

  ProcessResult result = board.RunEnding(2, c.arguments);

  EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Done!"), std::string::npos);
  EXPECT_EQ(result.err, OnStream("lstchk: " + c.file + ": cannot create: " + c.reason() + "\r\n"));
  if (c.readOnlyFile) {
    EXPECT_EQ(board.Read(c.readOnlyFile), kept);
  }
}

// A read-only file refuses writing also to root, by design.
INSTANTIATE_TEST_SUITE_P(
    Faults, OpenFailure,
    ::testing::Values(OpenFailureCase{"ReadOnlyNewListing",
                                      {},
                                      "NEW.FMS",
                                      "Unable to open output file NEW.FMS",
                                      "NEW.FMS",
                                      AccessDeniedWords},
                      // The name matches the file on disk whatever its case, so the
                      // read-only file is the one refused, not a new one made beside it.
                      OpenFailureCase{"ReadOnlyNewListingInLowerCase",
                                      {},
                                      "new.fms",
                                      "Unable to open output file new.fms",
                                      "new.fms",
                                      AccessDeniedWords},
                      OpenFailureCase{"ReadOnlyTrash",
                                      {},
                                      "NOTFOUND.TXT",
                                      "Unable to open trashcan file NOTFOUND.TXT",
                                      "NOTFOUND.TXT",
                                      AccessDeniedWords},
                      OpenFailureCase{"MissingNewListingDirectory",
                                      {"MASTER.FMS", "nosuch/new.fms"},
                                      nullptr,
                                      "Unable to open output file nosuch/new.fms",
                                      "nosuch/new.fms",
                                      NoSuchDirectoryWords},
                      OpenFailureCase{"MissingTrashDirectory",
                                      {"MASTER.FMS", "NEW.FMS", "NOSUCH\\TRASH.TXT"},
                                      nullptr,
                                      "Unable to open trashcan file NOSUCH\\TRASH.TXT",
                                      "NOSUCH\\TRASH.TXT",
                                      NoSuchDirectoryWords}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Faults, TrashThatCannotBeOpenedLeavesTheNewListingEmpty) {
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP")}));
  board.RunEnding(2, {"MASTER.FMS", "NEW.FMS", "NOSUCH/TRASH.TXT"});
  EXPECT_TRUE(board.Exists("NEW.FMS"));
  EXPECT_EQ(board.Read("NEW.FMS"), "");
}

// A directory where a file is named is never opened as one.
struct DirectoryCase {
  const char* name;
  const char* directory;  // made in the board before the run
  std::vector<std::string> arguments;
  std::string message;
};
void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << c.name; }

class DirectoryInPlaceOfAFile : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryInPlaceOfAFile, IsRefused) {
  const DirectoryCase& c = GetParam();
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP")}));
  fs::create_directories(board.Path(c.directory));

  ProcessResult result = board.RunEnding(2, c.arguments);

  EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Done!"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(board.Path(c.directory)));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DirectoryInPlaceOfAFile,
    ::testing::Values(
        DirectoryCase{"NewListing", "new.fms", {}, "Unable to open output file NEW.FMS"},
        DirectoryCase{"Trash", "notfound.txt", {}, "Unable to open trashcan file NOTFOUND.TXT"},
        DirectoryCase{"Listing",
                      "dir.fms",
                      {"DIR.FMS", "NEW.FMS"},
                      "FMS directory <DIR.FMS> not found."}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Oversized and hostile listings ---------------------------------------

struct HostileCase {
  const char* name;
  int status;  // 1 where the check cannot reach the listing's end
  std::function<std::string()> listing;
  // What the outputs must hold, given the listing; none means no check.
  std::function<void(const std::string& listing, const std::string& kept,
                     const std::string& trashed)>
      check;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileListing : public ::testing::TestWithParam<HostileCase> {};

// Far above what a run needs, even under the sanitizers, yet below what a
// reader that gathered the whole file again and again would take. The
// Windows runs do not measure it.
constexpr long kMemoryBoundKb = 1024 * 1024;

TEST_P(HostileListing, EndsWithTheSummaryInBoundedMemory) {
  Board board;
  Prepare(board, GetParam().listing());
  const FileState before = StateOf(board.Path(board.listingFile));
  RunOptions options;
  options.directory = board.Path();
  options.hangGuard = std::chrono::minutes(2);

  ProcessResult outcome = RunLstchk(options);

  EXPECT_EQ(outcome.exitStatus, GetParam().status) << "signal " << outcome.signal << "\n"
                                                   << outcome.out.substr(0, 2000);
  EXPECT_NE(outcome.out.find("Done!"), std::string::npos);
  EXPECT_GT(outcome.maxRssKb, 0);  // measured at all
  EXPECT_LT(outcome.maxRssKb, kMemoryBoundKb);
  if (GetParam().check) {
    GetParam().check(before.bytes, board.Read("NEW.FMS"), board.Read("NOTFOUND.TXT"));
  }
  EXPECT_TRUE(board.ListingKept(before));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostileListing,
    ::testing::Values(
        // Cut at 16 MiB, which the summary tells.
        HostileCase{"TwentyMegabyteLine", 1,
                    [] { return CrLf({ListedEntry("BIG.ZIP", std::string(20 << 20, 'x'))}); },
                    [](const std::string& listing, const std::string& kept,
                       const std::string& trashed) {
                      EXPECT_EQ(kept, "");
                      EXPECT_EQ(trashed, listing.substr(0, size_t{16} << 20) + "\r\n");
                    }},
        // A lone LF ends no line, so this is one unfinished line: it is
        // not handled and nothing is written.
        HostileCase{"MillionLinesWithoutLineEnd", 1,
                    [] {
                      std::string line = ListedEntry("LF.ZIP") + "\n";
                      std::string bytes;
                      bytes.reserve(line.size() * 1000000);
                      for (int i = 0; i < 1000000; ++i) bytes += line;
                      return bytes;
                    },
                    [](const std::string&, const std::string& kept, const std::string& trashed) {
                      EXPECT_EQ(kept, "");
                      EXPECT_EQ(trashed, "");
                    }},
        HostileCase{"BinaryGarbage", 1, [] { return Garbage(4 << 20); }, {}},
        // Lines of 32 to 4,000 random bytes (no CR, no Ctrl-Z), so that
        // the scan goes through all of them.
        HostileCase{"GarbageLinesOfEveryLength", 0,
                    [] {
                      std::string random = Garbage(1 << 20), bytes;
                      for (size_t i = 0, length = 32; i + length < random.size();
                           i += length, ++length) {
                        std::string line = random.substr(i, length);
                        for (char& c : line)
                          if (c == '\r' || c == 26) c = '.';
                        bytes += line + "\r\n";
                        if (length > 4000) length = 32;
                      }
                      return bytes;
                    },
                    [](const std::string& listing, const std::string& kept,
                       const std::string& trashed) {
                      EXPECT_LE(kept.size() + trashed.size(), listing.size())
                          << "no line is written twice";
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// NUL bytes in every field. A NUL never matches a host name, so a name
// with one inside is missing even though its part before the NUL exists;
// trailing NULs are filled out like blanks.
TEST(Faults, NulBytesEverywhere) {
  const std::string nul(1, '\0');
  const std::string trailingNuls =
      "FOUND.ZIP" + std::string(3, '\0') + "      123" + kRest + nul + nul;
  const std::string description =
      " " + std::string(5, '\0') + " a description full of NULs " + nul + nul;
  const std::string nulInside = ListedEntry("FOUND" + nul + ".ZIP");
  const std::string allNuls = std::string(12, '\0') + std::string(9, '\0') + std::string(20, '\0');
  Board board;
  Prepare(board, CrLf({trailingNuls, description, nulInside, allNuls}));
  board.AddFile("dl1/FOUND", 7);

  board.Run();

  EXPECT_EQ(board.Read("NEW.FMS"), CrLf({FoundEntry(kRest + nul + nul)}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({description, nulInside, allNuls}));
}

// --- The end of the standard input at each setup prompt -------------------

struct SetupInputCase {
  const char* name;
  std::string input;
  bool kept;  // only a confirmed dialog keeps LSTCHK.CNF
};
void PrintTo(const SetupInputCase& c, std::ostream* os) { *os << c.name; }

class SetupInputEnds : public ::testing::TestWithParam<SetupInputCase> {};

TEST_P(SetupInputEnds, LeavesNoPartialSettingsFile) {
  TempDir dir;
  ProcessResult result = RunLstchk(dir.root, {}, GetParam().input);
  EXPECT_EQ(result.exitStatus, GetParam().kept ? 0 : 2) << "signal " << result.signal;
  EXPECT_EQ(PathExists(dir.Path("LSTCHK.CNF")), GetParam().kept) << result.out;
}

const std::string kAnswers = "2\nfiles1\nfiles2\nlisting.lst\nnew.lst\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, SetupInputEnds,
    ::testing::Values(SetupInputCase{"AtCount", "", false}, SetupInputCase{"InCount", "2", false},
                      SetupInputCase{"AtFirstDirectory", "2\n", false},
                      SetupInputCase{"InFirstDirectory", "2\nfil", false},
                      SetupInputCase{"AtSecondDirectory", "2\nfiles1\n", false},
                      SetupInputCase{"AtListing", "2\nfiles1\nfiles2\n", false},
                      SetupInputCase{"AtNewListing", "2\nfiles1\nfiles2\nlisting.lst\n", false},
                      SetupInputCase{"AtConfirmation", kAnswers, false},
                      SetupInputCase{"AfterUnclearAnswers", kAnswers + "maybe\n\n", false},
                      SetupInputCase{"ConfirmedWithoutLineEnd", kAnswers + "y", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lstchk::testing
