// A scan stopped from outside, end to end with the built program: a signal,
// the break or Esc in the middle of it, a file-size limit, and a kill. The
// outputs hold whole lines only, in step with each other, the terminal
// gets its modes back, and the listing is left as it was.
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

// --- Stopped in the middle of a scan ----------------------------------------

// Found and missing entries in turn. The missing ones are longer, so the
// two outputs fill their 64 KiB buffers at different moments: an output
// whose gathered lines were lost would fall behind the other.
const std::string kLongMissingEntry = ListedEntry("MISSING.ZIP", kRest + std::string(60, '.'));
constexpr int kPairs = kLongListingLines / 2;

std::string FoundAndMissing() {
  return Repeated(ListedEntry("FOUND.ZIP") + "\r\n" + kLongMissingEntry, kPairs);
}

// What a run stopped in the middle leaves: in each output whole lines
// only, the start of what the complete run writes there, and the two in
// step, their counts at most one apart.
void ExpectWholeLinesInStep(const std::string& kept, const std::string& trashed) {
  const size_t k = kept.size() / (FoundEntry().size() + 2);
  const size_t t = trashed.size() / (kLongMissingEntry.size() + 2);
  EXPECT_TRUE(kept == Repeated(FoundEntry(), static_cast<int>(k)))
      << "a cut line or a stranger in NEW.FMS";
  EXPECT_TRUE(trashed == Repeated(kLongMissingEntry, static_cast<int>(t)))
      << "a cut line or a stranger in the trash";
  EXPECT_LE(std::max(k, t) - std::min(k, t), 1u)
      << k << " kept against " << t << " trashed: lines were lost";
  EXPECT_GT(t, 0u);
  EXPECT_LT(t, static_cast<size_t>(kPairs)) << "the scan was stopped in the middle";
}

// The trash file held as a FIFO: the scan cannot get past its second
// buffer of trash before the test reads it, so a stop sent once its first
// bytes wait always comes in the middle of the scan, however fast the scan.
// Calls the stop once those bytes wait, and from then on takes what the
// program writes.
struct HeldTrash {
  HeldNewListing fifo;
  bool stopped = false;

  explicit HeldTrash(const Board& board) : fifo(board, "NOTFOUND.TXT") {}
  void Tick(const std::function<bool()>& stop) {
    if (!stopped && fifo.Waiting()) stopped = stop();
    if (stopped) fifo.ReadWaiting();
  }
  // Everything the program wrote into it, once it has ended.
  const std::string& Bytes() {
    fifo.Drain();
    return fifo.bytes;
  }
};

struct StopCase {
  const char* name;
  int signal;
  // Ctrl-C typed at the terminal rather than a signal from elsewhere. The
  // standard input is then a pipe, so that the terminal keeps its signal
  // keys and sends the break itself.
  bool typed;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class SignalDuringScan : public ::testing::TestWithParam<StopCase> {};

// The signal ends the program with its default action after the outputs
// are written and the terminal is restored.
TEST_P(SignalDuringScan, TerminalRestoredAndLinesKept) {
  const StopCase& c = GetParam();
  Board board;
  Prepare(board, FoundAndMissing());
  const FileState before = StateOf(board.Path(board.listingFile));
  HeldTrash trash(board);

  PtyOptions options;
  options.inputIsTerminal = !c.typed;

  PtyOutcome outcome = RunInPty(
      board.Path(), {},
      [&](pid_t pid, const std::string&, int master) {
        trash.Tick([&] {
          return c.typed ? write(master, "\x03", 1) == 1 : kill(pid, c.signal) == 0;
        });
      },
      options);
  const std::string& trashed = trash.Bytes();

  ASSERT_TRUE(trash.stopped);
  EXPECT_EQ(outcome.signal, c.signal) << "exit status " << outcome.exitStatus;
  EXPECT_TRUE(outcome.modesRestored);
  ExpectWholeLinesInStep(board.Read("NEW.FMS"), trashed);
  EXPECT_TRUE(board.ListingKept(before));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SignalDuringScan,
    ::testing::Values(StopCase{"Break", SIGINT, true}, StopCase{"INT", SIGINT, false},
                      StopCase{"TERM", SIGTERM, false}, StopCase{"HUP", SIGHUP, false},
                      StopCase{"QUIT", SIGQUIT, false}, StopCase{"USR1", SIGUSR1, false},
                      StopCase{"USR2", SIGUSR2, false}, StopCase{"ALRM", SIGALRM, false},
                      StopCase{"XCPU", SIGXCPU, false}),
    [](const auto& info) { return std::string(info.param.name); });

class SignalDuringHeadlessScan : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringHeadlessScan, LinesKept) {
  Board board;
  Prepare(board, FoundAndMissing());
  HeldTrash trash(board);

