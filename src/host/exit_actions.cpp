#include "host/exit_actions.h"

#include <atomic>

namespace lstchk {

namespace {

static_assert(std::atomic<ExitAction>::is_always_lock_free, "the handlers read the slots");

// Signal-handler state (exit_actions.h): the actions the handlers run.
std::atomic<ExitAction> slots[kExitSlotCount];

// The recording of a break during the scan, for the same reason.
static_assert(std::atomic<Break>::is_always_lock_free, "the handlers record the break");
std::atomic<bool> deferring{false};
std::atomic<Break> recorded{Break::kNone};

// The ending notice, which the handlers write: its two texts go together,
// so the lead is stored last and read first.
static_assert(std::atomic<const char*>::is_always_lock_free, "the handlers read the notice");
std::atomic<const char*> noticeLead{nullptr};
std::atomic<const char*> noticeTail{nullptr};

}  // namespace

void DeferBreaks(bool on) { deferring.store(on); }

bool RecordBreak(Break kind) {
  if (!deferring.load()) return false;
  Break none = Break::kNone;
  return recorded.compare_exchange_strong(none, kind);
}

Break RecordedBreak() { return recorded.load(); }

void SetExitAction(ExitSlot slot, ExitAction action) { slots[slot].store(action); }

void SetEndingNotice(const char* lead, const char* tail) {
  noticeLead.store(nullptr);
  noticeTail.store(tail);
  noticeLead.store(lead);
}

EndingNotice CurrentEndingNotice() {
  EndingNotice notice;
  notice.lead = noticeLead.load();
  notice.tail = noticeTail.load();
  return notice;
}

void RunExitActions() {
  for (auto& slot : slots) {
    ExitAction action = slot.exchange(nullptr);
    if (action != nullptr) action();
  }
}

}  // namespace lstchk
