/*
 * Plays a byte string as a terminal would and keeps the result as a grid of coloured cells. Feed
 * walks the bytes: an ESC goes to Escape, which parses the sequence and has Csi carry it out, and
 * printable characters are decoded by Utf8 and stored by Put. They share one VtScreen, whose
 * cursor, pen and pending wrap last from one Feed to the next. Output may therefore be fed in
 * pieces, but an escape sequence or a UTF-8 character must not be split between two calls. Rows
 * and columns count from 1, indexes into cells from 0.
 */
#include "support/vt.h"

#include <algorithm>

namespace lstchk::testing {

namespace {

// ANSI has red as 1 and blue as 4, CGA the other way round, so 1 becomes 4 and 4 becomes 1.
constexpr int kCgaOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // its own inverse

void Erase(VtScreen& vt, int from, int to) {  // cell indexes, `to` excluded
  // Erased cells take the pen's current colours, not the defaults.
  VtCell blank = vt.pen;
  blank.glyph = U' ';
  for (int i = from; i < to; ++i) vt.cells[i] = blank;
}

void LineFeed(VtScreen& vt) {
  if (vt.row < vt.rows) {
    ++vt.row;
    return;
  }
  // On the bottom row the cursor stays and the picture moves up by one row; the top row is lost.
  std::copy(vt.cells.begin() + vt.columns, vt.cells.end(), vt.cells.begin());
  Erase(vt, (vt.rows - 1) * vt.columns, vt.rows * vt.columns);
}

void Put(VtScreen& vt, char32_t glyph) {
  // The wrap waits for the next glyph: on 80 columns the 80th leaves the cursor in column 80, and
  // the 81st goes to column 1 of the next row. Filling the bottom right cell therefore does not
  // scroll by itself.
  if (vt.wrapPending) {
    vt.wrapPending = false;
    vt.column = 1;
    LineFeed(vt);
  }
  VtCell& cell = vt.cells[(vt.row - 1) * vt.columns + (vt.column - 1)];
  cell = vt.pen;
  cell.glyph = glyph;
  if (vt.column < vt.columns) {
    ++vt.column;
  } else if (vt.autowrap) {
    vt.wrapPending = true;
  }
}

void Sgr(VtScreen& vt, const std::vector<int>& params) {
  if (params.empty()) vt.pen = VtCell{};
  for (int p : params) {
    if (p == 0) vt.pen = VtCell{};
    else if (p == 5) vt.pen.blink = true;
    else if (p == 25) vt.pen.blink = false;
    else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) vt.pen.foreground = p;
    else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) vt.pen.background = p;
    else if (p == 39) vt.pen.foreground = -1;
    else if (p == 49) vt.pen.background = -1;
  }
}

// Handles "ESC [ ... final"; false when it is not understood.
bool Csi(VtScreen& vt, bool privateMode, const std::vector<int>& params, char final) {
  const int first = params.empty() ? 0 : params[0];
  // Cursor moves take a missing or zero number as 1, while J and K need the 0 that `first` keeps.
  const int count = std::max(first, 1);
  vt.wrapPending = false;
  if (privateMode) {
    // Mode 25, the cursor's visibility, is accepted but changes nothing here.
    if (first == 7 && (final == 'h' || final == 'l')) vt.autowrap = final == 'h';
    return first == 7 || first == 25;
  }
  switch (final) {
    case 'H':
      vt.row = std::clamp(count, 1, vt.rows);
      vt.column = std::clamp(params.size() > 1 ? std::max(params[1], 1) : 1, 1, vt.columns);
      return true;
    case 'A': vt.row = std::max(vt.row - count, 1); return true;
    case 'B': vt.row = std::min(vt.row + count, vt.rows); return true;
    case 'C': vt.column = std::min(vt.column + count, vt.columns); return true;
    case 'D': vt.column = std::max(vt.column - count, 1); return true;
    case 'J': {
      const int here = (vt.row - 1) * vt.columns + (vt.column - 1);
      if (first == 2) Erase(vt, 0, vt.rows * vt.columns);
      else if (first == 0) Erase(vt, here, vt.rows * vt.columns);
      else return false;
      return true;
    }
    case 'K':
      if (first != 0) return false;
      // From the cursor to the end of its row: at row 2, column 3 of 80 that is cells 82 to 159.
      Erase(vt, (vt.row - 1) * vt.columns + (vt.column - 1), vt.row * vt.columns);
      return true;
    case 'm': Sgr(vt, params); return true;
    default: return false;
  }
}

