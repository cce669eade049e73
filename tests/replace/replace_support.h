// The end-to-end tests of lstchk-replace: boards of known counts, runs of
// the built program on them, and what a refused run must leave behind.
#ifndef LSTCHK_TESTS_REPLACE_REPLACE_SUPPORT_H
#define LSTCHK_TESTS_REPLACE_REPLACE_SUPPORT_H

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "run/e2e_support.h"

namespace lstchk::testing {

// A board whose listing has `found` entries with their files in dl1 and
// `missing` entries without (each entry one line, with a description line
// after the first).
inline void FillBoard(const Board& board, int found, int missing) {
  std::string listing;
  for (int i = 0; i < found + missing; ++i) {
    const std::string name = (i < found ? "F" : "M") + std::to_string(1000 + i) + ".ZIP";
    listing += CrLf({Entry(name, "3")});
    if (i == 0) listing += CrLf({std::string(31, ' ') + "| and a line about it"});
    if (i < found) board.AddFile("dl1/f" + std::to_string(1000 + i) + ".zip", 3);
  }
  board.WriteListing(listing);
}

// A script in the board that stands in for lstchk: the shell text given,
// with $LSTCHK_BINARY the real program.
inline std::string WriteStandIn(const Board& board, const std::string& name,
                                const std::string& body) {
  std::string path = board.Path(name);
  WriteFile(path, "#!/bin/sh\nreal=" LSTCHK_BINARY "\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

// Runs the built lstchk-replace in the folder (by default the board's),
// with `lstchk` as its LSTCHK.
inline ProcessResult RunReplace(const Board& board, const std::vector<std::string>& arguments,
                                const std::string& lstchk = LSTCHK_BINARY,
                                const std::string& folder = "") {
  RunOptions options;
  options.program = LSTCHK_REPLACE_BINARY;
  options.environment = {"LSTCHK=" + lstchk};
  options.directory = folder.empty() ? board.Path() : folder;
  options.arguments = arguments;
  options.hangGuard = std::chrono::minutes(2);
  return RunLstchk(options);
}

// The generations of `base` in the folder, oldest first (names of the day
// sort by their number).
inline std::vector<std::string> GenerationsIn(const std::string& folder, const std::string& base) {
  const std::regex pattern(std::regex_replace(base, std::regex(R"([.^$|()\[\]{}*+?\\-])"),
                                              R"(\$&)") +
                           R"(\.\d{4}-\d\d-\d\d(-([2-9]|\d\d+))?)");
  std::vector<std::pair<std::pair<std::string, int>, std::string>> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!std::regex_match(name, pattern)) continue;
    const std::string rest = name.substr(base.size() + 1);
    found.push_back({{rest.substr(0, 10), rest.size() > 10 ? std::stoi(rest.substr(11)) : 1},
                     name});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (const auto& f : found) names.push_back(f.second);
  return names;
}

// The names in a folder, sorted: what a refused run must leave as it was.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace lstchk::testing

#endif
