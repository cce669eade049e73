// What the tests of host names and the directory cache share: names as the
// settings file writes them, changes made by another program, the cache's clock moved by the test,
// and the directory times that decide how far the cache trusts itself.
#ifndef LSTCHK_TESTS_TEXTIO_TEXTIO_SUPPORT_H
#define LSTCHK_TESTS_TEXTIO_TEXTIO_SUPPORT_H

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include "textio/dir_cache.h"
#include "textio/files.h"
#include "textio/text.h"

namespace lstchk::testing {

// A host path as the settings file stores it: upper case, backslashes.
inline Text Dos(const std::string& path) {
  Text name = UpperCase(path);
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// The first line of the file a name opens for reading (as file 4, closed
// again), or "error N" when it cannot be opened.
inline Text FirstLine(Files& files, const Text& name) {
  OpenForReading(files, name, 4);
  if (LastError(files) != 0) return "error " + IntToText(LastError(files));
  Text line = NextLine(files, 4);
  CloseFile(files, 4);
  return line;
}

// Runs a change in another process, as another program on the board would.
inline void InAnotherProcess(const std::function<void()>& change) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    change();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
}

// From now on the directory cache's clock moves only by AdvanceClock.
inline void StopClock(Files& files) { files.fs.cache->clock = CacheClock{true, int64_t{1} << 40}; }
inline void AdvanceClock(Files& files, int64_t nanos) { files.fs.cache->clock.at += nanos; }
// Longer than the 50 ms the cache goes without looking at a directory.
constexpr int64_t k100ms = 100'000'000;

// A directory whose times are an hour old is checked by its times alone; a
// fresh one (changed in the same second as it is read) is read again.
inline void MakeOld(const std::string& path) {
  timespec hourAgo[2];
  clock_gettime(CLOCK_REALTIME, &hourAgo[0]);
  hourAgo[0].tv_sec -= 3600;
  hourAgo[1] = hourAgo[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), hourAgo, 0), 0);
}

}  // namespace lstchk::testing

#endif
