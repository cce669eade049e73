// What the fault tests of both hosts share: the board they prepare, the
// entries they list, and the system's words for the refusals the program
// quotes on its standard error.
#ifndef LSTCHK_TESTS_RUN_FAULTS_SUPPORT_H
#define LSTCHK_TESTS_RUN_FAULTS_SUPPORT_H

#include <random>
#include <string>

#include "run/e2e_support.h"

namespace lstchk::testing {

inline constexpr char kRest[] = "  07-04-94  A file of the board";

inline std::string Repeated(const std::string& line, int count) {
  std::string bytes;
  bytes.reserve((line.size() + 2) * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) bytes += line + "\r\n";
  return bytes;
}

// The standard board with the listing given and FOUND.ZIP (5 bytes) in the
// first download directory.
inline void Prepare(Board& board, const std::string& listing) {
  board.WriteListing(listing);
  board.AddFile("dl1/FOUND.ZIP", 5);
}

// FOUND.ZIP's entry as the new listing carries it; any listed size.
inline std::string FoundEntry(const std::string& rest = kRest) {
  return Entry("FOUND.ZIP", "5", rest);
}
inline std::string ListedEntry(const std::string& name, const std::string& rest = kRest) {
  return Entry(name, "123", rest);
}

// The same bytes on every run and every host.
inline std::string Garbage(size_t size) {
  std::mt19937 random(19940704);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The system's words after "cannot create: " for a file that refuses
// writing and for a directory that is not there. Each host's own fault
// tests give them.
std::string AccessDeniedWords();
std::string NoSuchDirectoryWords();

}  // namespace lstchk::testing

#endif
