#include "textio/exit_actions.h"

#include <atomic>

namespace lstchk {

namespace {

static_assert(std::atomic<ExitAction>::is_always_lock_free, "the handlers read the slots");

// The one piece of process-wide state of the ways out: a signal handler has
// no other way to reach what it must do.
std::atomic<ExitAction> slots[kExitSlotCount];

}  // namespace

void SetExitAction(ExitSlot slot, ExitAction action) { slots[slot].store(action); }

void RunExitActions() {
  for (auto& slot : slots) {
    ExitAction action = slot.exchange(nullptr);
    if (action != nullptr) action();
  }
}

}  // namespace lstchk
