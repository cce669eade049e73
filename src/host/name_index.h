// An index from upper-cased names to the entries of one directory: open
// addressing over one flat array of entry numbers, four bytes a slot, so
// that it costs about ten bytes a name; a probe compares the entry's hash
// before its name.
#ifndef LSTCHK_HOST_NAME_INDEX_H
#define LSTCHK_HOST_NAME_INDEX_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/dos_name.h"

namespace lstchk {

inline bool SameUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperByte(a[i]) != UpperByte(b[i])) return false;
  return true;
}

struct NameIndex {
  // Each slot: the entry number plus one; 0 is an empty slot. The caller's
  // entries hold the names' hashes, which its accept compares first.
  std::vector<uint32_t> slots;

  void Clear() { slots.clear(); }

  // Makes room for n names, dropping what was there.
  void Reset(size_t n) {
    size_t size = 16;
    while (size < n * 2) size *= 2;  // at most half full: short probe runs
    slots.assign(size, 0);
  }

  // Visits the entries on the slots a hash probes until accept returns
  // true or an empty slot ends the run; returns the entry number accept
  // took, or -1.
  template <typename Accept>
  int32_t Probe(uint64_t hash, Accept&& accept) const {
    if (slots.empty()) return -1;
    size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const uint32_t slot = slots[i];
      if (slot == 0) return -1;
      const auto entry = static_cast<int32_t>(slot - 1);
      if (accept(entry)) return entry;
    }
  }

  void Insert(uint64_t hash, int32_t entry) {
    size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = static_cast<uint32_t>(entry) + 1;
  }
};

}  // namespace lstchk

#endif
