#include "run/command_line.h"

namespace lstchk {

namespace {

// What an argument before "--" asks for; kCheck for a name.
Command OptionOf(const Text& word) {
  if (word == "-h" || word == "--help") return Command::kHelp;
  if (word == "-V" || word == "--version") return Command::kVersion;
  if (word.size() > 2 && word.compare(0, 2, "--") == 0) return Command::kBadOption;
  return Command::kCheck;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  Text* const slots[kMaxCommandWords] = {&line.words.first, &line.words.second, &line.words.third};
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const Text word = argv[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    Command command = optionsEnded ? Command::kCheck : OptionOf(word);
    // A fourth name would be dropped, and a shell pattern that found more
    // listings than meant would have the next ones emptied as outputs.
    if (command == Command::kCheck && line.wordCount == kMaxCommandWords)
      command = Command::kExtraWord;
    if (command != Command::kCheck) {
      CommandLine refused;
      refused.command = command;
      if (command == Command::kBadOption || command == Command::kExtraWord)
        refused.badOption = word;
      return refused;
    }
    *slots[line.wordCount++] = word;
  }
  return line;
}

}  // namespace lstchk
