// What the end-to-end tests share: a board in a scratch directory, the
// line builders for its files, and runs of the built program that check
// every time that the listing came out untouched.
#ifndef LSTCHK_TESTS_RUN_E2E_SUPPORT_H
#define LSTCHK_TESTS_RUN_E2E_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "run/program.h"
#include "screen/standard_streams.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace lstchk::testing {

// Each line followed by CR LF.
inline std::string CrLf(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (std::string_view line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

// A text of CR LF lines as the program writes it to a standard output or
// error that is not the terminal: each CR LF is the host's line end there.
inline std::string OnStream(std::string_view text) {
  std::string bytes;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\r\n") == 0) {
      bytes += StreamLineEnd();
      ++at;
    } else {
      bytes += text[at];
    }
  }
  return bytes;
}

// A plain file entry: the name in 12 columns, the size right-aligned in 9,
// the rest from column 22.
inline std::string Entry(const std::string& name, const std::string& size,
                         const std::string& rest = "  07-04-94  A file of the board") {
  return name + std::string(12 - name.size(), ' ') + std::string(9 - size.size(), ' ') + size +
         rest;
}

// An entry with the equals sign in column 1: the size field has 8 columns.
inline std::string PrefixedEntry(const std::string& name, const std::string& size,
                                 const std::string& rest = "  07-04-94  A file of the board") {
  return "=" + name + std::string(12 - name.size(), ' ') + std::string(8 - size.size(), ' ') +
         size + rest;
}

// The file entries a run checked, found, and found with a line that
// changed.
struct Counts {
  int64_t checked = 0;
  int64_t found = 0;
  int64_t updated = 0;
};

// The line of the counts that follows the summary, without its line end.
inline std::string CountsText(const Counts& counts) {
  return "Entries checked: " + std::to_string(counts.checked) +
         "; found: " + std::to_string(counts.found) +
         " (updated: " + std::to_string(counts.updated) +
         "); not found: " + std::to_string(counts.checked - counts.found) + ".";
}

// What the summary prints after its first line, for the three paths, on a
// standard output that is not the terminal: its lines without the counts.
inline std::string SummaryLines(const std::string& listing, const std::string& newListing,
                                const std::string& trash) {
  std::string text =
      CrLf({"Done!", trash + " contains a list of files not found.", listing + " was not modified.",
            "", newListing + " is your new FMS directory. Files not found were not",
            "added to this list.", "", "Thanks for using LSTCHK.", ""});
  for (const char* line : kSignOffLines) text += std::string(line) + "\r\n";
  return OnStream(text);
}

// The summary and the counts line after it.
inline std::string SummaryText(const std::string& listing, const std::string& newListing,
                               const std::string& trash, const Counts& counts) {
  return SummaryLines(listing, newListing, trash) + OnStream(CrLf({CountsText(counts)}));
}

struct FileState {
  bool exists = false;
  std::string bytes;
  std::filesystem::file_time_type mtime{};  // to the host's own resolution
};

inline FileState StateOf(const std::string& path) {
  FileState state;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return state;
  state.exists = true;
  // A FIFO would wait, a device never end.
  if (std::filesystem::is_regular_file(status)) state.bytes = ReadFile(path);
  state.mtime = std::filesystem::last_write_time(path, error);
  return state;
}

// Whether the listing at the path still has the bytes and the modification
// time it had (or is still absent).
inline ::testing::AssertionResult ListingKeptAt(const std::string& path, const FileState& before) {
  const FileState after = StateOf(path);
  if (after.exists != before.exists)
    return ::testing::AssertionFailure() << "the listing appeared or vanished";
  if (after.bytes != before.bytes)
    return ::testing::AssertionFailure() << "the listing was changed";
  if (after.mtime != before.mtime)
    return ::testing::AssertionFailure() << "the listing's modification time changed";
  return ::testing::AssertionSuccess();
}

// A board in a scratch directory. Its settings file names the download
// directories DL1\ and DL2\ (dl1 and dl2 on the disk, with only the file
// .board until AddFile fills them), the listing MASTER.FMS (stored as master.fms) and the new
// listing NEW.FMS.
struct Board {
  TempDir dir;
  std::string listingFile = "master.fms";  // the name on the disk

  explicit Board(bool withSettings = true) {
    if (!withSettings) return;
    WriteSettings(StandardSettings());
    // A file in each, listed by no entry: an empty download directory is
    // told as a disk that is not mounted.
    for (const char* dl : {"dl1", "dl2"}) {
      std::filesystem::create_directories(dir.Path(dl));
      WriteFile(dir.Path(std::string(dl) + "/.board"), "");
    }
  }

  static std::string StandardSettings() {
    return CrLf({"2", "DL1\\", "DL2\\", "MASTER.FMS", "NEW.FMS"});
  }
  std::string Path(const std::string& name = "") const { return dir.Path(name); }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteFile(dir.Path(name), bytes);
  }
  void WriteSettings(const std::string& bytes) const { Write("LSTCHK.CNF", bytes); }
  void WriteListing(const std::string& bytes) const { Write(listingFile, bytes); }
  // A file of the given length in a download directory.
  void AddFile(const std::string& name, size_t length) const {
    Write(name, std::string(length, 'x'));
  }
  std::string Read(const std::string& name) const { return ReadFile(dir.Path(name)); }
  bool Exists(const std::string& name) const { return PathExists(dir.Path(name)); }

  enum class Input { Streamed, Waiting };

  // Runs the program in the board. Whatever the run does, the listing must
  // keep its bytes and its modification time (or stay absent). Waiting
  // input is all in the pipe before the program starts, so that the first
  // key poll is sure to see it.
  // The run must end with exit status 0: the whole listing was checked.
  ProcessResult Run(const std::vector<std::string>& arguments = {}, const std::string& input = "",
                    Input how = Input::Streamed) const {
    return RunEnding(0, arguments, input, how);
  }
  // The same for a run that must end with the given exit status.
  ProcessResult RunEnding(int status, const std::vector<std::string>& arguments = {},
                          const std::string& input = "", Input how = Input::Streamed) const {
    const FileState before = StateOf(dir.Path(listingFile));
    const FileState settingsBefore = StateOf(dir.Path("LSTCHK.CNF"));
    RunOptions options;
    options.directory = dir.root;
    options.arguments = arguments;
    options.input = input;
    options.inputWaiting = how == Input::Waiting;
    ProcessResult result = RunLstchk(options);
    EXPECT_TRUE(ListingKept(before));
    if (settingsBefore.exists) {
      EXPECT_TRUE(ListingKeptAt(dir.Path("LSTCHK.CNF"), settingsBefore)) << "LSTCHK.CNF";
    }
    EXPECT_EQ(result.exitStatus, status) << "signal " << result.signal;
    return result;
  }
  // For the runs made otherwise than by Run.
  ::testing::AssertionResult ListingKept(const FileState& before) const {
    return ListingKeptAt(dir.Path(listingFile), before);
  }
};

}  // namespace lstchk::testing

#endif
