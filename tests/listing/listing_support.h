// Helpers shared by the listing tests: download directories on real files
// and a look at the screen's cells (support/cells.h).
#ifndef LSTCHK_TESTS_LISTING_LISTING_SUPPORT_H
#define LSTCHK_TESTS_LISTING_LISTING_SUPPORT_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "listing/line_context.h"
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
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, length) != 0) throw std::runtime_error("cannot make " + path);
    close(fd);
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
  LineContext context{files, screen, settings, geometry, state};
};

}  // namespace lstchk::testing

#endif
