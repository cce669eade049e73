/*
 * Makes the scratch directory, shifts file times and runs changes in a forked process, through
 * POSIX calls.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace lstchk::testing {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/lstchk-test-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root = pattern;
}

void MakeOld(const std::string& path) { DateFromNow(path, -3600); }

void DateFromNow(const std::string& path, long long seconds) {
  timespec at[2];
  clock_gettime(CLOCK_REALTIME, &at[0]);
  at[0].tv_sec += static_cast<time_t>(seconds);
  // utimensat takes the access time first and the modification time second; both get the same
  // value.
  at[1] = at[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), at, 0), 0) << path;
}

void InAnotherProcess(const std::function<void()>& change) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    change();
    _exit(0);
  }
  int status = 0;
  // Waiting here means the change is complete when the caller goes on.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
}

}  // namespace lstchk::testing
