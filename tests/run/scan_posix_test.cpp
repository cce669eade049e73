// Verification runs whose reads and writes fail: a full disk, a file-size
// limit, a read the system refuses. The summary names what is incomplete.
#include "run/e2e_posix_support.h"

namespace lstchk::testing {
namespace {

// util.zip (5 bytes) is found in dl1; gone.zip is nowhere.
struct FailingBoard : Board {
  FailingBoard() { AddFile("dl1/util.zip", 5); }
};

const std::string kFound = Entry("UTIL.ZIP", "100");
const std::string kMissing = Entry("GONE.ZIP", "2000");
const std::string kFoundLines = CrLf({Entry("UTIL.ZIP", "5")});
const std::string kMissingLines = CrLf({kMissing});

const std::string kWarningTail = " failed; the file is incomplete.\r\n";

// A full disk goes unnoticed during the scan, but the summary says which
// output is incomplete.
TEST(FailedWrites, NewListingOnAFullDiskIsReported) {
  FailingBoard board;
  board.WriteListing(CrLf({kFound, kMissing}));
  ProcessResult result = board.RunEnding(1, {"master.fms", "/dev/full"});
  EXPECT_EQ(result.out, OnStream(SummaryText("master.fms", "/dev/full", "NOTFOUND.TXT", {2, 1, 1}) +
                                 "WARNING: writing /dev/full" + kWarningTail));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), kMissingLines) << "the run went on";
}

TEST(FailedWrites, TrashOnAFullDiskIsReported) {
  FailingBoard board;
  board.WriteListing(CrLf({kMissing, kFound}));
  ProcessResult result = board.RunEnding(1, {"master.fms", "new.fms", "/dev/full"});
  EXPECT_EQ(result.out, OnStream(SummaryText("master.fms", "new.fms", "/dev/full", {2, 1, 1}) +
                                 "WARNING: writing /dev/full" + kWarningTail));
  EXPECT_EQ(board.Read("new.fms"), kFoundLines);
}

// A read that fails (here the first page of the program's own memory,
// which is never mapped) is not the end of the listing.
TEST(FailedReads, AreReportedWithTheLineAndTheError) {
  FailingBoard board;
  ProcessResult result = board.RunEnding(1, {"/proc/self/mem", "new.fms"});
  EXPECT_EQ(result.out,
            OnStream(SummaryText("/proc/self/mem", "new.fms", "NOTFOUND.TXT", {}) +
                     "WARNING: reading /proc/self/mem failed at line 1 (error 1005); the "
                     "lines from it on are in neither output.\r\n"));
  EXPECT_EQ(result.err,
            "lstchk: WARNING: reading /proc/self/mem failed at line 1 (error 1005); the lines "
            "from it on are in neither output.\n");
}

// Files limited to 100 bytes: both outputs lose their later lines. The
// new listing is named first.
TEST(FailedWrites, BothOutputsAreReportedNewListingFirst) {
  FailingBoard board;
  board.WriteListing(CrLf({kFound, kFound, kFound, kMissing, kMissing, kMissing}));
  ProcessResult result;
  {
    FileSizeLimit limit(100);
    result = board.RunEnding(1);
  }
  EXPECT_EQ(result.out, OnStream(SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {6, 3, 3}) +
                                 "WARNING: writing NEW.FMS" + kWarningTail +
                                 "WARNING: writing NOTFOUND.TXT" + kWarningTail));
  EXPECT_EQ(result.err, OnStream("lstchk: WARNING: writing NEW.FMS" + kWarningTail +
                                 "lstchk: WARNING: writing NOTFOUND.TXT" + kWarningTail));
  // Each keeps the whole lines that fit in the limit, and no torn one.
  for (const char* name : {"NEW.FMS", "NOTFOUND.TXT"}) {
    const std::string kept = board.Read(name);
    const size_t line = kept.find("\r\n") + 2;
    ASSERT_NE(line, std::string::npos + 2) << name;
    EXPECT_EQ(kept.size() % line, 0u) << name;
    EXPECT_GT(kept.size() + line, 100u) << name;
    EXPECT_LE(kept.size(), 100u) << name;
  }
}

}  // namespace
}  // namespace lstchk::testing
