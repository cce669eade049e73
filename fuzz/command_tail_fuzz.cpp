// The command tail: the arguments (the input cut at NUL bytes) joined with
// single blanks less the leading blanks and tabs, and its split into three
// words, where every blank and every byte 255 moves on to the next word.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "run/command_line.h"

namespace {

using lstchk::fuzz::Check;

bool IsSeparator(char c) { return c == ' ' || static_cast<unsigned char>(c) == 255; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> args{"lstchk"};
  for (size_t start = 0;;) {
    size_t nul = input.find('\0', start);
    args.push_back(input.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  if (input.empty()) args.pop_back();
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  std::string joined;
  for (size_t i = 1; i < args.size(); ++i) joined += (i > 1 ? " " : "") + args[i];
  joined.erase(0, joined.find_first_not_of(" \t") == std::string::npos
                      ? joined.size()
                      : joined.find_first_not_of(" \t"));
  std::string tail = lstchk::CommandTailFromArgs(static_cast<int>(args.size()), argv.data());
  Check(tail == joined,
        "the tail is the arguments joined with single blanks, less leading blanks and tabs");

  // The split of the raw input too, so that runs of separators are tried.
  for (const std::string* text : {&tail, &input}) {
    std::string words[3];
    size_t separators = 0;
    for (char c : *text) {
      if (IsSeparator(c)) {
        ++separators;
      } else if (separators < 3) {
        words[separators] += c;
      }
    }
    lstchk::CommandWords split = lstchk::SplitCommandTail(*text);
    Check(split.first == words[0] && split.second == words[1] && split.third == words[2],
          "every separator counts and bytes after the third are dropped");
  }
  return 0;
}
