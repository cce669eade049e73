/*
 * Turns lists of arguments into an argv, hands it to ParseCommandLine and compares the returned
 * CommandLine with what a table row expects. Two parameterized suites share that path: one covers
 * names, help, version and refused words, the other --unlisted and --lint. Each row travels
 * through GetParam into the one test body of its suite. The command is compared first, because it
 * decides which other fields are looked at.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lstchk {
namespace {

// A row for kHelp or kVersion leaves the words empty, and the test then expects a word count of 0
// even where names came first, as in "a b -h".
struct ParseCase {
  const char* what;
  std::vector<std::string> arguments;
  Command command;
  std::vector<Text> words;  // kCheck: the names; kBadOption, kExtraWord: the word refused
};
// GoogleTest finds this by the argument's namespace and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, TellsOptionsFromNames) {
  const ParseCase& c = GetParam();
  // The program's name takes place 0, as in main, but no null pointer closes the array, so the
  // parser has to go by the count.
  std::vector<const char*> argv{"lstchk"};
  // Taken by reference, since argv keeps pointers into the strings of the row; a copy would be
  // gone after each step.
  for (const std::string& a : c.arguments) argv.push_back(a.c_str());
  const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(line.command, c.command);
  if (c.command == Command::kBadOption || c.command == Command::kExtraWord) {
    // Only one word is reported: for "a b c d e" it is "d", the first beyond three names, not the
    // last.
    EXPECT_EQ(std::vector<Text>{line.badOption}, c.words);
    return;
  }
  std::vector<Text> words{line.words.first, line.words.second, line.words.third};
  // Cutting to the count tells an empty word from an absent one: one empty argument must give
  // {""}, no argument {}.
  words.resize(static_cast<size_t>(line.wordCount));
  EXPECT_EQ(words, c.words);
}

// Reading from the left, the first deciding word wins: "a b c --help d" is help, "a b c d --help"
// an extra word. The "\xff" stands apart from "c" because a hex escape would swallow that digit
// too.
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

// --unlisted takes its file from the next argument or after "=", and the
// file is no name; --lint takes one name at most and writes nothing.
struct OptionCase {
  const char* what;
  std::vector<std::string> arguments;
  Command command;
  std::vector<Text> words;  // the names, or kMisused: none
  // Empty can stand for none because "--unlisted=" is itself refused, so no accepted row has an
  // empty file.
  Text unlisted;            // the unlisted file; empty for none
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.what; }

class UpkeepOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(UpkeepOptionTest, TakesTheFileOrRefuses) {
  const OptionCase& c = GetParam();
  std::vector<const char*> argv{"lstchk"};
  for (const std::string& a : c.arguments) argv.push_back(a.c_str());
  const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(line.command, c.command);
  if (c.command == Command::kMisused) {
    // Only the presence of a reported word is checked here, not which one it is.
    EXPECT_FALSE(line.badOption.empty());
    return;
  }
  std::vector<Text> words{line.words.first, line.words.second, line.words.third};
  words.resize(static_cast<size_t>(line.wordCount));
  EXPECT_EQ(words, c.words);
  // The flag and the path must agree: without the option the flag is false and the path empty.
  EXPECT_EQ(line.unlisted, !c.unlisted.empty());
  EXPECT_EQ(line.unlistedPath, c.unlisted);
}

// The file after --unlisted may begin with a dash and does not use up one of the three names:
// "-NEW.TXT" is taken and a, b and c still fit.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UpkeepOptionTest,
    ::testing::Values(
        OptionCase{"UnlistedNextArgument",
                   {"--unlisted", "-NEW.TXT", "a", "b", "c"},
                   Command::kCheck,
                   {"a", "b", "c"},
                   "-NEW.TXT"},
        OptionCase{"UnlistedAssigned", {"a", "--unlisted=U.TXT"}, Command::kCheck, {"a"}, "U.TXT"},
        OptionCase{"UnlistedAfterDoubleDashIsAName",
                   {"--", "--unlisted=U"},
                   Command::kCheck,
                   {"--unlisted=U"},
                   ""},
        OptionCase{"UnlistedWithoutFile", {"a", "--unlisted"}, Command::kMisused, {}, ""},
        OptionCase{"UnlistedEmpty", {"--unlisted="}, Command::kMisused, {}, ""},
        OptionCase{"UnlistedTwice", {"--unlisted=A", "--unlisted=B"}, Command::kMisused, {}, ""},
        OptionCase{"Lint", {"--lint"}, Command::kLint, {}, ""},
        OptionCase{"LintAfterItsListing",
                   {"master.fms", "--lint"},
                   Command::kLint,
                   {"master.fms"},
                   ""},
        OptionCase{"LintTwoListings", {"--lint", "a", "b"}, Command::kMisused, {}, ""},
        OptionCase{"LintAndUnlisted", {"--lint", "--unlisted", "U"}, Command::kMisused, {}, ""}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.what; });

}  // namespace
}  // namespace lstchk
