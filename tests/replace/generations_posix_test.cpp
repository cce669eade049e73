/*
 * Checks which dated copies of a file count as its generations, which of them fall past the number
 * to keep, and which names a file claims for itself. Deletion and name clashes both depend on that
 * pattern, so near misses are tested beside true matches.
 */
#include "replace/generations.h"

#include <gtest/gtest.h>

namespace lstchk::replace {
namespace {

TEST(Generations, DeletesOnlyTheOldestOfExactlyTheirPattern) {
  const std::vector<std::string> names = {"m.fms.2027-01-04-10", "m.fms.2027-01-04",
                                          "m.fms.2027-01-04-2", "m.fms.2026-12-31",
                                          "m.fms.2027-01-04-9",
                                          // not generations of m.fms: kept whatever their age
                                          "m.fms.2020-01-01.bak", "m.fms.2020-1-01",
                                          "m.fms.2020-01-01-1", "m.fms.2020-01-01-02",
                                          "M.FMS.2020-01-01", "xm.fms.2020-01-01", "m.fms.old",
                                          "m.fms"};
  // Five names match, ordered by day and then by number as a number: 2026-12-31, 2027-01-04, -2,
  // -9, -10. Keeping three leaves the first two to delete; sorted as text, -10 would come before
  // -2.
  EXPECT_EQ(GenerationsPastKeep("m.fms", names, 3),
            (std::vector<std::string>{"m.fms.2026-12-31", "m.fms.2027-01-04"}));
  EXPECT_TRUE(GenerationsPastKeep("m.fms", names, 5).empty());
  // The first of a day has no number, which is why -1 above is no generation.
  EXPECT_EQ(GenerationName("m.fms", "2027-01-04", 1), "m.fms.2027-01-04");
  EXPECT_EQ(GenerationName("m.fms", "2027-01-04", 3), "m.fms.2027-01-04-3");
}

TEST(Generations, TheListingClaimsItsGenerationsAndOldInAnyCase) {
  // The last field makes the difference here: with true the name also claims its .old and
  // .old.tmp, with false just itself and its generations.
  const Role listing{1, 2, "master.fms", true};
  const Role trash{1, 2, "NOTFOUND.TXT", false};
  for (const char* claimed : {"master.fms", "MASTER.FMS", "master.fms.old", "master.fms.old.tmp",
                              "Master.Fms.2027-01-04-3"})
    EXPECT_TRUE(Claims(listing, Role{1, 2, claimed, false})) << claimed;
  for (const char* free : {"master.fms.bak", "NEWFILES.LST", "master.fm"})
    EXPECT_FALSE(Claims(listing, Role{1, 2, free, false})) << free;
  EXPECT_FALSE(Claims(listing, Role{1, 3, "master.fms", false}));  // another folder
  EXPECT_FALSE(Claims(trash, Role{1, 2, "NOTFOUND.TXT.old", false}));
  EXPECT_TRUE(Claims(trash, Role{1, 2, "notfound.txt.2027-01-04", false}));
}

}  // namespace
}  // namespace lstchk::replace
