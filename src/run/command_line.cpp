/*
 * Reads lstchk's arguments in one pass into a CommandLine. A word that settles the command at once
 * returns a fresh CommandLine, without the names gathered so far. --lint and --unlisted are only
 * noted, because words after them can still matter; Settled judges at the end whether they go
 * together.
 */
#include "run/command_line.h"

namespace lstchk {

namespace {

// What an argument before "--" asks for; kCheck for a name.
Command OptionOf(const Text& word) {
  if (word == "--lint") return Command::kLint;
  if (word == "-h" || word == "--help") return Command::kHelp;
  if (word == "-V" || word == "--version") return Command::kVersion;
  if (word.size() > 2 && word.compare(0, 2, "--") == 0) return Command::kBadOption;
  return Command::kCheck;
}

constexpr char kUnlistedOption[] = "--unlisted";
constexpr char kUnlistedAssigned[] = "--unlisted=";

CommandLine Misused(const char* why) {
  CommandLine refused;
  refused.command = Command::kMisused;
  refused.badOption = why;
  return refused;
}

// The words given with --lint or --unlisted, checked once all are read.
CommandLine Settled(CommandLine line, bool lint) {
  // Covers both "--unlisted=" and an empty argument after --unlisted. It comes before the lint
  // test, so --lint with "--unlisted=" is answered with the missing file name.
  if (line.unlisted && line.unlistedPath.empty()) return Misused("--unlisted needs a file name");
  if (!lint) return line;
  if (line.unlisted) return Misused("--lint writes no file; --unlisted goes with a check");
  if (line.wordCount > 1) return Misused("--lint takes one listing at most");
  line.command = Command::kLint;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // Pointers into line, so that names land in their fields by number; the kMaxCommandWords test
  // below keeps the index at 2 or less.
  Text* const slots[kMaxCommandWords] = {&line.words.first, &line.words.second, &line.words.third};
  bool optionsEnded = false;
  bool lint = false;
  for (int i = 1; i < argc; ++i) {
    const Text word = argv[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && (word == kUnlistedOption || word.starts_with(kUnlistedAssigned))) {
      if (line.unlisted) return Misused("--unlisted is given twice");
      if (word == kUnlistedOption && i + 1 == argc) return Misused("--unlisted needs a file name");
      line.unlisted = true;
      // ++i takes the next argument whatever it looks like, even "--" or "-h". sizeof counts the
      // closing NUL, so less 1 it is 11, the length of "--unlisted=": "--unlisted=X.TXT" leaves
      // "X.TXT".
      line.unlistedPath = word == kUnlistedOption ? Text(argv[++i])
                                                  : word.substr(sizeof kUnlistedAssigned - 1);
      continue;
    }
    Command command = optionsEnded ? Command::kCheck : OptionOf(word);
    if (command == Command::kLint) {
      lint = true;
      continue;
    }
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
  return Settled(line, lint);
}

}  // namespace lstchk
