#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lstchk {
namespace {

struct SplitCase {
  const char* what;
  Text tail;
  Text first, second, third;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.what; }

class SplitCommandTailTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandTailTest, GivesTheThreeWords) {
  const SplitCase& c = GetParam();
  CommandWords words = SplitCommandTail(c.tail);
  EXPECT_EQ(words.first, c.first);
  EXPECT_EQ(words.second, c.second);
  EXPECT_EQ(words.third, c.third);
}

const Text k255(1, '\xff');

INSTANTIATE_TEST_SUITE_P(
    Tails, SplitCommandTailTest,
    ::testing::Values(
        SplitCase{"Empty", "", "", "", ""}, SplitCase{"OneWord", "a.fms", "a.fms", "", ""},
        SplitCase{"TwoWords", "a.fms b.fms", "a.fms", "b.fms", ""},
        SplitCase{"ThreeWords", "a.fms b.fms c.txt", "a.fms", "b.fms", "c.txt"},
        SplitCase{"FourthWordDropped", "a b c d", "a", "b", "c"},
        SplitCase{"TrailingBlanksChangeNothing", "a b c   ", "a", "b", "c"},
        SplitCase{"DoubleBlankAfterFirstMovesOnToTrash", "a  c", "a", "", "c"},
        SplitCase{"DoubleBlankAfterSecondDropsTheThird", "a b  c", "a", "b", ""},
        SplitCase{"ThreeBlanksAfterFirstDropTheRest", "a   b", "a", "", ""},
        SplitCase{"Byte255Separates", "a" + k255 + "b" + k255 + "c", "a", "b", "c"},
        SplitCase{"Byte255First", k255 + "a", "", "a", ""},
        SplitCase{"Byte255AndBlankBothCount", "a" + k255 + " c", "a", "", "c"},
        SplitCase{"TabIsPartOfTheWord", "a\tb c", "a\tb", "c", ""},
        SplitCase{"CaseAndOtherBytesKept", "Lower.Fms \x01\x80 x", "Lower.Fms", "\x01\x80", "x"}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.what; });

struct TailCase {
  const char* what;
  std::vector<std::string> arguments;  // after the program name
  Text tail;
};
void PrintTo(const TailCase& c, std::ostream* os) { *os << c.what; }

class CommandTailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTailTest, JoinsTheArgumentsWithSingleBlanks) {
  const TailCase& c = GetParam();
  std::vector<const char*> argv{"lstchk"};
  for (const std::string& a : c.arguments) argv.push_back(a.c_str());
  EXPECT_EQ(CommandTailFromArgs(static_cast<int>(argv.size()), argv.data()), c.tail);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandTailTest,
    ::testing::Values(TailCase{"None", {}, ""}, TailCase{"Three", {"a", "b", "c"}, "a b c"},
                      TailCase{"EmptyArgumentGivesTwoBlanks", {"a", "", "c"}, "a  c"},
                      TailCase{"LeadingBlanksAndTabsRemoved", {" \t a", "b"}, "a b"},
                      TailCase{"LeadingEmptyArgumentRemoved", {"", "a"}, "a"},
                      TailCase{"OnlyBlanksIsEmpty", {" ", "\t", ""}, ""},
                      TailCase{"TrailingBlanksKept", {"a", ""}, "a "},
                      TailCase{"BlanksInsideAnArgumentKept", {"a  b"}, "a  b"}),
    [](const ::testing::TestParamInfo<TailCase>& info) { return info.param.what; });

struct ParseCase {
  const char* what;
  std::vector<std::string> arguments;
  Command command;
  std::vector<Text> words;  // kCheck: the names; kBadOption, kExtraWord: the word refused
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, TellsOptionsFromNames) {
  const ParseCase& c = GetParam();
  std::vector<const char*> argv{"lstchk"};
  for (const std::string& a : c.arguments) argv.push_back(a.c_str());
  const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(line.command, c.command);
  if (c.command == Command::kBadOption || c.command == Command::kExtraWord) {
    EXPECT_EQ(std::vector<Text>{line.badOption}, c.words);
    return;
  }
  std::vector<Text> words{line.words.first, line.words.second, line.words.third};
  words.resize(static_cast<size_t>(line.wordCount));
  EXPECT_EQ(words, c.words);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseCommandLineTest,
    ::testing::Values(
        ParseCase{"None", {}, Command::kCheck, {}},
        ParseCase{"EachArgumentIsOneWord",
                  {"a b",
                   "\xff"
                   "c",
                   "  d\t"},
                  Command::kCheck,
                  {"a b",
                   "\xff"
                   "c",
                   "  d\t"}},
        ParseCase{"EmptyArgumentsAreEmptyWords", {"", "", "c"}, Command::kCheck, {"", "", "c"}},
        ParseCase{"OneEmptyArgumentIsAWord", {""}, Command::kCheck, {""}},
        ParseCase{"DoubleDashDropped", {"--", "a", "b"}, Command::kCheck, {"a", "b"}},
        ParseCase{"DoubleDashAfterAName", {"a", "--", "-h"}, Command::kCheck, {"a", "-h"}},
        ParseCase{"SecondDoubleDashIsAName", {"--", "--", "b"}, Command::kCheck, {"--", "b"}},
        ParseCase{"SingleDashWordsAreNames",
                  {"-x", "-", "-help"},
                  Command::kCheck,
                  {"-x", "-", "-help"}},
        ParseCase{"HelpAnywhere", {"a", "b", "-h"}, Command::kHelp, {}},
        ParseCase{"VersionBeforeABadOption", {"--version", "--bogus"}, Command::kVersion, {}},
        ParseCase{"BadOptionBeforeHelp",
                  {"--bogus=1", "--help"},
                  Command::kBadOption,
                  {"--bogus=1"}},
        ParseCase{"OptionsAfterDoubleDashAreNames",
                  {"--", "--help", "--bogus"},
                  Command::kCheck,
                  {"--help", "--bogus"}},
        ParseCase{"FourthWordRefused", {"a", "b", "c", "d", "e"}, Command::kExtraWord, {"d"}},
        ParseCase{"EmptyFourthWordRefused", {"a", "", "", ""}, Command::kExtraWord, {""}},
        ParseCase{"FourthWordAfterDoubleDash",
                  {"--", "a", "b", "c", "-h"},
                  Command::kExtraWord,
                  {"-h"}},
        ParseCase{"HelpBeforeAFourthWord", {"a", "b", "c", "--help", "d"}, Command::kHelp, {}},
        ParseCase{"FourthWordBeforeHelp",
                  {"a", "b", "c", "d", "--help"},
                  Command::kExtraWord,
                  {"d"}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.what; });

}  // namespace
}  // namespace lstchk
