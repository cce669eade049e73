// Descriptors of the C runtime, which the screen takes as its standard
// streams: a file or a pipe that a test hands it in their place.
#ifndef LSTCHK_TESTS_SUPPORT_DESCRIPTORS_H
#define LSTCHK_TESTS_SUPPORT_DESCRIPTORS_H

#include <string>

namespace lstchk::testing {

// A new empty file, open for writing only; -1 when it cannot be made.
int CreateForWriting(const std::string& path);
// A pipe of bytes as they are written: readEnd and writeEnd; false when
// none could be made.
bool MakePipe(int& readEnd, int& writeEnd);
// The bytes to the descriptor in one write (no more than a pipe holds);
// false when they did not all go.
bool WriteBytes(int fd, const std::string& bytes);
// Closes the descriptor when it is one (not negative).
void CloseDescriptor(int fd);

}  // namespace lstchk::testing

#endif
