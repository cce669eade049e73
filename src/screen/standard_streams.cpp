#include "screen/standard_streams.h"

#include <cstdint>

#include "screen/charset.h"

namespace lstchk {

namespace {

constexpr int kStandardError = 2;
constexpr char kProgramPrefix[] = "lstchk: ";

bool Continues(const Text& line, size_t at) {
  return at < line.size() && (static_cast<uint8_t>(line[at]) & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence of a printable character
// (U+00A0 on: the C1 controls U+0080 to U+009F are none) that starts at
// `at`; 0 when none does.
size_t PrintableUtf8At(const Text& line, size_t at) {
  const uint8_t lead = static_cast<uint8_t>(line[at]);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 0;
  for (size_t i = 1; i < length; ++i)
    if (!Continues(line, at + i)) return 0;
  const uint8_t second = static_cast<uint8_t>(line[at + 1]);
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if ((lead == 0xC2 && second < 0xA0) || (lead == 0xE0 && second < 0xA0) ||
      (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

void AppendEscaped(Text& shown, uint8_t byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  shown += "\\x";
  shown += kHex[byte >> 4];
  shown += kHex[byte & 15];
}

}  // namespace

Text ShownOnTerminal(const Text& line, HighBytes high) {
  Text shown;
  shown.reserve(line.size());
  for (size_t at = 0; at < line.size(); ++at) {
    const uint8_t byte = static_cast<uint8_t>(line[at]);
    if (byte < 0x20 || byte == 0x7F) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else if (byte < 0x80 || high == HighBytes::kKept) {
      shown += static_cast<char>(byte);
    } else if (const size_t length = high == HighBytes::kUtf8 ? PrintableUtf8At(line, at) : 0) {
      shown.append(line, at, length);
      at += length - 1;
    } else {
      AppendEscaped(shown, byte);
    }
  }
  return shown;
}

void WriteErrorLine(const Text& line) {
  const Text shown = StreamIsTerminal(kStandardError)
                         ? ShownOnTerminal(line, TerminalHighBytes(UserLocaleIsUtf8()))
                         : line;
  const Text bytes = kProgramPrefix + shown + StreamLineEnd();
  WriteToStream(kStandardError, bytes.data(), bytes.size());
}

void ReportOnErrorStream(Screen& screen, const Text& line) {
  const bool errorIsTerminal = IsAttachedTerminal(screen.terminal, kStandardError);
  if (errorIsTerminal && OutputIsTerminal(screen)) return;
  if (SameStreamFile(screen.outFd, kStandardError)) return;
  if (!errorIsTerminal) {
    WriteErrorLine(line);
    return;
  }
  // Beside the screen, as a redirected standard output is shown there;
  // a terminal that took no more of the screen's bytes takes none of these.
  if (screen.terminal.failed) return;
  const HighBytes high = TerminalHighBytes(screen.terminal.utf8);
  WriteBesideScreen(screen, kStandardError, kProgramPrefix + ShownOnTerminal(line, high) + "\r\n");
}

}  // namespace lstchk
