// What the tests of the three file names share: the refusal cases, run by
// one test body wherever they are listed, and the messages they print.
#ifndef LSTCHK_TESTS_RUN_NAMES_SUPPORT_H
#define LSTCHK_TESTS_RUN_NAMES_SUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "run/e2e_support.h"

namespace lstchk::testing {

inline const std::string kListing = CrLf({Entry("A.ZIP", "1")});

inline std::set<std::string> NamesIn(const Board& board) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(board.Path()))
    names.insert(std::filesystem::relative(e.path(), board.Path()).string());
  return names;
}

inline void MakeDl1(const Board& board) { std::filesystem::create_directory(board.Path("dl1")); }

inline void LinkAlias(const Board& board) {
  std::filesystem::create_hard_link(board.Path("master.fms"), board.Path("alias.fms"));
}

struct RefusalCase {
  const char* what;
  std::vector<std::string> arguments;  // "{dir}" stands for the board's path
  std::string out;
  const char* settings = nullptr;  // nullptr: the standard settings
  std::string input = "";
  void (*prepare)(const Board&) = nullptr;
  const char* listingFile = "master.fms";
};
inline void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

inline const std::string kIdentical = "Input and Output filenames cannot \r\nbe identical!\r\n";
inline const std::string kTrashClash = "Trashcan file cannot be the Input or Output file!\r\n";
inline const std::string kNewIsSettings = "Output file cannot be LSTCHK.CNF!\r\n";
inline const std::string kTrashIsSettings = "Trashcan file cannot be LSTCHK.CNF!\r\n";

}  // namespace lstchk::testing

#endif
