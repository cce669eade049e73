// What the per-line functions work with, each part owned by the caller (a
// run holds them all): the files, the screen, the download directories,
// the progress geometry and the state carried from line to line.
#ifndef LSTCHK_LISTING_LINE_CONTEXT_H
#define LSTCHK_LISTING_LINE_CONTEXT_H

#include <array>
#include <cstdint>

#include "listing/run_state.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "textio/files.h"
#include "textio/text.h"

namespace lstchk {

constexpr int kMaxDirectories = 50;

struct Settings {
  int16_t directoryCount = 0;
  std::array<Text, kMaxDirectories + 1> downloadDirs;  // slots 1 to 50
  int widestDir = 14;
};

struct LineContext {
  Files& files;
  Screen& screen;
  const Settings& settings;
  const ProgressGeometry& geometry;
  RunState& state;
};

}  // namespace lstchk

#endif
