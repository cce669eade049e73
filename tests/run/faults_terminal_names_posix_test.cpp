// Names sent to a terminal, end to end with the built program: escape
// sequences in them are shown as glyphs and never obeyed.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "run/faults_posix_support.h"

namespace lstchk::testing {

namespace {

namespace fs = std::filesystem;

// --- Names sent to the terminal -------------------------------------------

// Names that travel to the screen carry an escape sequence that would set
// the terminal's title: it must arrive as glyphs, never as the sequence.
// The entries' names go into the screen cells, where a BEL is a glyph too;
// the new listing's name goes through the standard output, where a BEL
// would ring, so that one holds none. The screen is drawn at most 60 times
// a second, so the scan must last long enough to be drawn while the name
// is in the Not Found box.
TEST(Faults, EscapeSequencesInNamesAreShownNotObeyed) {
  Board board;
  Prepare(board, Repeated(ListedEntry("\x1b]2;PWNED\x07"), kLongListingLines));
  const FileState before = StateOf(board.Path(board.listingFile));

  PtyOutcome outcome = RunInPty(board.Path(), {"MASTER.FMS", "NEW\x1b]2;OWNED.FMS"});

  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_NE(outcome.terminal.find("]2;OWNED.FMS"), std::string::npos) << "the path is shown";
  EXPECT_NE(outcome.terminal.find("]2;PWNED"), std::string::npos) << "the entry's name is shown";
  EXPECT_EQ(outcome.terminal.find("\x1b]"), std::string::npos)
      << "the sequence reached the terminal";
  EXPECT_EQ(outcome.terminal.find('\x07'), std::string::npos)
      << "a BEL from a name reached the terminal";
  EXPECT_TRUE(outcome.modesRestored);
  EXPECT_TRUE(board.ListingKept(before));
}

}  // namespace
}  // namespace lstchk::testing
