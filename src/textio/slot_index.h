// An index over a list of directories (the download directories): for each
// upper-cased name, which positions of the list hold an entry of that name.
// A name that is in none of them, most of a listing's misses, costs one
// probe however many directories there are.
#ifndef LSTCHK_TEXTIO_SLOT_INDEX_H
#define LSTCHK_TEXTIO_SLOT_INDEX_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/name_index.h"

namespace lstchk {

// One bit per position: a list holds at most this many directories.
constexpr int kMaxIndexedSlots = 64;

struct SlotIndex {
  struct Name {
    std::string upper;   // the name, upper-cased
    uint64_t slots = 0;  // bit i: position i holds it
  };
  std::vector<Name> names;
  NameIndex byUpper;  // UpperHash -> names

  // Empty, with room for n distinct names.
  void Reset(size_t n) {
    names.clear();
    names.reserve(n);
    byUpper.Reset(n);
  }

  // Records that position `slot` holds the name (hashed by UpperHash).
  void Add(std::string_view name, uint64_t upperHash, int slot) {
    const uint64_t bit = uint64_t{1} << slot;
    const int32_t at = Find(name, upperHash);
    if (at >= 0) {
      names[at].slots |= bit;
      return;
    }
    Name added{std::string(name), bit};
    for (char& c : added.upper) c = UpperByte(c);
    byUpper.Insert(upperHash, static_cast<int32_t>(names.size()));
    names.push_back(std::move(added));
  }

  // The positions that hold the name, 0 when none does.
  uint64_t SlotsOf(std::string_view name, uint64_t upperHash) const {
    const int32_t at = Find(name, upperHash);
    return at < 0 ? 0 : names[at].slots;
  }

  // The entry of names holding the name, or -1.
  int32_t Find(std::string_view name, uint64_t upperHash) const {
    return byUpper.Probe(upperHash,
                         [&](int32_t at) { return SameUpper(names[at].upper, name); });
  }
};

}  // namespace lstchk

#endif
