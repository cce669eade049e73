// The line, item and number readers over arbitrary file contents. The
// first byte says how many of the next bytes choose the operations (cycled);
// the rest is the file. Every NextLine is compared with the line rules
// worked out directly on the bytes; every call must keep the position inside
// the file, and the calls are bounded so that a reader that stops moving
// shows as a failure, not a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "textio/files.h"

namespace {

using lstchk::fuzz::Check;

constexpr int kFile = 1;
constexpr size_t kLongestText = 32766;  // longer lines are the reader's own choice

struct ExpectedLine {
  std::string line;
  int error;
  size_t position;
};

// The next line from position p: CR ends it and takes an LF right after
// it along; Ctrl-Z or the end of the data before the line end gives 62,
// and so does a CR followed by nothing or by Ctrl-Z.
ExpectedLine LineAt(const std::string& bytes, size_t p) {
  constexpr char kCtrlZ = 26;
  size_t end = p;
  while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != kCtrlZ) ++end;
  ExpectedLine expected{bytes.substr(p, end - p), lstchk::kNoError, end};
  if (end == bytes.size() || bytes[end] == kCtrlZ) {
    expected.error = lstchk::kInputPastEnd;
    return expected;
  }
  size_t next = end + 1;
  expected.position = next;
  if (next == bytes.size() || bytes[next] == kCtrlZ) {
    expected.error = lstchk::kInputPastEnd;
  } else if (bytes[next] == '\n') {
    expected.position = next + 1;
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t opCount = data[0] % 16;
  if (1 + opCount > size) return 0;
  const uint8_t* ops = data + 1;
  std::string bytes(reinterpret_cast<const char*>(data + 1 + opCount), size - 1 - opCount);

  const std::string path = lstchk::fuzz::ScratchDir() + "/INPUT.TXT";
  lstchk::fuzz::WriteWholeFile(path, bytes.data(), bytes.size());

  lstchk::Files files;
  lstchk::OpenForReading(files, path, kFile);
  Check(lstchk::LastError(files) == lstchk::kNoError, "the input file opens");

  const size_t maxCalls = 2 * bytes.size() + 16;
  for (size_t call = 0; call < maxCalls; ++call) {
    const auto before = static_cast<size_t>(files.table[kFile].read.Position());
    int op = opCount == 0 ? 0 : ops[call % opCount] % 4;
    switch (op) {
      case 0: {
        ExpectedLine expected = LineAt(bytes, before);
        std::string line = lstchk::NextLine(files, kFile);
        if (expected.line.size() <= kLongestText) {
          Check(line == expected.line, "NextLine gives the bytes up to the line end");
          Check(lstchk::LastError(files) == expected.error,
                "NextLine records 62 exactly at the end of the data");
          Check(static_cast<size_t>(files.table[kFile].read.Position()) == expected.position,
                "NextLine stops right after the last byte it consumed");
        }
        break;
      }
      case 1: lstchk::ReadItem(files, kFile); break;
      case 2: lstchk::ReadNumber(files, kFile); break;
      default: {
        bool atEnd = lstchk::AtEnd(files, kFile);
        bool expected = before >= bytes.size() || bytes[before] == 26;
        Check(atEnd == expected, "AtEnd is true at the end of the data or at a Ctrl-Z");
        if (!atEnd)
          Check(static_cast<size_t>(files.table[kFile].read.Position()) == before,
                "AtEnd keeps the byte it looked at");
        break;
      }
    }
    const auto after = static_cast<size_t>(files.table[kFile].read.Position());
    Check(after >= before && after <= bytes.size(),
          "the position moves forward and stays inside the file");
    if (lstchk::LastError(files) == lstchk::kInputPastEnd && after >= bytes.size()) break;
  }
  lstchk::CloseAllFiles(files);
  return 0;
}
