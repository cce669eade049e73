#include "textio/line_buffer.h"

#include <cstring>

#include "textio/error_numbers.h"

namespace lstchk {

namespace {

static_assert(std::atomic<size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<int64_t>::is_always_lock_free &&
                  std::atomic<const char*>::is_always_lock_free,
              "the exit actions read these from a signal handler");

constexpr auto kRelaxed = std::memory_order_relaxed;

// The output files the exit actions reach. The one mutable global of the
// writer: a signal handler has no other way to them.
constexpr int kMaxLineBuffers = 64;
std::atomic<LineBuffer*> registered[kMaxLineBuffers];

constexpr char kLineEnd[2] = {'\r', '\n'};

// Everything before this is complete in memory for a handler that runs
// after it.
void Publish() { std::atomic_signal_fence(std::memory_order_release); }
void Observe() { std::atomic_signal_fence(std::memory_order_acquire); }

// --- The main flow ---------------------------------------------------------

void TakeOff(LineBuffer& buffer, const OsPiece* parts, int count) {
  Flight& flight = buffer.flight;
  flight.first.store(parts[0].bytes, kRelaxed);
  flight.firstLen.store(parts[0].size, kRelaxed);
  flight.second.store(count > 1 ? parts[1].bytes : nullptr, kRelaxed);
  flight.secondLen.store(count > 1 ? parts[1].size : 0, kRelaxed);
  flight.offset.store(buffer.offset, kRelaxed);
  Publish();
  buffer.inFlight.store(true, kRelaxed);
  Publish();
}

// Drops the n bytes written from the front of the pieces.
void Advance(OsPiece*& parts, int& count, size_t n) {
  while (count > 0 && n >= parts->size) {
    n -= parts->size;
    ++parts;
    --count;
  }
  if (count > 0) {
    parts->bytes += n;
    parts->size -= n;
  }
}

// Writes the pieces whole, offering again what a short write left. The
// bytes written are counted (in `written` too when they come from the
// block) before the flight ends, so a handler never sends them again.
int WriteAll(LineBuffer& buffer, OsPiece* parts, int count, bool fromBlock) {
  while (count > 0) {
    TakeOff(buffer, parts, count);
    OsError failed;
    const int64_t n = OsWrite(buffer.handle, parts, count, &failed);
    Publish();
    if (n > 0) {
      buffer.offset += n;
      if (fromBlock) buffer.written.fetch_add(static_cast<size_t>(n), kRelaxed);
    }
    Publish();
    buffer.inFlight.store(false, kRelaxed);
    Publish();
    // A write that stores nothing after a short one is a full disk.
    if (n <= 0) {
      if (n == 0) failed = OsError{kDiskFull, OsCodeOf(OsReason::kNoSpace)};
      buffer.failedCode = failed.code;
      return failed.number;
    }
    Advance(parts, count, static_cast<size_t>(n));
  }
  return kNoError;
}

// --- The exit action -------------------------------------------------------

// The rest of the write the main flow was inside of, from what the file
// offset says landed already.
void FinishFlight(const LineBuffer& buffer) {
  if (!buffer.regularFile) return;
  const Flight& flight = buffer.flight;
  const int64_t now = OsPositionOnExit(buffer.handle);
  if (now < 0) return;
  const char* first = flight.first.load(kRelaxed);
  const char* second = flight.second.load(kRelaxed);
  size_t firstLen = flight.firstLen.load(kRelaxed);
  size_t secondLen = flight.secondLen.load(kRelaxed);
  const int64_t landed = now - flight.offset.load(kRelaxed);
  if (landed < 0 || static_cast<uint64_t>(landed) > firstLen + secondLen) return;
  auto skip = static_cast<size_t>(landed);
  const size_t fromFirst = skip < firstLen ? skip : firstLen;
  first += fromFirst;
  firstLen -= fromFirst;
  skip -= fromFirst;
  OsWriteOnExit(buffer.handle, first, firstLen);
  OsWriteOnExit(buffer.handle, second + skip, secondLen - skip);
}

void FlushOnExit(LineBuffer& buffer) {
  Observe();
  if (buffer.inFlight.load(kRelaxed)) {
    Observe();
    FinishFlight(buffer);
  } else {
    const size_t written = buffer.written.load(kRelaxed);
    const size_t committed = buffer.committed.load(kRelaxed);
    Observe();
    if (written < committed)
      OsWriteOnExit(buffer.handle, buffer.bytes.get() + written, committed - written);
  }
  // Nothing is left for a second call.
  buffer.inFlight.store(false, kRelaxed);
  buffer.written.store(buffer.committed.load(kRelaxed), kRelaxed);
}

}  // namespace

LineBuffer::LineBuffer(OsHandle handle, bool regularFile)
    : handle(handle), regularFile(regularFile),
      bytes(std::make_unique_for_overwrite<char[]>(kLineBufferBytes)) {
  Publish();
  for (std::atomic<LineBuffer*>& slot : registered) {
    if (slot.load(kRelaxed) == nullptr) {
      slot.store(this, kRelaxed);
      break;
    }
  }
  Publish();
}

LineBuffer::~LineBuffer() {
  for (std::atomic<LineBuffer*>& slot : registered) {
    if (slot.load(kRelaxed) == this) slot.store(nullptr, kRelaxed);
  }
  Publish();
}

int AppendLine(LineBuffer& buffer, const char* text, size_t size) {
  int error = kNoError;
  size_t committed = buffer.committed.load(kRelaxed);
  if (size + sizeof kLineEnd > kLineBufferBytes - committed) {
    error = FlushLines(buffer);
    committed = 0;
  }
  if (size + sizeof kLineEnd > kLineBufferBytes) {
    OsPiece parts[2] = {{text, size}, {kLineEnd, sizeof kLineEnd}};
    const int failed = WriteAll(buffer, parts, 2, false);
    return error != kNoError ? error : failed;
  }
  char* end = buffer.bytes.get() + committed;
  if (size > 0) std::memcpy(end, text, size);
  std::memcpy(end + size, kLineEnd, sizeof kLineEnd);
  Publish();
  buffer.committed.store(committed + size + sizeof kLineEnd, kRelaxed);
  Publish();
  return error;
}

int FlushLines(LineBuffer& buffer) {
  const size_t written = buffer.written.load(kRelaxed);
  const size_t committed = buffer.committed.load(kRelaxed);
  int error = kNoError;
  if (written < committed) {
    OsPiece part{buffer.bytes.get() + written, committed - written};
    error = WriteAll(buffer, &part, 1, true);
  }
  // `committed` first: a handler between the two stores sees nothing to
  // write, never the whole block again.
  buffer.committed.store(0, kRelaxed);
  Publish();
  buffer.written.store(0, kRelaxed);
  Publish();
  return error;
}

void FlushLinesOnExit() {
  for (std::atomic<LineBuffer*>& slot : registered) {
    LineBuffer* buffer = slot.load(kRelaxed);
    Observe();
    if (buffer != nullptr) FlushOnExit(*buffer);
  }
}

}  // namespace lstchk
