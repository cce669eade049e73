#include <string>
#include <vector>

#include "replace/lstchk_child.h"
#include "replace/replace.h"

int main(int argc, char** argv) {
  // Before any file is opened: one that took descriptor 1 or 2 would get
  // the messages written into it.
  lstchk::replace::OpenClosedStandardStreams();
  return lstchk::replace::RunReplace(std::vector<std::string>(argv + 1, argv + argc));
}