// Parses the control that starts at bytes[i] (an ESC); returns its end.
size_t Escape(VtScreen& vt, const std::string& bytes, size_t i) {
  const size_t start = i;
  if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
    vt.unknown.push_back(bytes.substr(start, 2));
    return std::min(i + 2, bytes.size());
  }
  i += 2;
  const bool privateMode = i < bytes.size() && bytes[i] == '?';
  if (privateMode) ++i;
  std::vector<int> params;
  // -1 means no digit since the last ';', so ";5" gives 0 and 5, while "5;" gives only 5.
  int value = -1;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    } else if (c == ';') {
      params.push_back(std::max(value, 0));
      value = -1;
    } else {
      break;
    }
  }
  if (value >= 0) params.push_back(value);
  if (i >= bytes.size() || !Csi(vt, privateMode, params, bytes[i])) {
    vt.unknown.push_back(bytes.substr(start, i + 1 - start));
  }
  // When the bytes ran out this is one past their size, which still ends Feed's loop.
  return i + 1;
}

// Decodes one UTF-8 character from bytes[i]; returns its length.
size_t Utf8(const std::string& bytes, size_t i, char32_t& out) {
  const unsigned char c = static_cast<unsigned char>(bytes[i]);
  // The lead byte tells the length: C3 A9 has length 2, and 3 << 6 | 0x29 gives U+00E9.
  const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  out = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < length && i + k < bytes.size(); ++k)
    out = (out << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
  return length;
}

}  // namespace

VtScreen::VtScreen(int r, int c) : rows(r), columns(c), cells(static_cast<size_t>(r * c)) {}

void Feed(VtScreen& vt, const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B) {
      i = Escape(vt, bytes, i);
      continue;
    }
    ++i;
    if (c == '\r') {
      vt.column = 1;
      vt.wrapPending = false;
    } else if (c == '\n') {
      vt.wrapPending = false;
      LineFeed(vt);
    } else if (c == '\b') {
      vt.column = std::max(vt.column - 1, 1);
      vt.wrapPending = false;
    } else if (c == '\a') {
      ++vt.bells;
    } else if (c < 0x20 || c == 0x7F) {
      vt.unknown.push_back(std::string(1, static_cast<char>(c)));
    } else {
      char32_t glyph = 0;
      // i has already passed the lead byte, hence the - 1 on both sides.
      i += Utf8(bytes, i - 1, glyph) - 1;
      if (glyph >= 0x80 && glyph < 0xA0) vt.unknown.push_back("C1");
      Put(vt, glyph);
    }
  }
}

int CgaAttribute(const VtCell& cell) {
  if (cell.foreground < 0 || cell.background < 0) return -1;
  const int fg = cell.foreground >= 90 ? 8 + kCgaOfAnsi[cell.foreground - 90]
                                       : kCgaOfAnsi[cell.foreground - 30];
  // A bright background gives the same number as its dark one, because bit 7 stands for blinking
  // here. Foreground 97 on 44 with blink is 15 + 16 + 128 = 159.
  const int bg = cell.background >= 100 ? kCgaOfAnsi[cell.background - 100]
                                        : kCgaOfAnsi[cell.background - 40];
  return fg | bg << 4 | (cell.blink ? 128 : 0);
}

VtScreen PaneRows(const std::string& pane, int rows, int columns) {
  VtScreen cells(rows, columns);
  size_t start = 0;
  for (int row = 1; row <= rows && start < pane.size(); ++row) {
    size_t end = pane.find('\n', start);
    if (end == std::string::npos) end = pane.size();
    // Placing the cursor anew for each line, without feeding the '\n', keeps a full row from
    // scrolling the grid. The pen is not reset, so colours carry over from line to line.
    cells.row = row;
    cells.column = 1;
    cells.wrapPending = false;
    Feed(cells, pane.substr(start, end - start));
    start = end + 1;
  }
  return cells;
}

}  // namespace lstchk::testing
