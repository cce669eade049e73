#include "run/command_line.h"

#include <vector>

namespace lstchk {

namespace {

// The host hands the words over already split; joining them with single
// blanks gives back a tail in which an empty argument still counts as a
// separator of its own.
Text JoinWords(const std::vector<const char*>& words) {
  Text tail;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += words[i];
  }
  size_t start = tail.find_first_not_of(" \t");
  return start == Text::npos ? Text() : tail.substr(start);
}

// What an argument before "--" asks for; kCheck for a name.
Command OptionOf(const Text& word) {
  if (word == "-h" || word == "--help") return Command::kHelp;
  if (word == "-V" || word == "--version") return Command::kVersion;
  if (word.size() > 2 && word.compare(0, 2, "--") == 0) return Command::kBadOption;
  return Command::kCheck;
}

}  // namespace

Text CommandTailFromArgs(int argc, const char* const* argv) {
  return JoinWords(std::vector<const char*>(argv + (argc > 0 ? 1 : 0), argv + argc));
}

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

CommandWords SplitCommandTail(const Text& commandTail) {
  CommandWords words;
  int separators = 0;
  for (char c : commandTail) {
    if (c == ' ' || static_cast<unsigned char>(c) == 255) {
      ++separators;
      if (separators >= 3) break;  // nothing after the third separator is kept
      continue;
    }
    if (separators == 0) {
      words.first += c;
    } else if (separators == 1) {
      words.second += c;
    } else {
      words.third += c;
    }
  }
  return words;
}

}  // namespace lstchk
