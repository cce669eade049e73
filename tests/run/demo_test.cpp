// The demo board of the repository, as the README runs it: a copy of it
// gives the new listing and the trash file kept next to this test.
#include <filesystem>

#include "run/e2e_support.h"

namespace lstchk::testing {
namespace {

namespace fs = std::filesystem;

TEST(DemoBoard, RunGivesTheExpectedFiles) {
  Board board(false);
  const fs::path demo = fs::path(LSTCHK_SOURCE_DIR) / "demo";
  for (const auto& e : fs::recursive_directory_iterator(demo)) {
    const fs::path relative = fs::relative(e.path(), demo);
    if (relative == "NEWFILES.LST" || relative == "NOTFOUND.TXT") continue;  // an earlier run's
    if (e.is_directory()) {
      fs::create_directories(board.Path(relative.string()));
    } else {
      fs::copy_file(e.path(), board.Path(relative.string()));
    }
  }
  const fs::path expected = fs::path(LSTCHK_SOURCE_DIR) / "tests/run/demo_expected";

  ProcessResult result = board.Run();

  EXPECT_EQ(result.out, SummaryText("master.fms", "NEWFILES.LST", "NOTFOUND.TXT", {14, 10, 10}));
  EXPECT_EQ(board.Read("NEWFILES.LST"), ReadFile((expected / "NEWFILES.LST").string()));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), ReadFile((expected / "NOTFOUND.TXT").string()));
}

}  // namespace
}  // namespace lstchk::testing