  ProcessResult outcome = Spawn(board.Path(), {}, [&](pid_t pid) {
    trash.Tick([&] { return kill(pid, GetParam()) == 0; });
  });
  const std::string& trashed = trash.Bytes();

  ASSERT_TRUE(trash.stopped);
  EXPECT_EQ(outcome.signal, GetParam()) << "exit status " << outcome.exitStatus;
  ExpectWholeLinesInStep(board.Read("NEW.FMS"), trashed);
}

INSTANTIATE_TEST_SUITE_P(Faults, SignalDuringHeadlessScan,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM,
                                           SIGPROF),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Esc stops the scan with the summary; every line routed before it is in
// its output.
TEST(Faults, EscDuringScanKeepsEveryLine) {
  Board board;
  Prepare(board, FoundAndMissing());
  HeldTrash trash(board);

  PtyOutcome outcome = RunInPty(board.Path(), {}, [&](pid_t, const std::string&, int master) {
    trash.Tick([&] { return write(master, "\x1b", 1) == 1; });
  });
  const std::string& trashed = trash.Bytes();

  ASSERT_TRUE(trash.stopped);
  EXPECT_EQ(outcome.exitStatus, 1) << "signal " << outcome.signal;
  EXPECT_NE(outcome.terminal.find("Done!"), std::string::npos);
  ExpectWholeLinesInStep(board.Read("NEW.FMS"), trashed);
}

// A file-size limit makes the writes fail, which the summary reports; the
// program is not ended by SIGXFSZ, and the terminal gets its modes back.
TEST(Faults, FileSizeLimitIsAFailedWrite) {
  Board board;
  Prepare(board, Repeated(ListedEntry("FOUND.ZIP"), 100));
  PtyOutcome outcome;
  {
    FileSizeLimit limit(1000);
    outcome = RunInPty(board.Path(), {});
  }
  EXPECT_EQ(outcome.exitStatus, 1) << "signal " << outcome.signal;
  EXPECT_TRUE(outcome.modesRestored);
  EXPECT_NE(outcome.terminal.find("WARNING: writing NEW.FMS failed; the file is incomplete."),
            std::string::npos);
  // The lines that fit whole, and not the start of the next one.
  const std::string kept = board.Read("NEW.FMS");
  const std::string line = kept.substr(0, kept.find("\r\n") + 2);
  EXPECT_EQ(kept, Repeated(line.substr(0, line.size() - 2), static_cast<int>(1000 / line.size())));
}

