// The unlisted file on a real board: which files it names, its layout,
// the descriptions from archives made with libarchive's writer, and
// the round trip: appended to the listing, every file it names is found,
// its descriptions come through line for line, and a second run finds no
// file left unnamed.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "run/e2e_posix_support.h"
#include "support/archive_writer.h"

namespace lstchk::testing {
namespace {

// Sets a file's modification time, seconds since the epoch.
void Dated(const std::string& path, time_t when) {
  utimbuf times{when, when};
  ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size()) << "every line ends in CR LF";
  return lines;
}

std::string Today() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[16];
  strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// The line of the summary that begins so; empty when there is none.
std::string SummaryLine(const std::string& out, const std::string& start) {
  const size_t at = out.find("\n" + start);
  if (at == std::string::npos) return "";
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

const time_t kJan1994 = 757382400;  // 1994-01-01 00:00 UTC
const std::string kTop = "\\ FMS TOP: files on the disks that no entry named, ";

std::string NumberedLines(int count, size_t width = 40) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    std::string line = "Line " + std::to_string(i) + " of the description";
    line.resize(width, '.');
    text += line + "\r\n";
  }
  return text;
}

// A board whose listing names listed.zip; its download directories hold
// files no entry names of every kind.
struct UnlistedBoard : Board {
  UnlistedBoard() {
    AddFile("dl1/listed.zip", 10);
    WriteListing(CrLf({Entry("LISTED.ZIP", "10"), Entry("GONE.ZIP", "99")}));
    Write("dl1/plain.txt", "some text");
    Write("dl1/util.zip",
          Zip({{"FILE_ID.DIZ", "\r\n  UTIL 2.0 - the best utility  \r\n\r\n of 1994\x1a\r\n\r\n"},
               {"util.exe", "MZ"}}));
    Write("dl1/twelve.zip", Zip({{"file_id.diz", NumberedLines(12)}}));
    Write("dl1/huge.zip", Zip({{"FILE_ID.DIZ", NumberedLines(5000, 41)}}));  // 200 KiB
    Write("dl1/secret.zip", Zip({{"FILE_ID.DIZ", "hidden words"}}, "pass"));
    // Cut inside its FILE_ID.DIZ.
    const std::string whole =
        Zip({{"pad.bin", std::string(100, 'p')}, {"FILE_ID.DIZ", NumberedLines(100)}});
    Write("dl1/cut.zip", whole.substr(0, whole.size() / 2));
    Write("dl1/fake.zip", "PK\x03\x04 not an archive at all");
    Write("dl1/.hidden", "a dot-file");
    Write("dl1/A Long Name.zip", "x");
    Dated(Path("dl1/plain.txt"), kJan1994);
    Dated(Path("dl1/util.zip"), kJan1994 + 86400 * 40);
  }
};

// The round trip: the file appended whole to the listing is checked
// again, every file it named is found and keeps its lines, and the new
// unlisted file names nothing but what no entry can name.
TEST(Unlisted, RoundTrip) {
  UnlistedBoard board;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "dl2/arc" + std::to_string(1000 + i).substr(1) + ".zip";
    board.Write(name, Zip({{"FILE_ID.DIZ", "Archive " + std::to_string(i) + " of many"}}));
  }
  ProcessResult first = board.Run({"--unlisted", "UNLISTED.TXT"});
  EXPECT_EQ(SummaryLine(first.out, "Files no entry names:"),
            "Files no entry names: 208, in UNLISTED.TXT (with a FILE_ID.DIZ description: 203).");
  const std::string unlisted = board.Read("UNLISTED.TXT");
  const std::vector<std::string> lines = LinesOf(unlisted);
  ASSERT_GT(lines.size(), 200u);
  EXPECT_EQ(lines[0], kTop + Today());
  for (const std::string& line : lines) EXPECT_GE(line.size(), 32u) << line;
  EXPECT_EQ(lines.back().substr(0, 46), "* Not listable here: DL1\\A Long Name.zip (long");
  EXPECT_EQ(unlisted.find("HIDDEN"), std::string::npos);
  EXPECT_EQ(unlisted.find("LISTED.ZIP"), std::string::npos);

  board.WriteListing(board.Read("master.fms") + unlisted);
  ProcessResult second = board.Run({"--unlisted", "UNLISTED2.TXT"});
  EXPECT_EQ(SummaryLine(second.out, "Files no entry names:"),
            "Files no entry names: 1, in UNLISTED2.TXT (with a FILE_ID.DIZ description: 0).");
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({Entry("GONE.ZIP", "99")}));
  // Every entry found and written as it stood, every description with it.
  EXPECT_EQ(board.Read("NEW.FMS"), CrLf({Entry("LISTED.ZIP", "10")}) + unlisted);
  const std::vector<std::string> again = LinesOf(board.Read("UNLISTED2.TXT"));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1], lines.back());
}

