// Helpers shared by the listing tests: download directories on real files
// and a look at the screen's cells (support/cells.h).
#ifndef LSTCHK_TESTS_LISTING_LISTING_SUPPORT_H
#define LSTCHK_TESTS_LISTING_LISTING_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "listing/line_context.h"
#include "listing/line_kind.h"
#include "support/cells.h"
#include "support/temp_dir.h"

namespace lstchk::testing {

// The parts the per-line functions work with, the download directories d1
// to d5 among them real, empty directories.
struct DownloadDirs {
  explicit DownloadDirs(int count = 5) {
    settings.directoryCount = static_cast<int16_t>(count);
    for (int slot = 1; slot <= kMaxDirectories; ++slot) {
      const std::string dir = temp.Path("d" + std::to_string(slot));
      if (slot <= 6) std::filesystem::create_directory(dir);
      settings.downloadDirs[slot] = dir + "/";
    }
  }
  const Text& Prefix(int slot) const { return settings.downloadDirs[slot]; }
  // A file of the given length in a directory, sparse when it is large.
  void MakeFile(int slot, const std::string& name, int64_t length) const {
    const std::string path = Prefix(slot) + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).close();
    std::error_code failed;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(length), failed);
    if (failed) throw std::runtime_error("cannot make " + path);
  }
  void MakeDir(int slot, const std::string& name) const {
    std::filesystem::create_directory(Prefix(slot) + name);
  }
  TempDir temp;
  Files files;
  Screen screen;
  Settings settings;
  ProgressGeometry geometry;
  RunState state;
  LineScratch scratch;
  LineContext context{files, screen, settings, geometry, state, scratch};
};

// The fields of a line that the test means as a file entry.
inline EntryFields Classified(const Text& line) {
  EntryFields fields;
  EXPECT_EQ(ClassifyLine(line, fields), LineKind::FileEntry);
  return fields;
}

}  // namespace lstchk::testing

#endif
