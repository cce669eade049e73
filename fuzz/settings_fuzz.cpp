// LoadSettings and ReadNewListingPath over arbitrary settings files, in a
// scratch directory that is the current directory. A refused count prints
// its message to /dev/null and its reason to the standard error, and ends
// the run before the scan. An accepted load must hold a count the loader
// takes (negative or 1 to 50), only that many directory slots filled, and
// widestDir made from the longest of them.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "run/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (chdir(lstchk::fuzz::ScratchDir().c_str()) != 0)
    lstchk::fuzz::Fail("chdir to the scratch directory");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lstchk::fuzz::Check;
  lstchk::fuzz::WriteWholeFile(lstchk::kSettingsFileName, data, size);

  lstchk::Run run;
  run.screen.outFd = lstchk::fuzz::DevNullFd();
  bool accepted = lstchk::LoadSettings(run);
  const lstchk::Settings& settings = run.settings;
  if (accepted) {
    lstchk::ReadNewListingPath(run);
    Check(settings.directoryCount != 0 && settings.directoryCount <= lstchk::kMaxDirectories,
          "only counts of 0 and above 50 are refused");
    size_t widest = 0;
    for (int slot = 1; slot <= lstchk::kMaxDirectories; ++slot) {
      if (slot > settings.directoryCount) {
        Check(settings.downloadDirs[slot].empty(), "slots beyond the count stay empty");
      } else {
        widest = std::max(widest, settings.downloadDirs[slot].size());
      }
    }
    Check(settings.widestDir == static_cast<int>(widest) + 14,
          "widestDir is the longest directory plus 14");
    Check(run.files.table[lstchk::kSettingsFile].handle != lstchk::kNoHandle,
          "the settings file stays open after loading");
  } else {
    Check(run.exitStatus == lstchk::kExitNoScan, "a refused load ends the run before the scan");
  }
  lstchk::CloseAllFiles(run.files);
  return 0;
}
