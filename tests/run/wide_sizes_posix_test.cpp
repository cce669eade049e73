// Files too large for their entry's size field, night after night: each
// run takes the last run's new listing as its listing. The files are
// sparse (ftruncate), so a 4 GB file takes no disk.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "run/e2e_support.h"

namespace lstchk::testing {
namespace {

const std::string kRest = "  07-04-94  A file of the board";

void MakeSparse(const std::string& path, off_t length) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  EXPECT_EQ(ftruncate(fd, length), 0) << path;
  close(fd);
}

// Ten digits, and nine in a prefixed entry's field of eight, never reach
// the name: every run writes the same lines and finds every file.
TEST(WideSizes, KeepTheirEntriesRunAfterRun) {
  Board board;
  MakeSparse(board.Path("dl1/one.gig"), 1'234'567'890);
  MakeSparse(board.Path("dl1/four.gig"), 4'294'967'301);
  MakeSparse(board.Path("dl2/pre100.zip"), 100'000'000);
  MakeSparse(board.Path("dl2/small.zip"), 12'345);
  board.WriteListing(CrLf({Entry("ONE.GIG", "1", kRest), Entry("FOUR.GIG", "1", kRest),
                           PrefixedEntry("PRE100.ZIP", "1", kRest),
                           Entry("SMALL.ZIP", "1", kRest)}));
  const std::string expected =
      CrLf({"ONE.GIG     1234567890" + kRest, "FOUR.GIG    4294967301" + kRest,
            "=PRE100.ZIP  100000000" + kRest, Entry("SMALL.ZIP", "12345", kRest)});
  for (int night = 1; night <= 10; ++night) {
    SCOPED_TRACE("run " + std::to_string(night));
    board.Run();
    ASSERT_EQ(board.Read("NEW.FMS"), expected);
    ASSERT_EQ(board.Read("NOTFOUND.TXT"), "");
    std::filesystem::rename(board.Path("NEW.FMS"), board.Path("master.fms"));
  }
}

}  // namespace
}  // namespace lstchk::testing
