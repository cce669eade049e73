// Faults in their Windows forms, end to end with lstchk.exe: files held
// open by another program that shares nothing, an answer that never ends
// from a pipe, the read-only, hidden and system attributes, devices where
// files are named, and other spellings (case, separators, drive letters)
// of the files a run must never write.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/e2e_win_support.h"
#include "run/faults_support.h"
#include "support/wine_console.h"
#include "support/wine_paths.h"

namespace lstchk::testing {

std::string AccessDeniedWords() { return SystemWords(ERROR_ACCESS_DENIED); }
std::string NoSuchDirectoryWords() { return SystemWords(ERROR_PATH_NOT_FOUND); }

namespace {

namespace fs = std::filesystem;

const std::string kIdentical = "Input and Output filenames cannot \r\nbe identical!\r\n";
const std::string kTrashClash = "Trashcan file cannot be the Input or Output file!\r\n";
const std::string kNewIsSettings = "Output file cannot be LSTCHK.CNF!\r\n";
const std::string kTrashIsSettings = "Trashcan file cannot be LSTCHK.CNF!\r\n";

// Every other letter in the other case.
std::string Mixed(std::string text) {
  bool flip = false;
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!std::isalpha(byte)) continue;
    if (flip) c = static_cast<char>(std::islower(byte) ? std::toupper(byte) : std::tolower(byte));
    flip = !flip;
  }
  return text;
}

// --- Outputs held open by another program ----------------------------------

// The file open for reading and writing, shared with nobody, while it
// lives.
struct Held {
  explicit Held(const std::string& path)
      : handle(CreateFileW(fs::path(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { Release(); }
  void Release() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
  HANDLE handle;
};

struct HeldCase {
  const char* name;
  const char* held;  // the file of the board held open
  std::string out;   // the whole standard output
  std::string err;   // the standard error up to the system's words
};
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldFile : public ::testing::TestWithParam<HeldCase> {};

// The program says which file it could not open and why, and the files of
// an earlier run keep every byte: nothing is emptied before every file of
// the run is open.
TEST_P(HeldFile, IsNamedAndLosesNothing) {
  const HeldCase& c = GetParam();
  Board board;
  const std::string listing = CrLf({ListedEntry("FOUND.ZIP"), ListedEntry("MISSING.ZIP")});
  Prepare(board, listing);
  board.Write("NEW.FMS", "the last new listing\r\n");
  board.Write("NOTFOUND.TXT", "the last trash\r\n");
  Held held(board.Path(c.held));
  ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);

  ProcessResult result = board.RunEnding(2);
  held.Release();

  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err + SystemWords(ERROR_SHARING_VIOLATION) + "\r\n");
  EXPECT_EQ(board.Read("master.fms"), listing);
  EXPECT_EQ(board.Read("NEW.FMS"), "the last new listing\r\n");
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), "the last trash\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HeldFile,
    ::testing::Values(HeldCase{"NewListing", "NEW.FMS", "Unable to open output file NEW.FMS\r\n",
                               "lstchk: NEW.FMS: cannot create: "},
                      HeldCase{"Trash", "NOTFOUND.TXT",
                               "Unable to open trashcan file NOTFOUND.TXT\r\n",
                               "lstchk: NOTFOUND.TXT: cannot create: "},
                      HeldCase{"Listing", "master.fms", "Unable to open input file master.fms\r\n",
                               "lstchk: master.fms: cannot open: "}),
    [](const auto& info) { return std::string(info.param.name); });

// --- An answer that never ends -----------------------------------------------

// Windows has no endless device to read, so a pipe brings the NULs of one
// far longer than any line: after 64 KiB it is taken as the end of the
// input, the run ends, and nothing is made. The program reads its answers
// a byte at a time, which under wine is a call to its server each: the two
// cases take seconds, so they are tests of their own that run side by side.
class AnswerThatNeverEnds : public ::testing::TestWithParam<bool> {};

