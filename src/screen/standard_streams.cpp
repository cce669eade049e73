#include "screen/standard_streams.h"

namespace lstchk {

namespace {

constexpr int kStandardError = 2;

}  // namespace

void WriteErrorLine(const Text& line) {
  const Text bytes = "lstchk: " + line + "\n";
  WriteToStream(kStandardError, bytes.data(), bytes.size());
}

void ReportOnErrorStream(const Screen& screen, const Text& line) {
  if (!IsAttachedTerminal(screen.terminal, kStandardError)) WriteErrorLine(line);
}

}  // namespace lstchk
