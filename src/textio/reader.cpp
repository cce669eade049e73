// The reading rules of every file the program reads: the listing and the
// settings file.
#include <cstring>
#include <string_view>

#include "host/os_files.h"
#include "textio/byte_source.h"
#include "textio/files.h"

namespace lstchk {

namespace {

void Keep(ByteSource& src, Text& text, const char* bytes, size_t n) {
  size_t room = kMaxLineBytes - text.size();
  if (n > room) src.cut = true;
  text.append(bytes, n < room ? n : room);
}

// After a CR: an LF with it is one line end; the end of the data or a
// Ctrl-Z right after it still records 62 (and the Ctrl-Z stays unread).
OsError AfterCr(ByteSource& src) {
  int next = Peek(src);
  if (next == '\n') {
    ++src.block.at;
    return OsError{};
  }
  if (next < 0) return src.EndFailure();
  return next == kCtrlZ ? PastEnd() : OsError{};
}

// The bytes up to the stop byte, which is consumed and dropped. A Ctrl-Z
// before it ends the data and stays unread; no failure only when the stop
// byte was met.
OsError GatherUntil(ByteSource& src, Text& text, char stop) {
  for (;;) {
    if (!Fill(src)) return src.EndFailure();
    ReadBlock& block = src.block;
    const char* p = block.bytes.get() + block.at;
    size_t n = block.len - block.at;
    auto found = static_cast<const char*>(std::memchr(p, stop, n));
    size_t span = found ? static_cast<size_t>(found - p) : n;
    auto z = static_cast<const char*>(std::memchr(p, kCtrlZ, span));
    if (z) span = static_cast<size_t>(z - p);
    Keep(src, text, p, span);
    block.at += span;
    if (z) return PastEnd();
    if (found) {
      ++block.at;
      return OsError{};
    }
  }
}

OsError GatherLine(ByteSource& src, Text& line) {
  const OsError status = GatherUntil(src, line, '\r');
  return status.number != kNoError ? status : AfterCr(src);
}

// A line of a file edited on any host: it ends at CR LF, at a lone CR or
// at a lone LF; a Ctrl-Z before the end ends the data as in GatherLine.
OsError GatherAnyEndLine(ByteSource& src, Text& line) {
  for (;;) {
    const int c = Peek(src);
    if (c < 0) return src.EndFailure();
    if (c == kCtrlZ) return PastEnd();
    ++src.block.at;
    if (c == '\n') return OsError{};
    if (c == '\r') return AfterCr(src);
    const char byte = static_cast<char>(c);
    Keep(src, line, &byte, 1);
  }
}

bool EndsUnquoted(int c, bool number) {
  return c == ',' || c == '\r' || c == '\n' || (number && c == ' ');
}

// The bytes of a quoted item up to its closing quote, which is dropped.
OsError GatherQuoted(ByteSource& src, Text& item) { return GatherUntil(src, item, '"'); }

OsError GatherUnquoted(ByteSource& src, Text& item, bool number) {
  for (;;) {
    int c = Peek(src);
    if (c < 0) return src.EndFailure();
    if (c == kCtrlZ) return PastEnd();
    if (EndsUnquoted(c, number)) return OsError{};
    if (item.size() < kMaxLineBytes) {
      item.push_back(static_cast<char>(c));
    } else {
      src.cut = true;
    }
    ++src.block.at;
  }
}

// Blanks, then one separator: a comma, CR with an LF after it, or a lone
// LF. Any other byte stays for the next read.
OsError SkipSeparator(ByteSource& src) {
  int c;
  while ((c = Peek(src)) == ' ') ++src.block.at;
  if (c < 0) return src.EndFailure();
  if (c == kCtrlZ) return PastEnd();
  if (c == ',' || c == '\n') {
    ++src.block.at;
  } else if (c == '\r') {
    ++src.block.at;
    return AfterCr(src);
  }
  return OsError{};
}

OsError GatherItem(ByteSource& src, Text& item, bool number) {
  int c;
  while ((c = Peek(src)) == ' ') ++src.block.at;
  if (c < 0) return src.EndFailure();
  if (c == kCtrlZ) return PastEnd();
  OsError status;
  if (c == '"') {
    ++src.block.at;
    status = GatherQuoted(src, item);
  } else {
    status = GatherUnquoted(src, item, number);
  }
  return status.number != kNoError ? status : SkipSeparator(src);
}

// One read operation on the number's block; its status is recorded.
template <typename Gather>
Text ReadWith(Files& files, int number, Gather gather) {
  Text text;
  OpenFile* file = OpenedFile(files, number);
  if (file == nullptr) return text;
  ByteSource src{file->handle, file->read, files.fs.os};
  files.failure = gather(src, text);
  file->readCut = src.cut;
  return text;
}

// A line whose CR and the byte after it are both in the kept block: read
// there without a copy, as GatherLine would read it. False, with nothing
// consumed, for any other line.
bool LineInBlock(Files& files, OpenFile& file, std::string_view* line) {
  ReadBlock& block = file.read;
  if (!block.bytes || block.at >= block.len) return false;
  const char* p = block.bytes.get() + block.at;
  const size_t n = block.len - block.at;
  const auto* cr = static_cast<const char*>(std::memchr(p, '\r', n));
  if (cr == nullptr || cr + 1 == p + n) return false;
  const auto span = static_cast<size_t>(cr - p);
  if (std::memchr(p, kCtrlZ, span) != nullptr) return false;
  const auto next = static_cast<unsigned char>(cr[1]);
  block.at += span + 1 + (next == '\n' ? 1 : 0);
  // A Ctrl-Z right after the CR records 62 and stays unread.
  files.failure = next == kCtrlZ ? PastEnd() : OsError{};
  file.readCut = false;
  *line = std::string_view(p, span);
  return true;
}

Text ReadAnyItem(Files& files, int number, bool isNumber) {
  return ReadWith(files, number, [isNumber](ByteSource& src, Text& item) {
    return GatherItem(src, item, isNumber);
  });
}

// Looks at the bytes from the offset on, without consuming any, until one
// of them is picked (true) or the data ends (false): at the end of the
// file or at a read failure. The look has a block of its own: the file's
// position and kept block stay as they were.
bool AnyPicked(const OsCalls* os, const OpenFile& file, int64_t from, bool (*picks)(int byte)) {
  ReadBlock look;
  look.base = from;
  ByteSource src{file.handle, look, os};
  while (Fill(src)) {
    for (; look.at < look.len; ++look.at)
      if (picks(static_cast<unsigned char>(look.bytes[look.at]))) return true;
  }
  return false;
}

bool IsCr(int byte) { return byte == '\r'; }
// What may follow the end of a text: line ends, blanks and the Ctrl-Z
// padding of a file copied in blocks.
bool IsText(int byte) { return byte != '\r' && byte != '\n' && byte != ' ' && byte != kCtrlZ; }

// The open number's entry, or nullptr; the failure is not touched.
const OpenFile* LookedAt(const Files& files, int number) {
  if (number < 1 || number > kMaxFileNumber || files.table[number].handle == kNoHandle)
    return nullptr;
  return &files.table[number];
}

}  // namespace

bool LastReadCut(const Files& files, int number) {
  const OpenFile* file = LookedAt(files, number);
  return file != nullptr && file->readCut;
}

bool HoldsCr(const Files& files, int number) {
  const OpenFile* file = LookedAt(files, number);
  return file != nullptr && AnyPicked(files.fs.os, *file, 0, IsCr);
}

bool TextFollows(const Files& files, int number) {
  const OpenFile* file = LookedAt(files, number);
  return file != nullptr && AnyPicked(files.fs.os, *file, file->read.Position(), IsText);
}

bool TextAfterCtrlZ(const Files& files, int number) {
  const OpenFile* file = LookedAt(files, number);
  if (file == nullptr) return false;
  const int64_t position = file->read.Position();
  ReadBlock look;
  look.base = position > 0 ? position - 1 : 0;
  ByteSource src{file->handle, look, files.fs.os};
  // The Ctrl-Z is the byte before the position when the end test took it,
  // the one at it when a line or an item stopped there.
  if (position > 0 && Peek(src) != kCtrlZ) ++look.at;
  if (Peek(src) != kCtrlZ) return false;
  ++look.at;
  // One block is enough to tell: a copy pads its last block with Ctrl-Z
  // or blanks, never with a block's worth, so a byte past that much is
  // more text.
  const int64_t bound = look.Position() + static_cast<int64_t>(kReadBlockBytes);
  while (Fill(src)) {
    for (; look.at < look.len; ++look.at) {
      if (look.Position() >= bound) return true;
      if (IsText(static_cast<unsigned char>(look.bytes[look.at]))) return true;
    }
  }
  return false;
}

Text NextLine(Files& files, int number) { return ReadWith(files, number, GatherLine); }

std::string_view NextLineView(Files& files, int number) {
  OpenFile* file = OpenedFile(files, number);
  if (file == nullptr) return {};
  std::string_view line;
  if (LineInBlock(files, *file, &line)) return line;
  // A line across blocks (or the data's end) is gathered into the file's
  // own buffer, which keeps its storage from line to line.
  file->lineCarry.clear();
  ByteSource src{file->handle, file->read, files.fs.os};
  files.failure = GatherLine(src, file->lineCarry);
  file->readCut = src.cut;
  return file->lineCarry;
}

Text NextLineAnyEnd(Files& files, int number) { return ReadWith(files, number, GatherAnyEndLine); }

Text ReadItem(Files& files, int number) { return ReadAnyItem(files, number, false); }

int16_t ReadNumber(Files& files, int number) {
  return Low16(TextToInt(ReadAnyItem(files, number, true)));
}

bool AtEnd(Files& files, int number) {
  OpenFile* file = OpenedFile(files, number);
  if (file == nullptr) return true;
  ByteSource src{file->handle, file->read, files.fs.os};
  int next = Peek(src);
  if (next < 0) {
    if (src.failure.number != kNoError) files.failure = src.failure;
    return true;
  }
  if (next != kCtrlZ) return false;
  ++file->read.at;  // a Ctrl-Z met by the end test counts as read
  return true;
}

}  // namespace lstchk
