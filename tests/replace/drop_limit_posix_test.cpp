/*
 * Checks the reading of a drop limit, the reading of the counts line that the limit is held
 * against, the sentence given when the limit is passed, and the command line that carries it. A
 * limit's text becomes a kind and a value, a counts line becomes four numbers, and DropExcess
 * joins the two into either an empty string or the reason for refusing. The cases call the parsers
 * directly, so no process or file is involved.
 */
#include "replace/drop_limit.h"

#include <gtest/gtest.h>

#include "replace/replace_options.h"

namespace lstchk::replace {
namespace {

TEST(DropLimit, ReadsCountsPercentagesAndAllAndNothingElse) {
  EXPECT_EQ(ParseDropLimit("12")->kind, DropLimit::Kind::kCount);
  EXPECT_EQ(ParseDropLimit("12")->value, 12u);
  EXPECT_EQ(ParseDropLimit("0%")->kind, DropLimit::Kind::kPercent);
  EXPECT_EQ(ParseDropLimit("100%")->value, 100u);
  EXPECT_EQ(ParseDropLimit("all")->kind, DropLimit::Kind::kAll);
  // A percentage stops at 100 and takes whole digits only, "all" must be in lower case, and the
  // last number, at twenty nines, is too large for 64 bits and is refused rather than wrapped.
  for (const char* bad :
       {"", "%", "101%", "-1", "5.5%", "5 %", "ALL", "1e3", "99999999999999999999"})
    EXPECT_FALSE(ParseDropLimit(bad)) << bad;
}

TEST(DropLimit, ReadsOnlyACountsLineWhoseNumbersAddUp) {
  // The numbers agree, as 1530 + 385 = 1915 and 7 is no more than 1530. The trailing carriage
  // return is accepted, while a trailing blank is refused below.
  auto counts =
      ParseCountsLine("Entries checked: 1915; found: 1530 (updated: 7); not found: 385.\r");
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->checked, 1915u);
  EXPECT_EQ(counts->found, 1530u);
  EXPECT_EQ(counts->updated, 7u);
  EXPECT_EQ(counts->notFound, 385u);
  for (const char* bad : {
           "Entries checked: 10; found: 8 (updated: 0); not found: 3.",  // 8 + 3 != 10
           "Entries checked: 10; found: 8 (updated: 9); not found: 2.",  // more updated than found
           "Entries checked: 10; found: 8 (updated: 0); not found: 2. ",
           "Entries checked: 1,000; found: 1,000 (updated: 0); not found: 0.",
           "Entries checked: 10; found: 8; not found: 2.",
           "entries checked: 10; found: 8 (updated: 0); not found: 2.",
       })
    EXPECT_FALSE(ParseCountsLine(bad)) << bad;
}

TEST(DropLimit, RefusesOnlyPastTheLimitAndSaysBy) {
  const Counts counts{1915, 1530, 0, 385};
  // An empty excess means that the counts are within the limit.
  struct Case {
    const char* limit;
    Counts counts;
    const char* excess;
  } cases[] = {
      {"5%", counts, "385 of 1915 entries (20 %) are not found, more than --max-drop=5%"},
      {"20%", counts, "385 of 1915 entries (20.1 %) are not found, more than --max-drop=20%"},
      {"21%", counts, ""},
      {"384", counts, "385 of 1915 entries (20 %) are not found, more than --max-drop=384"},
      {"385", counts, ""},
      {"all", Counts{10, 0, 0, 10}, ""},
      {"5%", Counts{100, 95, 0, 5}, ""},  // exactly 5 % is within
      {"5%", Counts{100, 94, 0, 6},
       "6 of 100 entries (6 %) are not found, more than --max-drop=5%"},
      {"0%", Counts{0, 0, 0, 0}, ""},
      {"0", Counts{3, 2, 0, 1}, "1 of 3 entries (33 %) are not found, more than --max-drop=0"},
      {"0%", Counts{100000, 99999, 0, 1},
       "1 of 100000 entries (0.001 %) are not found, more than --max-drop=0%"},
  };
  // The share gets more digits when rounding would hide the excess: 385 / 1915 is about 20.1 %,
  // shown as 20 % against 5% but as 20.1 % against 20%. An empty listing, 0 of 0, passes even 0%.
  for (const Case& c : cases)
    EXPECT_EQ(DropExcess(c.counts, *ParseDropLimit(c.limit)), c.excess) << c.limit;
}

TEST(ReplaceOptions, TakesTheOptionsAndTwoOrThreeNames) {
  ReplaceOptions options;
  std::string fault;
  // After "--" everything is a name, so "--keep=4" becomes the new listing and keep stays 3.
  ASSERT_TRUE(ParseReplaceOptions({"--keep=3", "--max-drop=all", "--wait=0", "--", "-a b.fms",
                                   "--keep=4", "t"},
                                  &options, &fault));
  EXPECT_EQ(options.keep, 3);
  EXPECT_EQ(options.waitSeconds, 0);
  EXPECT_EQ(options.maxDrop.kind, DropLimit::Kind::kAll);
  EXPECT_EQ(options.listing, "-a b.fms");
  EXPECT_EQ(options.newListing, "--keep=4");
  EXPECT_EQ(options.trash, "t");

  ReplaceOptions defaults;
  ASSERT_TRUE(ParseReplaceOptions({"master.fms", "NEWFILES.LST"}, &defaults, &fault));
  EXPECT_EQ(defaults.trash, "NOTFOUND.TXT");
  EXPECT_EQ(defaults.keep, 7);
  EXPECT_EQ(defaults.maxDrop.spelling, "5%");

  const std::vector<std::vector<std::string>> bad = {{"a"},
                                                     {"a", "b", "c", "d"},
                                                     {"--keep=0", "a", "b"},
                                                     {"--max-drop=x", "a", "b"},
                                                     {"-x", "a", "b"},
                                                     {"a", "b\\c"},
                                                     {"C:A", "b"},
                                                     {"--wait=-1", "a", "b"}};
  for (const auto& args : bad) {
    ReplaceOptions ignored;
    // Cleared so that each refusal has to supply its own message, not pass on the one before.
    fault.clear();
    EXPECT_FALSE(ParseReplaceOptions(args, &ignored, &fault)) << args.front();
    EXPECT_FALSE(fault.empty());
  }
}

}  // namespace
}  // namespace lstchk::replace
