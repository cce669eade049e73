// The promise every run keeps: the listing's bytes and modification time
// are the same after the run as before it.
#ifndef LSTCHK_TESTS_SUPPORT_LISTING_GUARD_H
#define LSTCHK_TESTS_SUPPORT_LISTING_GUARD_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "support/temp_dir.h"

namespace lstchk::testing {

// Takes the listing's bytes and times when made; Unchanged() compares them
// with the file as it is now.
struct ListingGuard {
  explicit ListingGuard(std::string listingPath) : path(std::move(listingPath)) {
    bytes = ReadFile(path);
    struct stat st {};
    existed = stat(path.c_str(), &st) == 0;
    mtime = st.st_mtim;
  }

  ::testing::AssertionResult Unchanged() const {
    struct stat st {};
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists != existed) return ::testing::AssertionFailure() << path << (exists ? " appeared" : " disappeared");
    if (!exists) return ::testing::AssertionSuccess();
    if (st.st_mtim.tv_sec != mtime.tv_sec || st.st_mtim.tv_nsec != mtime.tv_nsec)
      return ::testing::AssertionFailure() << path << ": modification time changed";
    std::string now = ReadFile(path);
    if (now != bytes)
      return ::testing::AssertionFailure() << path << ": " << bytes.size() << " bytes became " << now.size()
                                           << " different bytes";
    return ::testing::AssertionSuccess();
  }

  std::string path;
  std::string bytes;
  bool existed = false;
  struct timespec mtime {};
};

}  // namespace lstchk::testing

#endif
