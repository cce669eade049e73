// The settings a run reads from LSTCHK.CNF that the per-line work needs:
// the download directories and the width of the widest of them.
#ifndef LSTCHK_LISTING_SETTINGS_H
#define LSTCHK_LISTING_SETTINGS_H

#include <array>
#include <cstdint>

#include "textio/text.h"

namespace lstchk {

constexpr int kMaxDirectories = 50;

struct Settings {
  int16_t directoryCount = 0;
  std::array<Text, kMaxDirectories + 1> downloadDirs;  // slots 1 to 50
  int widestDir = 14;
};

}  // namespace lstchk

#endif