// Esc typed on the keyboard in the middle of a long scan: the summary's
// warning names the line at which it stopped, and every line before it is
// in the trash file, which takes the missing entries as read. The trash
// file is a FIFO that the test reads only once Esc is typed: the scan waits
// on it, so the key comes while the listing is being read, however fast.
TEST(Faults, EscOnTheKeyboardIsReportedWithItsLine) {
  const std::string entry = ListedEntry("MISSING.ZIP");
  Board board;
  Prepare(board, Repeated(entry, kLongListingLines));
  HeldNewListing trash(board, "NOTFOUND.TXT");
  bool typed = false;

  PtyOutcome outcome = RunInPty(board.Path(), {}, [&](pid_t, const std::string&, int master) {
    if (!typed && trash.Waiting()) typed = write(master, "\x1b", 1) == 1;
    if (typed) trash.ReadWaiting();
  });
  trash.Drain();

  ASSERT_TRUE(typed);
  EXPECT_EQ(outcome.exitStatus, 1) << "signal " << outcome.signal;
  EXPECT_TRUE(outcome.modesRestored);
  VtScreen vt(25, 80);
  Feed(vt, outcome.terminal);
  std::string shown;
  for (int row = 1; row <= 25; ++row) shown += RowText(vt, row, 1, 80);
  const std::string start = "WARNING: the check was stopped with Esc at line ";
  const size_t at = shown.find(start);
  ASSERT_NE(at, std::string::npos) << shown;
  const size_t line = std::stoul(shown.substr(at + start.size()));
  const std::string end = " of master.fms; the lines from it on are in neither output.";
  EXPECT_EQ(shown.substr(at + start.size() + std::to_string(line).size(), end.size()), end);
  EXPECT_EQ(trash.bytes, Repeated(entry, static_cast<int>(line) - 1));
}

// --- Killed ----------------------------------------------------------------

// A listing of found and missing entries in runs of random lengths, so
// that either output's buffer may be the one that fills first, and which
// pairs of output line counts are the routing of some leading lines.
struct MixedListing {
  std::string bytes;
  // kthFound[k]: the listing lines up to and including the k-th found
  // entry (kthMissing: missing), then one past the end.
  std::vector<size_t> kthFound{0}, kthMissing{0};

  explicit MixedListing(std::mt19937& random) {
    size_t lines = 0;
    while (lines < static_cast<size_t>(kLongListingLines)) {
      const bool found = random() % 2 == 0;
      for (size_t n = 1 + random() % 30; n > 0; --n) {
        bytes += (found ? ListedEntry("FOUND.ZIP") : kLongMissingEntry) + "\r\n";
        (found ? kthFound : kthMissing).push_back(++lines);
      }
    }
    kthFound.push_back(lines + 1);
    kthMissing.push_back(lines + 1);
  }

  // Whether the outputs hold whole lines, and together the routing of the
  // same leading lines of the listing; why not in *why.
  bool RoutedTogether(const Board& board, std::string* why) const {
    const std::string kept = board.Read("NEW.FMS"), trashed = board.Read("NOTFOUND.TXT");
    const size_t k = kept.size() / (FoundEntry().size() + 2);
    const size_t t = trashed.size() / (kLongMissingEntry.size() + 2);
    if (kept != Repeated(FoundEntry(), static_cast<int>(k))) {
      *why = "a cut line in NEW.FMS";
    } else if (trashed != Repeated(kLongMissingEntry, static_cast<int>(t))) {
      *why = "a cut line in the trash";
    } else {
      // Some n leading lines hold exactly k found and t missing entries.
      const size_t least = std::max(kthFound[k], kthMissing[t]);
      if (least < kthFound[k + 1] && least < kthMissing[t + 1]) return true;
      *why = std::to_string(k) + " kept and " + std::to_string(t) +
             " trashed are no leading lines of the listing";
    }
    return false;
  }
};