TEST_P(AnswerThatNeverEnds, EndsTheInput) {
  const bool withSettings = GetParam();
  Board board(withSettings);
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP")}));
  RunOptions options;
  options.directory = board.Path();
  options.arguments = {"MASTER.FMS"};
  options.input = std::string(1 << 20, '\0');
  options.hangGuard = std::chrono::minutes(2);
  ProcessResult outcome = RunLstchk(options);
  EXPECT_EQ(outcome.exitStatus, 2);
  EXPECT_EQ(board.Exists("LSTCHK.CNF"), withSettings);
  EXPECT_FALSE(board.Exists("NOTFOUND.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Faults, AnswerThatNeverEnds, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "AtTheNewListingPrompt" : "InTheSetupDialog");
});

// --- Attributes --------------------------------------------------------------

void AddAttributes(const std::string& path, DWORD attributes) {
  const std::wstring wide = fs::path(path).wstring();
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), GetFileAttributesW(wide.c_str()) | attributes));
}

// A read-only listing is only read; hidden and system files count as any
// other; outputs of an earlier run that were hidden since are written
// again in place (a new file made over a hidden one would be refused).
TEST(Faults, ReadOnlyAndHiddenFilesAreFilesLikeAnyOther) {
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP"), ListedEntry("MISSING.ZIP")}));
  board.Write("NEW.FMS", "the last new listing, which is longer than the new one\r\n");
  board.Write("NOTFOUND.TXT", "the last trash, which is longer than the new one\r\n");
  AddAttributes(board.Path("master.fms"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  AddAttributes(board.Path("dl1/FOUND.ZIP"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  AddAttributes(board.Path("NEW.FMS"), FILE_ATTRIBUTE_HIDDEN);
  AddAttributes(board.Path("NOTFOUND.TXT"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

  ProcessResult result = board.Run();

  EXPECT_EQ(result.out, SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1}));
  EXPECT_EQ(board.Read("NEW.FMS"), CrLf({FoundEntry()}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({ListedEntry("MISSING.ZIP")}));
  SetFileAttributesW(fs::path(board.Path("master.fms")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// --- Devices where files are named -----------------------------------------

struct DeviceCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string out;  // the whole standard output
  bool newListingWritten;
  bool trashWritten;
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class Device : public ::testing::TestWithParam<DeviceCase> {};

// NUL takes what a run writes and keeps nothing, in any case and with any
// extension, in any directory; as the listing it is no file.
TEST_P(Device, IsNoFileOfTheBoard) {
  const DeviceCase& c = GetParam();
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP"), ListedEntry("MISSING.ZIP")}));

  ProcessResult result = board.RunEnding(c.status, c.arguments);

  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(board.Read("NEW.FMS"), c.newListingWritten ? CrLf({FoundEntry()}) : "");
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), c.trashWritten ? CrLf({ListedEntry("MISSING.ZIP")}) : "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Device,
    ::testing::Values(DeviceCase{"AsTrash",
                                 {"MASTER.FMS", "NEW.FMS", "NUL"},
                                 0,
                                 SummaryText("master.fms", "NEW.FMS", "NUL", {2, 1, 1}),
                                 true,
                                 false},
                      DeviceCase{"AsNewListingInLowerCase",
                                 {"MASTER.FMS", "nul"},
                                 0,
                                 SummaryText("master.fms", "nul", "NOTFOUND.TXT", {2, 1, 1}),
                                 false,
                                 true},
                      DeviceCase{"WithAnExtensionInADirectory",
                                 {"MASTER.FMS", "NEW.FMS", "dl1\\nul.txt"},
                                 0,
                                 SummaryText("master.fms", "NEW.FMS", "dl1\\nul.txt", {2, 1, 1}),
                                 true,
                                 false},
                      // One device under two names is one file; NUL and CON are two
                      // (on the console, tests/windows).
                      DeviceCase{"TwiceAsOneFile",
                                 {"MASTER.FMS", "NUL", "dl1\\nul.txt"},
                                 2,
                                 kTrashClash,
                                 false,
                                 false},
                      DeviceCase{"AsListing",
                                 {"NUL", "NEW.FMS"},
                                 2,
                                 "FMS directory <NUL> not found.\r\n",
                                 false,
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Other spellings of the files a run must not write ----------------------

// Wine's host name of a file; empty on Windows itself.
std::string HostNameOf(const std::string& path) { return HostPathOf(fs::path(path).wstring()); }

// While it lives, a drive letter of its own for the directory, as subst
// makes one on Windows. Wine takes its drives from the links in its
// prefix's dosdevices at every lookup, so a link made there is a drive at
// once; the first free letter from Y: down is taken, since runs of the
// tests share the prefix. No letter on Windows itself.
struct ExtraDrive {
  explicit ExtraDrive(const std::string& directory) {
    const std::string host = HostNameOf(directory);
    const char* prefix = std::getenv("WINEPREFIX");
    if (host.empty() || prefix == nullptr) return;
    links = std::string(prefix) + "/dosdevices/";
    std::string chosen;
    const int status =
        HostShell("for l in y x w v u t s r q p; do ln -sT '" + host + "' '" + links +
                      "'$l: 2>/dev/null && { echo $l; exit 0; }; done; exit 1",
                  &chosen);
    if (status == 0 && !chosen.empty()) letter = static_cast<char>(std::toupper(chosen[0]));
  }
  ExtraDrive(const ExtraDrive&) = delete;
  ExtraDrive& operator=(const ExtraDrive&) = delete;
  ~ExtraDrive() {
    if (letter != 0) HostShell("rm -f '" + links + static_cast<char>(std::tolower(letter)) + ":'");
  }
  char letter = 0;
  std::string links;
};

// Spellings of the board's file `name` other than its own text: in other
// cases, with either separator, through another directory, from the root
// of its drive (whose letter in either case, or none: the working
// directory's drive), and from another drive that reaches the same
// directory.
std::vector<std::string> SpellingsOf(const Board& board, const std::string& name,
                                     const ExtraDrive& drive) {
  std::string absolute = fs::path(board.Path(name)).make_preferred().string();
  std::string lowerDrive = absolute;
  lowerDrive[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerDrive[0])));
  std::string forward = absolute;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  std::vector<std::string> spellings = {".\\" + Mixed(name), "dl1\\..\\" + name,
                                        "./" + name,         absolute,
                                        lowerDrive,          forward,
                                        absolute.substr(2),  forward.substr(2)};
  if (drive.letter != 0) spellings.push_back(std::string(1, drive.letter) + ":\\" + Mixed(name));
  return spellings;
}

struct SpellingCase {
  const char* name;
  const char* target;  // the board's file that the other spelling names
  int word;            // the command word that spells it: 2 new listing, 3 trash
  std::string out;
};
void PrintTo(const SpellingCase& c, std::ostream* os) { *os << c.name; }

class OtherSpelling : public ::testing::TestWithParam<SpellingCase> {};

// Every spelling is refused with the message of its clash, and nothing is
// created or changed: the listing and LSTCHK.CNF are kept by the run.
TEST_P(OtherSpelling, IsRefusedAsTheFileItself) {
  const SpellingCase& c = GetParam();
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP")}));
  const ExtraDrive drive(board.Path());
  if (!HostNameOf(board.Path()).empty()) {
    EXPECT_NE(drive.letter, 0) << "no drive of its own for the board under wine";
  }
  for (const std::string& spelling : SpellingsOf(board, c.target, drive)) {
    SCOPED_TRACE(spelling);
    std::vector<std::string> arguments = {"MASTER.FMS", "NEW.FMS", "NOTFOUND.TXT"};
    arguments[static_cast<size_t>(c.word - 1)] = spelling;

    ProcessResult result = board.RunEnding(2, arguments);

    EXPECT_EQ(result.out, c.out);
    EXPECT_FALSE(board.Exists("NEW.FMS"));
    EXPECT_FALSE(board.Exists("NOTFOUND.TXT"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OtherSpelling,
    ::testing::Values(SpellingCase{"ListingAsNewListing", "master.fms", 2, kIdentical},
                      SpellingCase{"ListingAsTrash", "master.fms", 3, kTrashClash},
                      SpellingCase{"SettingsAsNewListing", "LSTCHK.CNF", 2, kNewIsSettings},
                      SpellingCase{"SettingsAsTrash", "LSTCHK.CNF", 3, kTrashIsSettings}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lstchk::testing
