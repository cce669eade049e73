// lstchk-replace.cmd under the system's own cmd on a copy of the demo
// board: the listing is replaced, with its generation kept, only after
// lstchk's status 0 and within --max-drop; any other end leaves it as it
// is and says why.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run/e2e_win_support.h"
#include "support/wine_paths.h"

namespace lstchk::testing {
namespace {

namespace fs = std::filesystem;

struct CmdResult {
  DWORD status = 0xFFFFFFFF;
  std::string out;
  std::string err;
};

// A path of the build (the host's under wine) as the system names it.
std::string SystemPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  const std::wstring wide = WindowsPathOf(path);
  return std::string(wide.begin(), wide.end());
}

// Runs the script of the zip with the words, in the directory,
// under cmd with an empty input; the program it runs is the built one.
CmdResult RunReplace(const std::string& directory, const std::string& words) {
  TempDir streams;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::string outPath = streams.Path("out"), errPath = streams.Path("err");
  HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           0, nullptr);
  HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           0, nullptr);
  SetEnvironmentVariableA("LSTCHK", SystemPath(LSTCHK_BINARY).c_str());
  const std::string script = SystemPath(LSTCHK_REPLACE_SCRIPT);
  std::string line = "cmd.exe /d /s /c \"\"" + script + "\" " + words + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  CmdResult result;
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                     directory.c_str(), &startup, &process)) {
    WaitForSingleObject(process.hProcess, 120000);
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (HANDLE h : {in, out, err}) CloseHandle(h);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

// A copy of the demo board, whose check drops 4 of its 14 entries.
struct DemoBoard : Board {
  DemoBoard() : Board(false) {
    const fs::path demo = fs::path(LSTCHK_SOURCE_DIR) / "demo";
    for (const auto& e : fs::recursive_directory_iterator(demo)) {
      const fs::path relative = fs::relative(e.path(), demo);
      if (e.is_directory()) fs::create_directories(Path(relative.string()));
      else fs::copy_file(e.path(), Path(relative.string()));
    }
  }
  // The names of the board's folder that begin with the text.
  std::vector<std::string> NamesFrom(const std::string& start) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Path()))
      if (e.path().filename().string().rfind(start, 0) == 0)
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(ReplaceScript, ReplacesAfterStatusZeroAndKeepsTheGenerations) {
  DemoBoard board;
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const CmdResult result =
        RunReplace(board.Path(), "--max-drop=4 --keep=2 master.fms NEWFILES.LST");
    EXPECT_EQ(result.status, 0u) << result.out << result.err;
    const char* counts = run == 1 ? "Entries checked: 14; found: 10 (updated: 10); not found: 4."
                                  : "Entries checked: 10; found: 10 (updated: 0); not found: 0.";
    EXPECT_NE(result.out.find(counts), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
  }
  // The first run put the new listing in place; the later ones found
  // nothing more to drop.
  EXPECT_EQ(board.Read("master.fms"),
            ReadFile(std::string(LSTCHK_SOURCE_DIR) + "/tests/run/demo_expected/NEWFILES.LST"));
  const std::vector<std::string> generations = board.NamesFrom("master.fms.");
  ASSERT_EQ(generations.size(), 3u) << ::testing::PrintToString(generations);
  EXPECT_EQ(generations[2], "master.fms.old");
  EXPECT_EQ(generations[0].size(), std::string("master.fms.YYYY-MM-DD-2").size());
  EXPECT_EQ(board.Read(generations[0]), board.Read("master.fms.old"));  // the newest
  EXPECT_EQ(board.NamesFrom("NOTFOUND.TXT.").size(), 2u);
  EXPECT_FALSE(board.Exists("lstchk-replace.lock"));
}

TEST(ReplaceScript, RefusesAfterAnyOtherEnd) {
  const struct {
    const char* what;
    const char* words;
    bool typo;  // a download directory of LSTCHK.CNF that does not exist
    DWORD status;
    const char* why;
  } cases[] = {
      {"lstchk's status 1", "--max-drop=all master.fms NEWFILES.LST", true, 1,
       "lstchk ended with status 1; master.fms was left as it is."},
      {"the default limit", "master.fms NEWFILES.LST", false, 3,
       "4 of 14 entries (28 %) are not found, more than --max-drop=5%; master.fms was left as it "
       "is."},
      {"a count", "--max-drop=3 master.fms NEWFILES.LST", false, 3,
       "4 of 14 entries (28 %) are not found, more than --max-drop=3; master.fms was left as it "
       "is."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DemoBoard board;
    if (c.typo) {
      const std::string settings = board.Read("LSTCHK.CNF");
      board.WriteSettings("3\r\nFILES\\UTISL\\" +
                          settings.substr(settings.find("\r\nFILES\\GAMES")));
    }
    const std::string listing = board.Read("master.fms");
    const CmdResult result = RunReplace(board.Path(), c.words);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    const size_t own = result.err.find("lstchk-replace: ");
    ASSERT_NE(own, std::string::npos) << result.err;
    EXPECT_EQ(result.err.substr(own), std::string("lstchk-replace: ") + c.why + "\r\n");
    EXPECT_EQ(board.Read("master.fms"), listing);
    EXPECT_EQ(board.NamesFrom("master.fms."), std::vector<std::string>{});
    EXPECT_FALSE(board.Exists("lstchk-replace.lock"));
  }
}

// A second run while one holds the board's lock refuses at once.
TEST(ReplaceScript, RefusesWhileAnotherRunHoldsTheLock) {
  DemoBoard board;
  fs::create_directory(board.Path("lstchk-replace.lock"));
  const std::string listing = board.Read("master.fms");
  const CmdResult result = RunReplace(board.Path(), "--max-drop=all master.fms NEWFILES.LST");
  EXPECT_EQ(result.status, 5u);
  EXPECT_NE(result.err.find("another run holds the board's lock"), std::string::npos) << result.err;
  EXPECT_EQ(board.Read("master.fms"), listing);
  EXPECT_FALSE(board.Exists("NEWFILES.LST"));
}

}  // namespace
}  // namespace lstchk::testing
