// The screen and its renderer over arbitrary texts, positions and
// terminal sizes: WriteAt, PlaceCursor, PrintText into the grid (the
// standard output taken as the terminal), ClearScreen and frames sent to
// a terminal that is a memory file. All that is sent must be the
// renderer's own control sequences (CSI, with cursor moves inside the
// terminal) and glyphs: valid UTF-8, or printable ASCII when the terminal
// is not UTF-8. A byte of a text never reaches the terminal as a control
// code.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "screen/screen.h"

namespace {

using lstchk::fuzz::Check;

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool empty() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  // The next byte as two's complement, -128 to 127: rows and columns
  // before the first as well as past the last.
  int SignedByte() {
    const int b = Byte();
    return b < 128 ? b : b - 256;
  }
  std::string Text() {
    size_t length = Byte() % 96;
    std::string text;
    while (length-- > 0 && !empty()) text += static_cast<char>(Byte());
    return text;
  }
};

// Length of the UTF-8 sequence that starts with the byte, 0 if none does.
size_t Utf8Length(const std::string& s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (length == 0 || i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

// Everything sent to the terminal, as one stream.
void CheckSent(const std::string& f, const lstchk::Terminal& t) {
  for (size_t i = 0; i < f.size();) {
    const auto b = static_cast<unsigned char>(f[i]);
    if (b == 0x1b) {
      Check(i + 1 < f.size() && f[i + 1] == '[', "every escape the renderer sends is a CSI");
      size_t end = i + 2;
      while (end < f.size() && ((f[end] >= '0' && f[end] <= '9') || f[end] == ';' || f[end] == '?'))
        ++end;
      Check(end < f.size() && f[end] >= '@' && f[end] <= '~', "a CSI ends in its final byte");
      if (f[end] == 'H' && end > i + 2) {
        std::string params = f.substr(i + 2, end - i - 2);
        size_t semicolon = params.find(';');
        int row = std::stoi(params.substr(0, semicolon));
        int column = semicolon == std::string::npos ? 1 : std::stoi(params.substr(semicolon + 1));
        Check(row >= 1 && row <= t.height && column >= 1 && column <= t.width,
              "the cursor is never sent outside the terminal");
      }
      i = end + 1;
    } else if (b == '\r' || b == '\n' || b == '\a') {
      ++i;
    } else if (t.utf8) {
      size_t length = Utf8Length(f, i);
      Check(length > 0 && b >= 0x20 && b != 0x7f, "glyphs go out as valid UTF-8");
      i += length;
    } else {
      Check(b >= 0x20 && b < 0x7f, "glyphs go out as printable ASCII");
      ++i;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  lstchk::Screen screen;
  lstchk::Terminal& t = screen.terminal;
  t.fd = memfd_create("terminal", MFD_CLOEXEC);
  Check(t.fd >= 0, "a memory file for the terminal");
  t.utf8 = in.Byte() & 1;
  t.width = 1 + in.Byte() % 140;
  t.height = 1 + in.Byte() % 70;
  if (t.height > screen.rows) {
    screen.rows = t.height;
    screen.cells.resize(static_cast<size_t>(screen.rows) * lstchk::kScreenColumns);
  }
  screen.outputIsTerminal = true;

  while (!in.empty()) {
    switch (in.Byte() % 5) {
      case 0: {
        int row = in.SignedByte();
        int column = in.SignedByte() + 40;
        int attribute = in.Byte();
        lstchk::WriteAt(screen, in.Text(), row, column, attribute);
        break;
      }
      case 1: {
        int row = in.SignedByte();
        int column = in.SignedByte() + 40;
        lstchk::PlaceCursor(screen, row, column);
        break;
      }
      case 2: lstchk::PrintText(screen, in.Text()); break;
      case 3: lstchk::ClearScreen(screen); break;
      default: lstchk::FlushScreen(screen); break;
    }
    Check(screen.cells.size() == static_cast<size_t>(screen.rows) * lstchk::kScreenColumns,
          "the grid keeps its size");
  }
  lstchk::FlushScreen(screen);
  std::string sent;
  char buffer[65536];
  ssize_t n;
  lseek(t.fd, 0, SEEK_SET);
  while ((n = read(t.fd, buffer, sizeof buffer)) > 0) sent.append(buffer, static_cast<size_t>(n));
  close(t.fd);
  t.fd = -1;  // not the program's terminal: nothing to restore
  CheckSent(sent, t);
  return 0;
}
