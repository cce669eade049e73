// ProcessLine over arbitrary listing lines, on a real board in the scratch
// directory: two download directories (one named in lower case behind
// backslashes) and the current directory, with the new listing and the
// trash file as real files. The input is cut into lines at CR and LF, each
// filled out to 32 bytes. Every line must end up in one place at most, the
// trash file must take lines exactly as read and in listing order, and a
// rewritten entry in the new listing must name a file that is there.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "listing/routing.h"
#include "screen/progress_screen.h"
#include "textio/files.h"
#include "version.h"

namespace {

using lstchk::fuzz::Check;

struct Board {
  std::string newListing, trash;
  std::vector<std::string> dirs;  // slots 1 to 3
  std::set<std::string> files;    // every regular file a lookup can find, upper case
};

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

const Board& TheBoard() {
  static const Board board = [] {
    const std::string& root = lstchk::fuzz::ScratchDir();
    if (chdir(root.c_str()) != 0) lstchk::fuzz::Fail("chdir to the scratch directory");
    mkdir((root + "/FILES1").c_str(), 0755);
    mkdir((root + "/FILES1/SUB").c_str(), 0755);
    mkdir((root + "/files2").c_str(), 0755);
    Board b;
    struct Seed {
      const char* path;
      const char* bytes;
    };
    for (Seed s : {Seed{"FILES1/A.ZIP", "0123456789"}, Seed{"FILES1/lower.zip", "abc"},
                   Seed{"FILES1/Mixed.Zip", "m"}, Seed{"files2/A.ZIP", "01234567890123456789"},
                   Seed{"files2/C.ZIP", ""}, Seed{"files2/.hidden", "h"}}) {
      lstchk::fuzz::WriteWholeFile(root + "/" + s.path, s.bytes, std::string(s.bytes).size());
      std::string name(s.path);
      b.files.insert(Upper(name.substr(name.find('/') + 1)));
    }
    b.newListing = root + "/NEW.LST";
    b.trash = root + "/TRASH.TXT";
    b.files.insert("NEW.LST");
    b.files.insert("TRASH.TXT");
    b.dirs = {root + "/FILES1/", root + "\\FILES2\\", ""};
    return b;
  }();
  return board;
}

std::vector<std::string> SplitAtCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  Check(start == bytes.size(), "every written line ends in CR LF");
  return lines;
}

// The name a rewritten entry carries, without the blanks that fill it out.
std::string RewrittenName(const std::string& line) {
  std::string name = line.substr(line[0] == '=' ? 1 : 0, 12);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheBoard();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Board& board = TheBoard();
  std::vector<std::string> lines;
  std::string input(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= input.size();) {
    size_t end = std::min(input.find_first_of("\r\n", start), input.size());
    std::string line = input.substr(start, end - start);
    if (line.size() < 32) line.resize(32, '.');
    lines.push_back(line);
    start = end + 1;
  }

  lstchk::Files files;
  lstchk::Screen screen;
  lstchk::Settings settings;
  lstchk::ProgressGeometry geometry;
  lstchk::RunState state;
  lstchk::LineScratch scratch;
  lstchk::LineContext context{files, screen, settings, geometry, state, scratch};
  screen.outFd = lstchk::fuzz::DevNullFd();
  settings.directoryCount = static_cast<int16_t>(board.dirs.size());
  size_t widest = 0;
  for (size_t i = 0; i < board.dirs.size(); ++i) {
    settings.downloadDirs[i + 1] = board.dirs[i];
    widest = std::max(widest, board.dirs[i].size());
  }
  settings.widestDir = static_cast<int>(widest) + 14;
  lstchk::ProgressInputs inputs;
  inputs.titleText = lstchk::kTitleText;
  inputs.longDate = "July 4, 1994";
  inputs.listingPath = "LISTING.LST";
  inputs.newListingPath = board.newListing;
  inputs.trashPath = board.trash;
  inputs.widestDir = settings.widestDir;
  geometry = lstchk::DrawProgressScreen(screen, inputs);
  lstchk::OpenForWriting(files, board.newListing, lstchk::kNewListingFile);
  lstchk::OpenForWriting(files, board.trash, lstchk::kTrashFile);
  Check(lstchk::LastError(files) == lstchk::kNoError, "the outputs open");

  for (const std::string& line : lines) lstchk::ProcessLine(context, line);
  lstchk::CloseAllFiles(files);

  std::vector<std::string> kept = SplitAtCrLf(lstchk::fuzz::ReadWholeFile(board.newListing));
  std::vector<std::string> trashed = SplitAtCrLf(lstchk::fuzz::ReadWholeFile(board.trash));
  Check(kept.size() + trashed.size() <= lines.size(), "no line is written twice");

  size_t next = 0;
  for (const std::string& line : trashed) {
    while (next < lines.size() && lines[next] != line) ++next;
    Check(next < lines.size(), "the trash file takes lines as read, in listing order");
    ++next;
  }
  for (const std::string& line : kept) {
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) continue;
    std::string name = RewrittenName(line);
    if (name.find_first_of("?*") != std::string::npos) continue;
    Check(name.find_first_of(std::string("\\/:\0", 4)) == std::string::npos,
          "a name holding a separator or a NUL is never found");
    Check(board.files.count(Upper(name)) == 1,
          "a rewritten entry names a file in a download directory");
  }
  return 0;
}
