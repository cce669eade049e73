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
  std::vector<const char*> names;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const Text word = argv[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    const Command command = optionsEnded ? Command::kCheck : OptionOf(word);
    if (command != Command::kCheck) {
      line.command = command;
      if (command == Command::kBadOption) line.badOption = word;
      return line;
    }
    names.push_back(argv[i]);
  }
  line.tail = JoinWords(names);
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
