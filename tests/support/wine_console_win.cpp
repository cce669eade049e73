#include "support/wine_console.h"
#include "support/wine_paths.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace lstchk::testing {
namespace {

std::wstring Widened(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    wide.data(), static_cast<int>(wide.size()));
  wide.resize(n > 0 ? n : 0);
  return wide;
}

std::wstring TempFile(const wchar_t* prefix) {
  wchar_t dir[MAX_PATH];
  wchar_t file[MAX_PATH];
  if (GetTempPathW(MAX_PATH, dir) == 0 || GetTempFileNameW(dir, prefix, 0, file) == 0) return L"";
  return file;
}

// A word for the host's shell, whatever it holds.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Tmux(const WinePane& pane) { return "tmux -f /dev/null -S " + pane.socket + " "; }

std::wstring SelfPath() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  return n == 0 || n == MAX_PATH ? L"" : std::wstring(self, n);
}

// The exit status the script left in the file, once it is there (within a
// minute), else -1. Wine gives no handle of a host program it starts, so
// the script says itself when it is done.
int StatusWhenDone(const std::wstring& statusFile) {
  for (int i = 0; i < 6000; ++i) {
    std::ifstream in{std::filesystem::path(statusFile)};
    int status = -1;
    if (in >> status) return status;
    Sleep(10);
  }
  return -1;
}

// The host's shell command that writes the last command's exit status to
// the file, whole or not at all: the reader takes the file's coming for the
// end.
std::string StatusInto(const std::string& hostFile) {
  return "echo $? >" + Quoted(hostFile + ".part") + " && mv " + Quoted(hostFile + ".part") + " " +
         Quoted(hostFile);
}

// Starts the host's /bin/sh on the script file; it runs on by itself.
bool StartHostShell(const std::string& hostScript) {
  const std::wstring shell = WindowsPathOf("/bin/sh");
  if (shell.empty() || hostScript.empty()) return false;
  std::wstring command = L"\"" + shell + L"\" \"" + Widened(hostScript) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  return true;
}

// The words of a host command that runs the Windows program (a host path)
// under wine, with the environment's words (each a word of the shell) set.
std::string WineCommand(const std::string& environment, const std::string& program) {
  const char* wine = std::getenv("LSTCHK_WINE");
  const char* prefix = std::getenv("WINEPREFIX");
  if (wine == nullptr || prefix == nullptr) return "";
  return "env LC_ALL=C.UTF-8 WINEDEBUG=-all " + environment + " " +
         Quoted(std::string("WINEPREFIX=") + prefix) + " " + Quoted(wine) + " " + Quoted(program);
}

// The built program, as the host names it: the build's path already is
// one, unless the tests were built where the program runs.
std::string ProgramHostPath() {
  const std::string binary = LSTCHK_BINARY;
  return !binary.empty() && binary[0] == '/' ? binary : HostPathOf(Widened(binary));
}

// The tmux server's socket of this test program's panes.
std::string PaneSocket() {
  // Each wine prefix has its own server and numbers its processes anew:
  // the prefix keeps apart the tests of two build trees run at once.
  const char* prefix = std::getenv("WINEPREFIX");
  char tag[32];
  std::snprintf(tag, sizeof tag, "%zx-%lu", std::hash<std::string>{}(prefix ? prefix : ""),
                GetCurrentProcessId());
  return "\"${TMPDIR:-/tmp}\"/lstchk-wine-" + std::string(tag) + ".tmux";
}

// A tmux session running the host command, on rows x 80.
bool StartPane(WinePane& pane, int rows, const std::string& command) {
  if (command.empty()) return false;
  pane.socket = PaneSocket();
  pane.rows = rows;
  return HostShell(Tmux(pane) + "new-session -d -x 80 -y " + std::to_string(rows) + " " +
                   command) == 0;
}

}  // namespace