// Newest first; the name in upper case in 12 columns, the size ending in
// column 21, the date and the description; a FILE_ID.DIZ's lines trimmed,
// at most ten, none from a member that cannot be read.
TEST(Unlisted, LayoutAndDescriptions) {
  UnlistedBoard board;
  board.Run({"--unlisted=UNLISTED.TXT"});
  const std::vector<std::string> lines = LinesOf(board.Read("UNLISTED.TXT"));
  const size_t n = lines.size();
  ASSERT_GE(n, 4u);
  char utilDate[16];
  const time_t utilTime = kJan1994 + 86400 * 40;
  strftime(utilDate, sizeof utilDate, "%m-%d-%y", localtime(&utilTime));
  // The two oldest, dated, come last before the pass line; a line's
  // leading blanks stay, an empty line inside is a line of blanks.
  EXPECT_EQ(lines[n - 5], Entry("UTIL.ZIP", std::to_string(board.Read("dl1/util.zip").size()),
                                std::string("  ") + utilDate + "    UTIL 2.0 - the best utility"));
  EXPECT_EQ(lines[n - 4], std::string(32, ' '));
  EXPECT_EQ(lines[n - 3], "  of 1994" + std::string(23, ' '));
  EXPECT_EQ(lines[n - 2].substr(0, 21), Entry("PLAIN.TXT", "9").substr(0, 21));
  EXPECT_EQ(lines[n - 2].size(), 33u) << "no description: the date and two blanks";
  // Each archive's entry line and its description lines.
  auto following = [&](const std::string& name) {
    std::vector<std::string> run;
    for (size_t i = 0; i < n; ++i)
      if (lines[i].compare(0, name.size() + 1, name + " ") == 0) {
        for (size_t j = i + 1; j < n && lines[j][0] == ' '; ++j) run.push_back(lines[j]);
        return run;
      }
    ADD_FAILURE() << name << " not written";
    return run;
  };
  EXPECT_EQ(following("TWELVE.ZIP").size(), 9u) << "ten lines in all";
  EXPECT_EQ(following("TWELVE.ZIP").back(), " " + LinesOf(NumberedLines(10)).back());
  EXPECT_EQ(following("HUGE.ZIP").size(), 9u);
  for (const char* none : {"SECRET.ZIP", "CUT.ZIP", "FAKE.ZIP"}) {
    EXPECT_TRUE(following(none).empty()) << none;
  }
}

// A file an earlier directory's file of the same name hides is written
// with a line saying where the entry leads; a name differing from another
// of its directory only in case is written as the disk spells it.
TEST(Unlisted, ShadowedAndCaseTwins) {
  Board board;
  board.WriteListing(CrLf({Entry("GONE.ZIP", "1")}));
  board.AddFile("dl1/same.zip", 1);
  board.AddFile("dl2/SAME.ZIP", 22);
  board.AddFile("dl2/Twin.zip", 333);
  board.AddFile("dl2/twin.zip", 4444);
  board.Run({"--unlisted", "u.txt"});
  const std::string text = board.Read("u.txt");
  EXPECT_NE(text.find(Entry("SAME.ZIP", "22", "  ")), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n Also in DL1\\: an entry of this name finds the file there.\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(Entry("Twin.zip", "333", "")), std::string::npos) << text;
  EXPECT_NE(text.find(Entry("twin.zip", "4444", "")), std::string::npos) << text;
}

// An entry with wildcards reaches the file its lookup found, in whichever
// directory: that file is named, and one more of the pattern is not.
TEST(Unlisted, APatternEntryReachesTheFileItFound) {
  Board board;
  board.WriteListing(CrLf({Entry("PAT?.ZIP", "1"), Entry("D2*.*", "1"), Entry("TWO?.ZIP", "1")}));
  board.AddFile("dl1/pat1.zip", 1);
  board.AddFile("dl1/keep.dat", 1);
  board.AddFile("dl2/d2file.zip", 1);
  board.AddFile("dl2/two1.zip", 1);
  board.AddFile("dl2/two2.zip", 1);
  ProcessResult result = board.Run({"--unlisted", "u.txt"});
  EXPECT_EQ(SummaryLine(result.out, "Files no entry names:"),
            "Files no entry names: 2, in u.txt (with a FILE_ID.DIZ description: 0).");
  const std::string text = board.Read("u.txt");
  EXPECT_NE(text.find("\r\nKEEP.DAT "), std::string::npos) << text;
  for (const char* reached : {"PAT1.ZIP", "D2FILE.ZIP"})
    EXPECT_EQ(text.find(reached), std::string::npos) << reached << " in " << text;
  EXPECT_NE(text.find("TWO1.ZIP") == std::string::npos, text.find("TWO2.ZIP") == std::string::npos)
      << text;
}