// Nothing runs after SIGKILL (or the kernel's OOM killer): the two outputs
// reach the kernel at the same moments, so that a kill leaves them holding,
// together, the routing of the same leading lines of the listing. The
// program is stopped first, so that the kill lands between two of its
// system calls: the kernel cuts a write that a kill meets half way. A stop
// that falls between the two writes of one joint flush (a few microseconds
// of every block) is let go on and taken again a moment later; lost lines
// would stay lost however often it is taken.
TEST(Faults, AKillLeavesBothOutputsAtTheSameLine) {
  std::mt19937 random(19940704);
  const MixedListing listing(random);
  Board board;
  Prepare(board, listing.bytes);
  const FileState before = StateOf(board.Path(board.listingFile));

  int kills = 0;
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const long wait = static_cast<long>(random() % 200);
    long ticks = 0;
    std::string why;
    bool together = false;
    ProcessResult outcome = Spawn(board.Path(), {}, [&](pid_t pid) {
      if (SizeOf(board.Path("NEW.FMS")) == 0 || ++ticks != wait) return;
      for (int attempt = 0; attempt < 5 && !together; ++attempt) {
        if (attempt > 0) {
          kill(pid, SIGCONT);
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(pid, SIGSTOP);
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOWAIT);
        together = listing.RoutedTogether(board, &why);
      }
      kill(pid, SIGKILL);
    });
    if (outcome.signal != SIGKILL) continue;  // the run ended first
    ++kills;
    EXPECT_TRUE(together) << why;
    EXPECT_TRUE(listing.RoutedTogether(board, &why)) << why;
  }
  EXPECT_GT(kills, 0);
  EXPECT_TRUE(board.ListingKept(before));
}

// A FIFO as the trash, whose reader has stopped reading: the program waits
// inside a write when the signal comes. What went into the FIFO ends in
// whole lines all the same.
TEST(Faults, ASignalWhileAFifoWaitsLeavesItsLastLineWhole) {
  std::mt19937 random(19940704);
  for (int signal : {SIGQUIT, SIGUSR1, SIGALRM}) {
    for (int run = 0; run < 8; ++run) {
      SCOPED_TRACE(std::string(sigabbrev_np(signal)) + " run " + std::to_string(run));
      Board board;
      Prepare(board, Repeated(kLongMissingEntry, 20000));
      ASSERT_EQ(mkfifo(board.Path("trash.fifo").c_str(), 0644), 0);
      const int reader = open(board.Path("trash.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      std::string received;
      // Reads what the FIFO holds, at most `most` bytes.
      auto drain = [&](size_t most) {
        char buffer[65536];
        ssize_t n;
        while (most > 0 && (n = read(reader, buffer, std::min(most, sizeof buffer))) > 0) {
          received.append(buffer, static_cast<size_t>(n));
          most -= static_cast<size_t>(n);
        }
        return most > 0 ? n : 1;
      };
      // Once the FIFO is full (it has stopped filling up) the reader takes
      // a little of it, which the program's waiting write fills in part;
      // then the signal comes.
      const int capacity = fcntl(reader, F_GETPIPE_SZ);
      const size_t taken = 1000 + random() % 30000;
      int held = 0, still = 0;
      long ticks = 0, takenAt = -1;
      ProcessResult outcome =
          Spawn(board.Path(), {"MASTER.FMS", "NEW.FMS", "TRASH.FIFO"}, [&](pid_t pid) {
            ++ticks;
            int now = 0;
            if (takenAt < 0 && ioctl(reader, FIONREAD, &now) == 0) {
              still = now == held ? still + 1 : 0;
              held = now;
              if (held >= capacity / 2 && still >= 5) {
                drain(taken);
                takenAt = ticks;
              }
            }
            if (takenAt >= 0 && ticks == takenAt + 5) kill(pid, signal);
            if (takenAt >= 0 && ticks >= takenAt + 5) drain(SIZE_MAX);
          });
      while (drain(SIZE_MAX) != 0) {
      }
      close(reader);
      EXPECT_EQ(outcome.signal, signal) << "exit status " << outcome.exitStatus;
      const size_t lines = received.size() / (kLongMissingEntry.size() + 2);
      EXPECT_GT(lines, 0u);
      EXPECT_TRUE(received == Repeated(kLongMissingEntry, static_cast<int>(lines)))
          << received.size() << " bytes: a cut line";
    }
  }
}

}  // namespace
}  // namespace lstchk::testing
