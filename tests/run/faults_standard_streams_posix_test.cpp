// Standard streams closed at the start, end to end with the built program:
// no output takes their place.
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

// --- The standard streams ----------------------------------------------

// A standard stream closed at the start must not be taken by an output:
// the summary would go into the new listing.
TEST(Faults, ClosedStandardStreamsChangeNoOutput) {
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP"), ListedEntry("MISSING.ZIP")}));
  board.Run();
  const std::string newListing = board.Read("NEW.FMS"), trash = board.Read("NOTFOUND.TXT");
  for (int closed = 0; closed <= 2; ++closed) {
    SCOPED_TRACE("closed: " + std::to_string(closed));
    ASSERT_EQ(unlink(board.Path("NEW.FMS").c_str()), 0);
    ASSERT_EQ(unlink(board.Path("NOTFOUND.TXT").c_str()), 0);
    RunOptions options;
    options.directory = board.Path();
    (closed == 0   ? options.stdinFd
     : closed == 1 ? options.stdoutFd
                   : options.stderrFd) = kClosedStream;
    ProcessResult outcome = RunLstchk(options);
    EXPECT_EQ(outcome.exitStatus, 0) << "signal " << outcome.signal;
    EXPECT_EQ(board.Read("NEW.FMS"), newListing);
    EXPECT_EQ(board.Read("NOTFOUND.TXT"), trash);
    if (closed != 1) {
      EXPECT_EQ(outcome.out, SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1}));
    }
  }
}

}  // namespace
}  // namespace lstchk::testing
