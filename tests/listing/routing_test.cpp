#include "listing/routing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "listing_support.h"

namespace lstchk {
namespace {

using testing::DownloadDirs;
using testing::ReadFile;

// A listing sequence is written as tokens: E... an entry found (E.ZIP,
// 5 bytes), X... an entry not found, D... a description line, H... a
// header line, T... a top marker line, P... a pass line. Each line carries
// its token, so every line of the outputs can be told apart.
Text Padded(Text text) {
  if (text.size() < 40) text.append(40 - text.size(), '.');
  return text;
}

Text LineOf(const std::string& token) {
  switch (token[0]) {
    case 'E': return Padded("E.ZIP             999 " + token);
    case 'X': return Padded("X.ZIP             999 " + token);
    case 'D': return Padded(" " + token + " description");
    case 'H': return Padded("\\FMS CHANGES " + token);
    case 'T': return Padded("\\FMS TOP " + token);
    default: return Padded("* " + token);
  }
}

Text WrittenLineOf(const std::string& token) {
  if (token[0] != 'E') return LineOf(token);
  return Padded("E.ZIP               5 " + token);
}

std::vector<std::string> Tokens(const std::string& sequence) {
  std::istringstream in(sequence);
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

std::string FileOf(const std::string& sequence) {
  std::string bytes;
  for (const std::string& token : Tokens(sequence)) bytes += WrittenLineOf(token) + "\r\n";
  return bytes;
}

// "D1 D2 ... Dn" from `first` to `last`.
std::string Ds(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += " D" + std::to_string(i);
  return text + " ";
}

struct RoutingCase {
  std::string listing;
  std::string newListing;
  std::string trash;
  int64_t firstLost;  // the first line in neither output, 0 for none
};

TEST(ProcessLine, RoutesEachSequenceToTheNewListingAndTheTrashFile) {
  const RoutingCase cases[] = {
      {"D1 D2 E", "D1 D2 E", "", 0},
      {"D1 D2 X", "", "D1 D2 X", 0},
      {"E D1 D2", "E", "", 2},
      {Ds(1, 12) + "E", Ds(1, 10) + "E", "", 11},
      {Ds(1, 12) + "X", "", Ds(1, 10) + "X", 11},
      {"X D1 H", "D1 H", "X", 0},
      {"D1 D2 T", "T", "", 1},
      {"T E D1 D2 X D3 H D4", "T E D1 D2 H D4", "X D3", 0},
      {"T E" + Ds(1, 12), "T E" + Ds(1, 10), "", 13},
      {"T X" + Ds(1, 12), "T", "X" + Ds(1, 10), 13},
      {"T E" + Ds(1, 6) + "P" + Ds(7, 12), "T E" + Ds(1, 6) + "P" + Ds(7, 10), "", 14},
      {"T E" + Ds(1, 11) + "X D12", "T E" + Ds(1, 10), "X D12", 13},
      {"T X D1 T2 D2", "T T2 D2", "X D1", 0},
      {"E D1 P E2", "E P D1 E2", "", 0},
      {"X D1 P X2 D2", "P", "X D1 X2", 5},
      {"H D1 P T D2 P2", "H P T D2 P2", "", 2},
      // the ten held lines are lost after the eleventh was dropped
      {Ds(1, 12) + "T", "T", "", 1},
  };
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(c.listing);
    DownloadDirs dirs(1);
    dirs.MakeFile(1, "E.ZIP", 5);
    const std::string newPath = dirs.temp.Path("new.lst");
    const std::string trashPath = dirs.temp.Path("trash.txt");
    OpenForWriting(dirs.files, newPath, kNewListingFile);
    OpenForWriting(dirs.files, trashPath, kTrashFile);
    int entries = 0;
    const std::vector<std::string> tokens = Tokens(c.listing);
    for (const std::string& token : tokens) {
      ++dirs.state.lineNumber;
      ProcessLine(dirs.context, LineOf(token));
      entries += token[0] == 'E' || token[0] == 'X';
    }
    EndRouting(dirs.state);
    CloseAllFiles(dirs.files);
    EXPECT_EQ(ReadFile(newPath), FileOf(c.newListing));
    EXPECT_EQ(ReadFile(trashPath), FileOf(c.trash));
    EXPECT_EQ(dirs.state.entryNumber, 1 + entries);
    // Every line that is in neither output is counted, and no other.
    const size_t written = Tokens(c.newListing).size() + Tokens(c.trash).size();
    EXPECT_EQ(dirs.state.lost.count, static_cast<int64_t>(tokens.size() - written));
    EXPECT_EQ(dirs.state.lost.firstLine, c.firstLost);
  }
}

TEST(ProcessLine, EntryNumberStopsAtTheLargestValue) {
  DownloadDirs dirs(1);
  dirs.state.entryNumber = INT32_MAX;
  ProcessLine(dirs.context, LineOf("X"));
  EXPECT_EQ(dirs.state.entryNumber, INT32_MAX);
}

}  // namespace
}  // namespace lstchk
