// What the per-line functions work with, each part owned by the caller (a
// run holds them all): the files, the screen, the download directories,
// the progress geometry, the state carried from line to line and the
// buffers each line reuses.
#ifndef LSTCHK_LISTING_LINE_CONTEXT_H
#define LSTCHK_LISTING_LINE_CONTEXT_H

#include "listing/line_scratch.h"
#include "listing/run_state.h"
#include "listing/settings.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "textio/files.h"

namespace lstchk {

struct LineContext {
  Files& files;
  Screen& screen;
  const Settings& settings;
  const ProgressGeometry& geometry;
  RunState& state;
  LineScratch& scratch;
  // Whether the progress boxes are drawn: not when no terminal shows the
  // screen, where drawing them would cost every line for nothing.
  bool showProgress = true;
  // The entry number the Checking box shows while it was the last thing
  // drawn (-1: anything else was drawn since): a description line, which
  // keeps the number, then draws nothing new.
  int64_t checkingShown = -1;
};

}  // namespace lstchk

#endif
