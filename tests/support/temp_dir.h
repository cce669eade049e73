// Scratch directories and whole-file helpers for tests on real files, and
// changes to them as another program on the board makes them.
#ifndef LSTCHK_TESTS_SUPPORT_TEMP_DIR_H
#define LSTCHK_TESTS_SUPPORT_TEMP_DIR_H

#include <functional>
#include <string>

namespace lstchk::testing {

// A fresh directory under $TMPDIR (or /tmp), removed with all it holds when
// the value goes away.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The absolute path of a name inside the directory.
  std::string Path(const std::string& name = "") const;
  std::string root;
};

// Writes the bytes exactly, creating parent directories as needed.
void WriteFile(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);

// Sets the modification and access times of a file or directory an hour
// back, so that a directory cache checks it by its times alone.
void MakeOld(const std::string& path);
// Sets them the given number of seconds from now (ahead when positive).
void DateFromNow(const std::string& path, long long seconds);
// Runs a change as another program would: in a process of its own where
// the host forks one, else in this process, through calls the program
// under test never sees.
void InAnotherProcess(const std::function<void()>& change);

}  // namespace lstchk::testing

#endif