int HostShell(const std::string& script, std::string* output) {
  const std::wstring scriptFile = TempFile(L"sh");
  const std::wstring outputFile = TempFile(L"out");
  const std::wstring statusFile = TempFile(L"st");
  DeleteFileW(statusFile.c_str());  // it comes when the script is done
  const std::string hostStatus = HostPathOf(statusFile);
  std::ofstream(std::filesystem::path(scriptFile), std::ios::binary)
      << "(\n"
      << script << "\n) >" << Quoted(HostPathOf(outputFile)) << "\n"
      << StatusInto(hostStatus) << "\n";
  int status = -1;
  if (!hostStatus.empty() && StartHostShell(HostPathOf(scriptFile))) {
    status = StatusWhenDone(statusFile);
  }
  if (output != nullptr) {
    std::ifstream in{std::filesystem::path(outputFile), std::ios::binary};
    output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  DeleteFileW(scriptFile.c_str());
  DeleteFileW(outputFile.c_str());
  DeleteFileW(statusFile.c_str());
  return status;
}

bool WinePaneAvailable() {
  return std::getenv("LSTCHK_WINE") != nullptr && std::getenv("WINEPREFIX") != nullptr &&
         HostShell("command -v tmux >/dev/null 2>&1") == 0;
}

bool StartWinePane(WinePane& pane, const std::string& variable, int rows) {
  const std::string self = HostPathOf(SelfPath());
  return !self.empty() && StartPane(pane, rows, WineCommand(Quoted(variable + "=1"), self));
}

bool StartProgramPane(WinePane& pane, const std::string& directory, int rows,
                      const std::vector<std::string>& arguments) {
  const std::string program = ProgramHostPath();
  const std::string hostDirectory = HostPathOf(Widened(directory));
  pane.statusFile = TempFile(L"st");
  DeleteFileW(pane.statusFile.c_str());  // it comes when the program has ended
  pane.outputFile = TempFile(L"out");
  const std::string status = HostPathOf(pane.statusFile);
  const std::string output = HostPathOf(pane.outputFile);
  if (program.empty() || hostDirectory.empty() || status.empty() || output.empty()) return false;
  std::string words;
  for (const std::string& argument : arguments) words += " " + Quoted(argument);
  // The pane's bytes are copied from inside it, before the program starts.
  // Wine takes the host's current directory for the program's. While the
  // program reads a line, Ctrl-C reaches the whole pane as SIGINT: the
  // shell outlives it (a handler, which the program does not inherit) to
  // tell the program's status.
  pane.socket = PaneSocket();
  const std::string script = "trap : INT; " + Tmux(pane) + "pipe-pane " +
                             Quoted("cat >>" + Quoted(output)) + " && cd " + Quoted(hostDirectory) +
                             " && " + WineCommand("", program) + words + "; " + StatusInto(status) +
                             "; exec sleep 600";
  return StartPane(pane, rows, "/bin/sh -c " + Quoted(script));
}

int ProgramStatus(const WinePane& pane) {
  return pane.statusFile.empty() ? -1 : StatusWhenDone(pane.statusFile);
}

bool WaitForPaneText(const WinePane& pane, const std::string& text) {
  // By the clock: each look starts a host shell, which a loaded machine
  // makes slow, and wine may take many seconds there to bring up a console
  // (seen past 20 s while the sanitizer build and the fuzzers ran beside).
  const ULONGLONG deadline = GetTickCount64() + 60000;
  do {
    if (PaneText(pane).find(text) != std::string::npos) return true;
    Sleep(20);
  } while (GetTickCount64() < deadline);
  return false;
}

std::string PaneOutput(const WinePane& pane) {
  std::ifstream in{std::filesystem::path(pane.outputFile), std::ios::binary};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PaneText(const WinePane& pane) {
  std::string text;
  HostShell(Tmux(pane) + "capture-pane -p 2>/dev/null", &text);
  return text;
}

VtScreen PaneCells(const WinePane& pane) {
  std::string shown;
  HostShell(Tmux(pane) + "capture-pane -e -p -N 2>/dev/null", &shown);
  return PaneRows(shown, pane.rows, 80);
}

void SendKeys(const WinePane& pane, const std::string& keys) {
  HostShell(Tmux(pane) + "send-keys " + keys);
}

void EndWinePane(WinePane& pane) {
  // tmux leaves its socket behind.
  if (!pane.socket.empty()) {
    HostShell(Tmux(pane) + "kill-server >/dev/null 2>&1; rm -f " + pane.socket);
  }
  pane.socket.clear();
  for (std::wstring* file : {&pane.statusFile, &pane.outputFile}) {
    if (!file->empty()) DeleteFileW(file->c_str());
    file->clear();
  }
}

int ShownConsoleAttribute(VtCell cell) {
  if (cell.foreground < 0) cell.foreground = 37;
  if (cell.background < 0) cell.background = 40;
  cell.blink = cell.background >= 100;
  return CgaAttribute(cell);
}

void WinePaneTest::SetUp() {
  if (!WinePaneAvailable()) GTEST_SKIP() << "not under tools/wine-run, or no tmux";
}

void WinePaneTest::TearDown() { EndWinePane(pane); }

::testing::AssertionResult WinePaneTest::Start(const char* child, int rows,
                                               const std::string& marker) {
  if (!StartWinePane(pane, child, rows)) return ::testing::AssertionFailure() << "no tmux session";
  if (!WaitForPaneText(pane, marker))
    return ::testing::AssertionFailure() << "never shown: " << marker << "\n" << PaneText(pane);
  return ::testing::AssertionSuccess();
}

}  // namespace lstchk::testing
