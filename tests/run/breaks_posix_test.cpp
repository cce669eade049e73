// The break, SIGTERM and SIGHUP during the scan, as cron, a shutdown or a
// closed session send them: the scan stops after its line, the summary and
// a warning come out, and the program then ends by the signal.
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <regex>
#include <string>

#include "run/e2e_posix_support.h"

namespace lstchk::testing {
namespace {

constexpr int kPairs = 50000;  // far more than the pipe and the buffers hold

const size_t kLineLength = Entry("UTIL.ZIP", "5").size() + 2;

struct BreakCase {
  const char* what;
  int signal;
  std::string name;  // as the warning names it
};
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.what; }

// True once the process is stopped (its state in /proc is T).
bool Stopped(pid_t pid) {
  for (int tries = 0; tries < 2000; ++tries) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(')');
    if (end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'T') return true;
    usleep(1000);
  }
  return false;
}

// Runs the program on the board until its scan has begun, sends the
// signals, and lets it end. They are sent while it is stopped, so that it
// takes them all at once when it goes on: a run that got ahead between two
// of them could end its scan in between.
ProcessResult SignalledDuringTheScan(Board& board, HeldNewListing& held,
                                     std::initializer_list<int> signals) {
  RunOptions options;
  options.directory = board.Path();
  Child child = StartLstchk(options);
  EXPECT_TRUE(held.AwaitScan());
  kill(child.pid, SIGSTOP);
  EXPECT_TRUE(Stopped(child.pid));
  for (int signal : signals) kill(child.pid, signal);
  kill(child.pid, SIGCONT);
  held.Drain();
  return FinishLstchk(child, options);
}

class BreakDuringTheScanTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakDuringTheScanTest, StopsAfterItsLineWithTheSummaryThenEndsByTheSignal) {
  const BreakCase& c = GetParam();
  Board board;
  WriteLongListing(board, kPairs);
  HeldNewListing held(board);
  const ProcessResult result = SignalledDuringTheScan(board, held, {c.signal});

  EXPECT_EQ(result.signal, c.signal);
  std::smatch match;
  const std::regex counts(
      "Entries checked: ([0-9]+); found: ([0-9]+) \\(updated: \\2\\); not found: ([0-9]+)\\.\n");
  const std::regex warning("WARNING: the check was stopped by " + c.name +
                           " at line ([0-9]+) of master\\.fms; the lines from it on are in "
                           "neither output\\.\n");
  const std::string summary = SummaryLines("master.fms", "NEW.FMS", "NOTFOUND.TXT");
  ASSERT_EQ(result.out.substr(0, summary.size()), summary);
  const std::string rest = result.out.substr(summary.size());
  const std::string countsLine = rest.substr(0, rest.find('\n') + 1);
  const std::string last = rest.substr(countsLine.size());
  // The counts of the entries before the stop, then nothing but the one
  // warning.
  ASSERT_TRUE(std::regex_match(countsLine, match, counts)) << countsLine;
  const size_t checked = std::stoul(match[1]);
  EXPECT_EQ(std::stoul(match[2]) + std::stoul(match[3]), checked);
  ASSERT_TRUE(std::regex_match(last, match, warning)) << last;
  // Every line before the one it stopped at is in an output, whole, and
  // none after it.
  const size_t stoppedAt = std::stoul(match[1]);
  EXPECT_EQ(checked, stoppedAt - 1);
  const std::string trash = board.Read("NOTFOUND.TXT");
  EXPECT_EQ(held.bytes.size() % kLineLength, 0u);
  EXPECT_EQ(trash.size() % kLineLength, 0u);
  EXPECT_EQ((held.bytes.size() + trash.size()) / kLineLength, stoppedAt - 1);
  EXPECT_LT(stoppedAt, 2u * kPairs);
  EXPECT_EQ(result.err, "lstchk: " + last);
}

INSTANTIATE_TEST_SUITE_P(Signals, BreakDuringTheScanTest,
                         ::testing::Values(BreakCase{"Sigint", SIGINT, "a break"},
                                           BreakCase{"Sigterm", SIGTERM, "SIGTERM"},
                                           BreakCase{"Sighup", SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.what); });

// A second one ends the program at once, with whole lines but no summary.
TEST(BreakDuringTheScan, ASecondOneEndsAtOnce) {
  Board board;
  WriteLongListing(board, kPairs);
  HeldNewListing held(board);
  const ProcessResult result = SignalledDuringTheScan(board, held, {SIGTERM, SIGHUP});
  EXPECT_TRUE(result.signal == SIGTERM || result.signal == SIGHUP) << result.signal;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(held.bytes.size() % kLineLength, 0u);
  EXPECT_EQ(board.Read("NOTFOUND.TXT").size() % kLineLength, 0u);
}

}  // namespace
}  // namespace lstchk::testing
