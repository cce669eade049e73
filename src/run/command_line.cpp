#include "run/command_line.h"

namespace lstchk {

Text CommandTailFromArgs(int argc, const char* const* argv) {
  // The host hands the words over already split; joining them with single
  // blanks gives back a tail in which an empty argument still counts as a
  // separator of its own.
  Text tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  size_t start = tail.find_first_not_of(" \t");
  return start == Text::npos ? Text() : tail.substr(start);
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
