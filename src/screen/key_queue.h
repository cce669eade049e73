// The keys read from the keyboard and not yet taken. Owned by input.cpp.
#ifndef LSTCHK_SCREEN_KEY_QUEUE_H
#define LSTCHK_SCREEN_KEY_QUEUE_H

#include <cstdint>

namespace lstchk {

constexpr int kKeyQueueSize = 64;

// A plain byte, or kExtendedKey plus a PC scan code, in the order typed.
struct KeyQueue {
  uint16_t keys[kKeyQueueSize] = {};
  int head = 0;
  int count = 0;
  int64_t lastReadNs = 0;  // when the keyboard was last read
  int pollsUnclocked = 0;  // PollKey calls since it last read the clock, cyclic
};

}  // namespace lstchk

#endif