// A size wider than its field runs on past column 21, never into the name,
// and the entry finds its file on the next check.
TEST(Unlisted, AWideSizeKeepsTheNameWhole) {
  Board board;
  board.WriteListing(CrLf({Entry("GONE.ZIP", "1")}));
  board.Write("dl1/big.zip", "");
  std::filesystem::resize_file(board.Path("dl1/big.zip"), 1234567890);  // sparse
  board.Run({"--unlisted", "u.txt"});
  const std::string text = board.Read("u.txt");
  EXPECT_NE(text.find("\r\nBIG.ZIP     1234567890  "), std::string::npos) << text;
  board.WriteListing(board.Read("master.fms") + text);
  board.Run({"--unlisted", "u2.txt"});
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({Entry("GONE.ZIP", "1")}));
  EXPECT_EQ(LinesOf(board.Read("u2.txt")).size(), 1u) << "only the top marker";
}

// An archive is known by its content, whatever its name says.
TEST(Unlisted, ArchivesAreKnownByTheirContent) {
  Board board;
  board.WriteListing(CrLf({Entry("GONE.ZIP", "1")}));
  board.Write("dl1/pack.dat", TarGz({{"./file_id.diz", "Packed as a tar\n"}, {"a.txt", "a"}}));
  board.Write("dl1/named.zip", "PK\x03\x04 but no archive");
  board.Run({"--unlisted", "u.txt"});
  const std::string text = board.Read("u.txt");
  EXPECT_NE(text.find("  Packed as a tar\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(Entry("NAMED.ZIP", "19", "  ")), std::string::npos) << text;
}

// Only a complete check writes the file: a short line leaves an existing
// one as it was, with a warning and status 1. The same-file refusals come
// before anything is created.
TEST(Unlisted, OnlyAfterACompleteCheckAndNeverOverTheRunsFiles) {
  UnlistedBoard board;
  board.Write("UNLISTED.TXT", "old");
  const std::string listed = CrLf({Entry("LISTED.ZIP", "10")});
  // A short line, a Ctrl-Z with more text after it, no line end at the end.
  std::string joined = listed;
  joined += '\x1a';
  joined += listed;
  for (const std::string& listing : {listed + CrLf({"short", Entry("GONE.ZIP", "9")}), joined,
                                     listed + Entry("GONE.ZIP", "9")}) {
    board.WriteListing(listing);
    ProcessResult cut = board.RunEnding(1, {"--unlisted", "UNLISTED.TXT"});
    EXPECT_NE(cut.out.find("WARNING: UNLISTED.TXT was not written: the check did not reach the "
                           "end of master.fms."),
              std::string::npos)
        << cut.out;
    EXPECT_EQ(SummaryLine(cut.out, "Files no entry names:"), "");
    EXPECT_EQ(board.Read("UNLISTED.TXT"), "old");
  }
  for (const char* name : {"MASTER.FMS", "new.fms", "NOTFOUND.TXT", "lstchk.cnf"}) {
    board.Write("NEW.FMS", "previous");
    ProcessResult refused = board.RunEnding(2, {"--unlisted", name});
    EXPECT_NE(refused.out.find("Unlisted file cannot be"), std::string::npos) << name;
    EXPECT_EQ(board.Read("NEW.FMS"), "previous") << name << ": nothing was created or emptied";
  }
}

// A device or a FIFO named as the unlisted file is written into as it is,
// as the other outputs are, and never replaced by a file.
TEST(Unlisted, ADeviceOrAFifoIsWrittenIntoAsItIs) {
  UnlistedBoard board;
  ASSERT_EQ(symlink("/dev/null", board.Path("nul").c_str()), 0);
  HeldNewListing fifo(board, "fifo");  // its reader open before the run starts
  board.Run({"--unlisted", "fifo"});
  fifo.Drain();
  EXPECT_EQ(fifo.bytes.rfind(kTop, 0), 0u) << fifo.bytes;
  board.Run({"--unlisted", "nul"});
  struct stat st {};
  EXPECT_TRUE(lstat(board.Path("fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  EXPECT_TRUE(lstat(board.Path("nul").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
  EXPECT_TRUE(stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
}

// A file that cannot be written is a write-failure warning, status 1:
// nothing half-written and no temporary file is left behind.
TEST(Unlisted, AWriteFailureLeavesNoFile) {
  UnlistedBoard board;
  for (const char* name : {"nodir/u.txt", "dl2"}) {
    ProcessResult result = board.RunEnding(1, {"--unlisted", name});
    EXPECT_NE(result.out.find(std::string("WARNING: writing ") + name + " failed ("),
              std::string::npos)
        << result.out;
    EXPECT_EQ(SummaryLine(result.out, "Files no entry names:"), "");
  }
  EXPECT_FALSE(board.Exists("nodir"));
  EXPECT_TRUE(std::filesystem::is_directory(board.Path("dl2")));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board.Path()))
    EXPECT_EQ(entry.path().string().find("lstchk-new"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace lstchk::testing
