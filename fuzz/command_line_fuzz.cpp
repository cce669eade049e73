// ParseCommandLine over arbitrary arguments (the input cut at NUL bytes).
// The first "--" ends the options; before it the first option word or a
// fourth name decides; --unlisted takes the next argument (or what follows
// "=") as its file and --lint asks for the listing's faults alone; without
// a deciding word, every other argument is a name, kept byte for byte, in
// order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "run/command_line.h"

namespace {

using lstchk::Command;
using lstchk::fuzz::Check;

Command OptionOf(const std::string& word) {
  if (word == "-h" || word == "--help") return Command::kHelp;
  if (word == "-V" || word == "--version") return Command::kVersion;
  if (word.size() > 2 && word.compare(0, 2, "--") == 0) return Command::kBadOption;
  return Command::kCheck;
}

// The arguments after the program name, split at NUL bytes.
std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  if (input.empty()) return args;
  for (size_t start = 0;;) {
    const size_t nul = input.find('\0', start);
    args.push_back(input.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) return args;
    start = nul + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args = Arguments(data, size);
  std::vector<const char*> argv{"lstchk"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const lstchk::CommandLine line =
      lstchk::ParseCommandLine(static_cast<int>(args.size() + 1), argv.data());

  // The same decision, word by word.
  Command expected = Command::kCheck;
  std::string refused;
  std::vector<std::string> names;
  bool optionsEnded = false;
  bool lint = false;
  bool unlisted = false;
  std::string unlistedPath;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && (word == "--unlisted" || word.rfind("--unlisted=", 0) == 0)) {
      if (unlisted || (word == "--unlisted" && i + 1 == args.size())) {
        expected = Command::kMisused;
        break;
      }
      unlisted = true;
      unlistedPath = word == "--unlisted" ? args[++i] : word.substr(11);
      continue;
    }
    if (!optionsEnded && word == "--lint") {
      lint = true;
      continue;
    }
    expected = optionsEnded ? Command::kCheck : OptionOf(word);
    if (expected == Command::kCheck && names.size() == 3) expected = Command::kExtraWord;
    if (expected != Command::kCheck) {
      refused = word;
      break;
    }
    names.push_back(word);
  }
  // --unlisted needs a file; --lint reads one listing and writes nothing.
  if (expected == Command::kCheck) {
    if ((unlisted && unlistedPath.empty()) || (lint && (unlisted || names.size() > 1)))
      expected = Command::kMisused;
    else if (lint) expected = Command::kLint;
  }
  Check(line.command == expected, "the first option word or fourth name decides");
  if (expected == Command::kBadOption || expected == Command::kExtraWord)
    Check(line.badOption == refused, "the word refused is the one that decided");
  if (expected != Command::kCheck && expected != Command::kLint) return 0;
  Check(line.unlisted == unlisted && line.unlistedPath == unlistedPath,
        "--unlisted takes its file as given");
  const std::vector<std::string> words{line.words.first, line.words.second, line.words.third};
  Check(line.wordCount == static_cast<int>(names.size()), "every name counts");
  for (size_t i = 0; i < 3; ++i)
    Check(words[i] == (i < names.size() ? names[i] : std::string()),
          "each name is its argument as given, those not given empty");
  return 0;
}
