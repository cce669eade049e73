// The standard input side of the console: ReadLine and PollKey, from the
// keyboard when the standard input is the terminal, else byte by byte.
#include "host/clock.h"
#include "screen/keys.h"
#include "screen/renderer.h"
#include "screen/screen.h"
#include "screen/standard_streams.h"

namespace lstchk {

namespace {

constexpr size_t kLongestLine = 127;
// A redirected answer this long without a line end will never end (a
// device such as /dev/zero): it is taken as the end of the input.
constexpr size_t kLongestRedirectedLine = size_t{64} << 10;
constexpr uint16_t kBreakKey = 3;
constexpr int64_t kKeyReadNs = 1'000'000;
// A scan polls once a listing line, a line in well under a microsecond:
// the clock, which decides the frames and the keyboard reads, is read once
// in so many polls, which delays either by a few microseconds at most.
constexpr int kPollsPerClockRead = 16;

// --- The keyboard (the standard input is the terminal) ---

// Reads what is waiting into the key queue, when it is empty.
void ReadWaitingKeys(Screen& screen) {
  KeyQueue& queue = screen.keys;
  if (queue.count > 0) return;
  queue.head = 0;
  queue.count = ReadTerminalKeys(screen.terminal, queue.keys, kKeyQueueSize);
}

uint16_t TakeKey(KeyQueue& queue) {
  const uint16_t key = queue.keys[queue.head];
  queue.head = (queue.head + 1) % kKeyQueueSize;
  --queue.count;
  return key;
}

Text KeyText(uint16_t key) {
  if (key >= kExtendedKey) {
    Text text(2, '\0');
    text[1] = static_cast<char>(key - kExtendedKey);
    return text;
  }
  return Text(1, static_cast<char>(key));
}

// Waits for the next key, drawing the screen first; false when the
// terminal is gone.
bool WaitForKey(Screen& screen, uint16_t& key) {
  while (screen.keys.count == 0) {
    FlushScreen(screen);
    if (!WaitForTerminalInput(screen.terminal)) return false;
    ReadWaitingKeys(screen);
  }
  key = TakeKey(screen.keys);
  return true;
}

Text ReadKeyboardLine(Screen& screen) {
  Text line;
  uint16_t key = 0;
  for (;;) {
    if (!WaitForKey(screen, key)) {
      screen.inputEnded = true;
      break;
    }
    if (key == kBreakKey) {
      FlushScreen(screen);
      BreakProgram(screen.terminal);
    }
    if (key == '\r' || key == '\n') break;
    if (key == '\b' || key == 127) {
      if (!line.empty()) {
        line.pop_back();
        EraseLastTyped(screen);
      }
      continue;
    }
    // Other control keys and the cursor and function keys have no use in
    // a typed line.
    if (key >= kExtendedKey || key < 32) continue;
    if (line.size() >= kLongestLine) {
      NoteBell(screen);
      continue;
    }
    line += static_cast<char>(key);
    PrintText(screen, Text(1, static_cast<char>(key)));
  }
  PrintLine(screen, "");
  return line;
}

// --- A redirected standard input ---

// One byte, waiting for it when wait is set; -1 at the end of the input
// (which sets inputEnded) or, without wait, when none is waiting.
int ReadByte(Screen& screen, bool wait) {
  if (screen.pendingByte >= 0) {
    const int byte = screen.pendingByte;
    screen.pendingByte = -1;
    return byte;
  }
  if (screen.inputEnded) return -1;
  const int byte = ReadStreamByte(screen.inFd, wait);
  if (byte == kStreamEnded) screen.inputEnded = true;
  return byte < 0 ? -1 : byte;
}

Text ReadRedirectedLine(Screen& screen) {
  Text line;
  for (size_t taken = 0;; ++taken) {
    if (taken == kLongestRedirectedLine) {
      screen.inputEnded = true;
      break;
    }
    const int byte = ReadByte(screen, true);
    if (byte < 0 || byte == '\n') break;
    if (byte == '\r') {
      // CR LF is one line end; a byte after a lone CR stays for later. The
      // line ended with its CR even when the input ends right after it: the
      // next read finds that end.
      const bool ended = screen.inputEnded;
      const int next = ReadByte(screen, false);
      if (next >= 0 && next != '\n') screen.pendingByte = next;
      screen.inputEnded = ended;
      break;
    }
    if (line.size() < kLongestLine) line += static_cast<char>(byte);
  }
  PrintLine(screen, line);
  return line;
}

}  // namespace

Text ReadLine(Screen& screen) {
  if (InputIsTerminal(screen)) return ReadKeyboardLine(screen);
  FlushScreen(screen);
  return ReadRedirectedLine(screen);
}

bool KeyMayCome(const Screen& screen) {
  return HasTerminal(screen) || !screen.inputEnded || screen.pendingByte >= 0;
}

Text PollKey(Screen& screen) {
  KeyQueue& queue = screen.keys;
  const bool clockDue = queue.pollsUnclocked == 0;
  queue.pollsUnclocked = (queue.pollsUnclocked + 1) % kPollsPerClockRead;
  if (!InputIsTerminal(screen)) {
    if (clockDue) RenderSoon(screen);
    const int byte = ReadByte(screen, false);
    return byte < 0 ? Text() : Text(1, static_cast<char>(byte));
  }
  if (clockDue) {
    const int64_t now = PreciseNow();
    if (FrameDue(screen, now)) FlushScreen(screen);
    // A key cannot be told from one that came a millisecond later, so the
    // keyboard is read at most once a millisecond.
    if (queue.count == 0 && now - queue.lastReadNs >= kKeyReadNs) {
      queue.lastReadNs = now;
      ReadWaitingKeys(screen);
    }
  }
  if (queue.count == 0) return Text();
  return KeyText(TakeKey(queue));
}

}  // namespace lstchk
