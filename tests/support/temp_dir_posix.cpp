#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace lstchk::testing {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/lstchk-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root = pattern;
}

}  // namespace lstchk::testing
