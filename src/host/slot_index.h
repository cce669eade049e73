// An index over a list of directories (the download directories): for each
// upper-cased name, which positions of the list hold an entry of that name.
// A name is answered by one probe of one eight-byte slot however many
// directories there are, whether it is there or not.
#ifndef LSTCHK_HOST_SLOT_INDEX_H
#define LSTCHK_HOST_SLOT_INDEX_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "host/os_files.h"

namespace lstchk {

// Storage for a table probed at random: from kHugePageBytes up, aligned to
// them and offered to the host's huge pages before it is filled.
template <typename T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <typename U>
  explicit HugePageAllocator(const HugePageAllocator<U>&) {}
  static bool Huge(size_t n) { return n * sizeof(T) >= kHugePageBytes; }
  T* allocate(size_t n) {
    if (!Huge(n)) return static_cast<T*>(::operator new(n * sizeof(T)));
    const size_t bytes = (n * sizeof(T) + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* p = ::operator new (bytes, std::align_val_t{kHugePageBytes});
    OsAdviseHugePages(p, bytes);
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    if (!Huge(n)) return ::operator delete(p);
    ::operator delete (p, std::align_val_t{kHugePageBytes});
  }
  bool operator==(const HugePageAllocator&) const = default;
};
template <typename T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;

// One bit per position, in the low bits of a slot.
constexpr int kMaxIndexedSlots = 50;

// Each slot holds the top bits of a name's UpperHash above the set of
// positions that hold it; 0 is an empty slot. Names that meet in one slot
// (the same top bits on one probe run) share their positions, so a set
// may hold more positions than a name is in, never fewer: the caller looks
// the name up in each position's own directory, which decides. A slot
// whose last position is taken out keeps its tag with no position, so that
// the probe runs through it stay whole; such slots go at the next Reset.
//
// Beside each slot, in an array of its own (loaded in parallel with the
// slot, not after it), the number of an entry of the lowest position's
// directory that bears the slot's name, so that a name found there costs
// no probe of that directory: the first entry added at the lowest
// position, or kNoEntry once that position was taken out. The caller
// checks the entry's name, which may be another name of the same slot.
struct SlotIndex {
  static constexpr uint64_t kPositions = (uint64_t{1} << kMaxIndexedSlots) - 1;
  static constexpr uint32_t kNoEntry = UINT32_MAX;
  HugePageVector<uint64_t> slots;
  HugePageVector<uint32_t> entries;
  size_t filled = 0;  // slots that are not empty

  // Empty, with room for n names: at most three quarters full, where a
  // probe run still mostly stays within one cache line of eight slots.
  void Reset(size_t n) {
    size_t size = 16;
    while (size * 3 < n * 4) size *= 2;
    slots.assign(size, 0);
    entries.assign(size, kNoEntry);
    filled = 0;
  }

  // Whether n more slots keep the table at most seven eighths full (names
  // come and go between builds without each change building it anew).
  bool HasRoomFor(size_t n) const { return (filled + n) * 8 <= slots.size() * 7; }

  // Records that position i holds a name of this UpperHash, as the given
  // entry of its directory.
  void Add(uint64_t upperHash, int i, uint32_t entry) {
    const uint64_t tag = upperHash & ~kPositions;
    const size_t mask = slots.size() - 1;
    size_t at = upperHash & mask;
    while (slots[at] != 0 && (slots[at] & ~kPositions) != tag) at = (at + 1) & mask;
    if (slots[at] == 0) ++filled;
    const uint64_t positions = slots[at] & kPositions;
    if (positions == 0 || i < std::countr_zero(positions)) entries[at] = entry;
    slots[at] |= tag | uint64_t{1} << i;
  }

  // Takes position i out of the slot of this UpperHash. Names of position
  // i that share the slot lose it too: the caller adds back every name the
  // position still holds.
  void Remove(uint64_t upperHash, int i) {
    if (slots.empty()) return;
    const uint64_t tag = upperHash & ~kPositions;
    const size_t mask = slots.size() - 1;
    for (size_t at = upperHash & mask; slots[at] != 0; at = (at + 1) & mask)
      if ((slots[at] & ~kPositions) == tag) {
        if (std::countr_zero(slots[at] & kPositions) == i) entries[at] = kNoEntry;
        slots[at] &= ~(uint64_t{1} << i);
        // Never empty again: a name of tag 0 leaves a slot that reads as
        // another tag's, with no position.
        if (slots[at] == 0) slots[at] = uint64_t{1} << kMaxIndexedSlots;
        return;
      }
  }

  // The positions that may hold a name of this UpperHash (none: 0), and
  // the entry of the lowest one's directory that may be it.
  struct Hit {
    uint64_t positions = 0;
    uint32_t entry = kNoEntry;
  };
  Hit Find(uint64_t upperHash) const {
    if (slots.empty()) return {};
    const uint64_t tag = upperHash & ~kPositions;
    const size_t mask = slots.size() - 1;
    for (size_t at = upperHash & mask;; at = (at + 1) & mask) {
      const uint64_t slot = slots[at];
      if (slot == 0) return {};
      if ((slot & ~kPositions) == tag) return {slot & kPositions, entries[at]};
    }
  }
  uint64_t PositionsOf(uint64_t upperHash) const { return Find(upperHash).positions; }
};

}  // namespace lstchk

#endif
