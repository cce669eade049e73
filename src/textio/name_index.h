// An index from upper-cased names to the entries of one directory: open
// addressing over one flat array, so that a name that is not there (most
// lookups: a file is tried in directory after directory) costs about one
// cache line and no string comparison.
#ifndef LSTCHK_TEXTIO_NAME_INDEX_H
#define LSTCHK_TEXTIO_NAME_INDEX_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "textio/dos_name.h"

namespace lstchk {

inline bool SameUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperByte(a[i]) != UpperByte(b[i])) return false;
  return true;
}

struct NameIndex {
  // Each slot: the high 32 bits of the name's hash, and the entry number
  // plus one in the low 32 bits; 0 is an empty slot.
  std::vector<uint64_t> slots;

  void Clear() { slots.clear(); }

  // Makes room for n names, dropping what was there: at most three
  // quarters full, where a probe run still mostly stays within one cache
  // line of eight slots (and the names looked for here are mostly there:
  // the list's index asked only the directories that may hold them).
  void Reset(size_t n) {
    size_t size = 16;
    while (size * 3 < n * 4) size *= 2;
    slots.assign(size, 0);
  }

  // Visits the slots a hash probes until visit returns true or an empty
  // slot ends the run; returns the entry number visit accepted, or -1.
  template <typename Accept>
  int32_t Probe(uint64_t hash, Accept&& accept) const {
    if (slots.empty()) return -1;
    size_t mask = slots.size() - 1;
    uint32_t tag = static_cast<uint32_t>(hash >> 32);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      uint64_t slot = slots[i];
      if (slot == 0) return -1;
      if (static_cast<uint32_t>(slot >> 32) == tag) {
        int32_t entry = static_cast<int32_t>(static_cast<uint32_t>(slot) - 1);
        if (accept(entry)) return entry;
      }
    }
  }

  void Insert(uint64_t hash, int32_t entry) {
    size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = (hash >> 32 << 32) | (static_cast<uint64_t>(entry) + 1);
  }
};

}  // namespace lstchk

#endif
