// The names lstchk-replace gives the listings and trash files it keeps, one
// generation for each replacement, and which names each file claims.
#ifndef LSTCHK_REPLACE_GENERATIONS_H
#define LSTCHK_REPLACE_GENERATIONS_H

#include <cstdint>
#include <string>
#include <vector>

namespace lstchk::replace {

// The generation of `base` made on `date` (YYYY-MM-DD): "base.DATE" for the
// first of that day, "base.DATE-N" for the N-th (N from 2 on).
std::string GenerationName(const std::string& base, const std::string& date, int number);

// The number the day's next generation of `base` takes: one past the
// highest among the names (1 for the day's first).
int NextGenerationNumber(const std::string& base, const std::string& date,
                         const std::vector<std::string>& names);

// Of the names in a folder, those of base's generations that are not among
// the `keep` newest (by date, then by number), oldest first. Only names of
// exactly that form count: "base.2027-01-04", "base.2027-01-04-2".
std::vector<std::string> GenerationsPastKeep(const std::string& base,
                                             const std::vector<std::string>& names, int keep);

// A file that lstchk-replace reads, writes or keeps, by its folder (the
// folder's device and inode) and its name there.
struct Role {
  uint64_t folderDevice = 0;
  uint64_t folderInode = 0;
  std::string base;
  bool listing = false;  // the listing also claims base.old and base.old.tmp
};

// Whether `name` is a name that `owner` claims: its own, a generation of
// it, or (for the listing) its .old link and that link's temporary. Names
// are compared without regard to case, as lstchk finds its files.
bool Claims(const Role& owner, const Role& name);

// The names differ only in case.
bool SameButCase(const std::string& a, const std::string& b);

}  // namespace lstchk::replace

#endif
