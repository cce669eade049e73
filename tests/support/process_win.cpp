#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/wine_paths.h"

namespace lstchk::testing {
namespace {

// Under wine, the build's paths are the host's; on Windows itself the
// path is already one.
std::wstring ProgramPathOf(const std::string& path) {
  if (!path.empty() && path[0] == '/') {
    std::wstring windows = WindowsPathOf(path);
    if (!windows.empty()) return windows;
  }
  return std::wstring(path.begin(), path.end());
}

// One word of a command line as the C runtime splits it again.
std::wstring Quoted(const std::wstring& word) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// A word's code page 437 bytes as the characters the program takes back
// from its wide command line as those bytes.
std::wstring WideWord(const std::string& word) {
  if (word.empty()) return L"";
  const int size = static_cast<int>(word.size());
  const int n = MultiByteToWideChar(437, 0, word.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(437, 0, word.data(), size, wide.data(), n);
  return wide;
}

// A pipe whose child end (read or write as given) is inherited and whose
// test end is not; it holds at least the given number of bytes.
void MakePipe(HANDLE& testEnd, HANDLE& childEnd, bool childReads, DWORD holds = 0) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, holds)) throw std::runtime_error("CreatePipe failed");
  testEnd = childReads ? write : read;
  childEnd = childReads ? read : write;
  SetHandleInformation(testEnd, HANDLE_FLAG_INHERIT, 0);
}

std::string ReadAll(HANDLE from) {
  std::string all;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) all.append(buffer, n);
  return all;
}

}  // namespace

ProcessResult RunLstchk(const RunOptions& options) {
  if (options.stdinFd != -1 || options.stdoutFd != -1 || options.stderrFd != -1)
    throw std::runtime_error("the standard streams are always pipes here");
  HANDLE test[3];
  HANDLE child[3];
  const DWORD inputSize = static_cast<DWORD>(options.input.size());
  MakePipe(test[0], child[0], true, options.inputWaiting ? inputSize + 4096 : 0);
  for (int i = 1; i < 3; ++i) MakePipe(test[i], child[i], false);
  if (options.inputWaiting) {
    DWORD n = 0;
    if (inputSize > 0 &&
        (!WriteFile(test[0], options.input.data(), inputSize, &n, nullptr) || n != inputSize)) {
      for (int i = 0; i < 3; ++i) {
        CloseHandle(test[i]);
        CloseHandle(child[i]);
      }
      throw std::runtime_error("the input does not fit into the pipe");
    }
    CloseHandle(test[0]);
    test[0] = nullptr;
  }

  std::wstring command = Quoted(ProgramPathOf(LSTCHK_BINARY));
  for (const std::string& word : options.arguments) command += L" " + Quoted(WideWord(word));
  for (const std::wstring& word : options.wideArguments) command += L" " + Quoted(word);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child[0];
  startup.hStdOutput = child[1];
  startup.hStdError = child[2];
  PROCESS_INFORMATION process{};
  // Detached: no console, as a scheduled task runs it.
  const std::wstring directory = ProgramPathOf(options.directory);
  // Under wine a start is a fork and an exec of the host's, which a loaded
  // host may refuse for a moment (no process slot, no memory to map): such
  // a start is tried again; a program that started is never run twice.
  BOOL started = FALSE;
  DWORD failure = 0;
  for (int attempt = 0; attempt < 20 && !started; ++attempt) {
    if (attempt > 0) Sleep(50 * attempt);
    started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                             DETACHED_PROCESS | CREATE_SUSPENDED, nullptr, directory.c_str(),
                             &startup, &process);
    if (!started) failure = GetLastError();
  }
  for (HANDLE h : child) CloseHandle(h);
  if (!started) {
    for (HANDLE h : test)
      if (h != nullptr) CloseHandle(h);
    throw std::runtime_error("CreateProcessW failed: error " + std::to_string(failure));
  }
  // The peak size is asked for while the program runs: once it has ended,
  // wine no longer gives it. The first time is before it runs at all, so
  // that a program that ends at once is measured too.
  SIZE_T peak = 0;
  const auto measure = [&] {
    PROCESS_MEMORY_COUNTERS memory{};
    if (K32GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
      peak = std::max(peak, memory.PeakWorkingSetSize);
  };
  measure();
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  ProcessResult result;
  std::thread feeder([&] {
    if (test[0] == nullptr) return;
    DWORD n = 0;
    if (!options.input.empty())
      WriteFile(test[0], options.input.data(), static_cast<DWORD>(options.input.size()), &n,
                nullptr);
    CloseHandle(test[0]);
  });
  std::thread output([&] { result.out = ReadAll(test[1]); });
  std::thread errors([&] { result.err = ReadAll(test[2]); });
  const ULONGLONG guard = options.hangGuard.count() > 0
                              ? static_cast<ULONGLONG>(options.hangGuard.count())
                              : ~ULONGLONG{0};
  const ULONGLONG since = GetTickCount64();
  for (;;) {
    measure();
    if (WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0) break;
    if (GetTickCount64() - since >= guard) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
      break;
    }
  }
  result.maxRssKb = static_cast<long>(peak / 1024);
  // The pipes close with the program (or its end by the guard).
  feeder.join();
  output.join();
  errors.join();
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  result.exitStatus = static_cast<int>(code);
  CloseHandle(process.hProcess);
  CloseHandle(test[1]);
  CloseHandle(test[2]);
  return result;
}

}  // namespace lstchk::testing
