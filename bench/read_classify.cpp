// read_classify: the floor of the lint, the program's own reading and line
// classification of a listing and nothing else.
//
//   read_classify LISTING        prints the number of lines and entries
#include <cstdio>

#include "listing/line_kind.h"
#include "textio/file_numbers.h"
#include "textio/files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_classify LISTING\n");
    return 2;
  }
  lstchk::Files files;
  lstchk::OpenForReading(files, argv[1], lstchk::kListingFile);
  if (lstchk::LastError(files) > 0) return 2;
  lstchk::EntryFields fields;
  long lines = 0, entries = 0;
  for (;;) {
    lstchk::Text line = lstchk::NextLine(files, lstchk::kListingFile);
    if (lstchk::LastError(files) > 0) break;
    ++lines;
    if (line.size() < 32) line.resize(32, ' ');
    if (lstchk::ClassifyLine(line, fields) == lstchk::LineKind::FileEntry) ++entries;
    if (lstchk::AtEnd(files, lstchk::kListingFile)) break;
  }
  std::printf("%ld lines, %ld entries\n", lines, entries);
  return 0;
}
