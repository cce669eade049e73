// Scratch directories and whole-file helpers for tests on real files.
#ifndef LSTCHK_TESTS_SUPPORT_TEMP_DIR_H
#define LSTCHK_TESTS_SUPPORT_TEMP_DIR_H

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

}  // namespace lstchk::testing

#endif
