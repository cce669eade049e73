// The arguments on Windows: main's are in the ANSI code page, in which a
// name typed as CAFÉ.BBS would come out as another one, so the words are
// taken from the wide command line instead, split by the C runtime as it
// split main's, and converted to code page 437 as the console's keys are.
#include <windows.h>

#include <cstdio>
#include <string>

#include "run/arguments.h"
#include "screen/cp437.h"
#include "screen/standard_streams.h"

namespace {

// The C runtime's (msvcrt.dll's) split of the wide command line, by the
// rules that gave main its arguments; no header declares it. The words stay
// the runtime's.
struct CrtStartupInfo {
  int newMode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment,
                              int expandWildcards, CrtStartupInfo* startup);

}  // namespace

namespace lstchk {

namespace {

// The character at *at of a UTF-16 text, a pair of surrogates taken
// together; *at moves past it. A lone surrogate is itself.
char32_t NextCharacter(const wchar_t* word, size_t* at) {
  const char32_t first = static_cast<char16_t>(word[(*at)++]);
  if (first < 0xD800 || first > 0xDBFF) return first;
  const char32_t second = static_cast<char16_t>(word[*at]);
  if (second < 0xDC00 || second > 0xDFFF) return first;
  ++*at;
  return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

// The word in code page 437; false, with *missing set to the first
// character that page has no byte for (shown as "?" in *out), when it
// cannot be converted whole.
bool ToCodePage437(const wchar_t* word, Text* out, char32_t* missing) {
  bool whole = true;
  for (size_t at = 0; word[at] != L'\0';) {
    const char32_t character = NextCharacter(word, &at);
    const int byte = Cp437ByteOf(character);
    if (byte < 0 && whole) *missing = character;
    whole = whole && byte >= 0;
    *out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return whole;
}

Text CharacterName(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

// The system's help words, before a "--" ends the options.
bool IsHelpWord(const Text& word) { return word == "/?" || word == "-?"; }

}  // namespace

bool TakeArguments(int argc, char** argv, Arguments* out) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  CrtStartupInfo startup{0};
  if (__wgetmainargs(&count, &wide, &environment, 0, &startup) < 0 || wide == nullptr) {
    out->argv.assign(argv, argv + argc);
    return true;
  }
  // The program's own name is no name the program reads: it stays as main
  // has it, whatever characters its directory holds.
  out->words.assign(static_cast<size_t>(count > 1 ? count - 1 : 0), Text());
  bool taken = true;
  bool optionsEnded = false;
  for (int i = 1; i < count && taken; ++i) {
    Text& word = out->words[static_cast<size_t>(i - 1)];
    char32_t missing = 0;
    if (!ToCodePage437(wide[i], &word, &missing)) {
      WriteErrorLine(word + ": argument " + std::to_string(i) + " holds " + CharacterName(missing) +
                     ", which code page 437 has no character for");
      taken = false;
    }
    if (!optionsEnded && IsHelpWord(word)) word = "-h";
    optionsEnded = optionsEnded || word == "--";
  }
  if (!taken) return false;
  out->argv.assign(1, argc > 0 ? argv[0] : "");
  for (const Text& word : out->words) out->argv.push_back(word.c_str());
  return true;
}

}  // namespace lstchk
