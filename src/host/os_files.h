// The host's file system as the layers above see it: paths in the host's
// own spelling, handles that are opaque numbers, sizes and times in 64 bits
// and failures already turned into the program's error numbers. The DOS
// names, the directory cache and every rule of reading and writing are
// built over these calls and stay the same on every host.
//
// Every call that can fail gives its failure in what it returns, never
// through a pointer or beside a flag or a -1: a call that gives nothing
// else returns the record itself (OsError, no failure when its number is
// 0), and one that gives something returns it in one struct with the
// record as its `error` (OsStat, OsOpened, OsOutput, OsListed, OsMoved).
// The words of a failure (OsErrorText) are made from the record where it
// is printed. The clocks and the questions that cannot fail (OsIsTerminal)
// give their answer alone, and so do the exit actions at the end, which
// must not take more than a signal handler may.
//
// A second host provides, in os_files_<host>.cpp: the calls below with
// these promises, a listing of a directory's names with their kinds (where
// the listing gives them), the identity (volume and file number) and the
// modification and change times of what a path names, and write calls for
// the exit actions that are safe inside the host's way of ending a program
// (a signal handler on POSIX, a console control handler on Windows), and
// where a DOS name's path starts (its drive).
#ifndef LSTCHK_HOST_OS_FILES_H
#define LSTCHK_HOST_OS_FILES_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/error_numbers.h"

namespace lstchk {

// An open file of the host; kNoHandle is none.
using OsHandle = intptr_t;
constexpr OsHandle kNoHandle = -1;

// A failure: the program's error number (0: none) and the host's own code
// behind it, for the host's words (OsErrorText).
struct OsError {
  int number = 0;
  int code = 0;
};

// The failures the program states itself, where no call failed (a
// read-only file refused for writing, a name with nothing behind it).
enum class OsReason {
  kNoSuchFile,
  kNoSuchDirectory,
  kNotADirectory,
  kIsADirectory,
  kAccessDenied,
  kNoSpace,
  kExists,
  kBadHandle,
  kTooLarge,   // more than the program keeps (the names of one directory)
  kInUse,      // a file number that is open already
  kEndOfData,  // a read past the end of the data
};
// The record of a failure by the host's own code for it (errno on POSIX),
// with the error number that code maps to (ErrorNumberOf).
inline OsError OsErrorOf(int code) { return OsError{ErrorNumberOf(code), code}; }
// The host's own code for such a reason.
int OsCodeOf(OsReason reason);
// The record of such a failure: with the number the caller states, or the
// one the host's code for the reason maps to.
inline OsError OsFailure(OsReason reason, int number) { return OsError{number, OsCodeOf(reason)}; }
inline OsError OsFailure(OsReason reason) { return OsErrorOf(OsCodeOf(reason)); }
// The host's own words for a code ("No such file or directory").
std::string OsErrorText(int code);

// kUnknown (a link, or a file system that does not say) costs a stat at
// lookup, since a link's target can change without its directory changing.
enum class EntryKind : uint8_t { kMissing, kFile, kDirectory, kOther, kUnknown };

// Which kind of entry a kOther is, where the host tells.
enum class OsSpecial : uint8_t { kNone, kFifo, kDevice, kSocket };

// What a path or an open file is, after links.
struct OsStat {
  EntryKind kind = EntryKind::kMissing;  // kMissing: error tells why
  OsSpecial special = OsSpecial::kNone;  // for kOther
  OsError error;
  bool readOnly = false;  // no write permission of any kind
  int64_t size = 0;
  uint64_t volume = 0;  // with fileId, which file it is
  uint64_t fileId = 0;
  int64_t modifiedNanos = 0;  // wall-clock times, to the host's precision
  int64_t changedNanos = 0;
};

// The host path a DOS directory part starts from, before its first
// component: the root for a part that starts at a separator, else ""
// (the working directory). POSIX takes every drive letter for the one
// tree; a host with drives of its own starts "C:\X\" at the root of C:
// and "C:X\" at its working directory there. *walked is what of the part
// is left to walk, component by component; a Windows network share
// ("\\SERVER\SHARE\X\") is a start of its own, which leaves "\X\".
std::string OsStartOf(std::string_view dirPart, std::string_view* walked);

// The one separator of the host paths the program builds: a slash on
// POSIX, a backslash on Windows. A host path that ends in it takes the next
// component without another one: Windows reads a backslash and a slash at
// the start of a path as a network share's name.
char OsSeparator();

// Whether the host names a device by this last component in every
// directory, without listing it there (NUL and CON on Windows; none on
// POSIX, whose devices are entries of /dev).
bool OsIsDeviceName(std::string_view last);

// Whether the host reads a name's "." and ".." components as text, before
// it looks at the disk, and drops the trailing points and spaces of its
// last component: on Windows "NODIR\..\A.ZIP" is "A.ZIP" even where no
// NODIR exists, and "README." is "README". POSIX walks ".." on the disk
// and takes every name as it stands.
bool OsReadsNamesAsText();

// Whether the host hides a file by its name alone: a leading point on
// POSIX; none on Windows, which hides by an attribute.
bool OsHidesName(std::string_view name);

// One stat of a path ("" is the working directory).
OsStat OsStatPath(const std::string& path);
// The same of an open file.
OsStat OsStatOpen(OsHandle handle);
// The kind, size and read-only state of a path a directory listing just
// showed, as OsStatPath gives them; its identity and times may be left out,
// which lets a host answer without opening the file (Windows).
OsStat OsMeasurePath(const std::string& path);

// What an open gave: the handle, or its failure (then kNoHandle).
struct OsOpened {
  OsHandle handle = kNoHandle;
  OsError error;
};

// A directory held for measuring its files by their names alone, so that
// each measure does not walk the directory's path again (on POSIX a
// descriptor opened with O_PATH); a failure when the host has no such
// measure or the open fails, and the path is measured instead. Windows has
// none: its user-mode calls measure a path in one call, a name relative to
// a directory's handle only in three (open, query, close); the one call
// that takes a directory's handle, NtQueryInformationByName, is documented
// for drivers only (bench/README.md, Windows).
OsOpened OsOpenDirectory(const std::string& path);
// OsMeasurePath of a name in a directory held by OsOpenDirectory.
OsStat OsMeasureIn(OsHandle directory, const char* name);
void OsCloseDirectory(OsHandle directory);

// Asks the host to back a large array (aligned to kHugePageBytes) with
// huge pages, before it is first touched: a table probed at random costs
// fewer misses of the address translation. Only advice; nothing where the
// host takes none.
constexpr size_t kHugePageBytes = size_t{2} << 20;
void OsAdviseHugePages(void* bytes, size_t size);

// Called for each name of a directory but "." and "..", in listing order.
using OsNameSink = void (*)(void* context, const char* name, EntryKind kind);
// What a listing gave: the directory's identity and times, or the failure
// that kept it from being listed (then the identity tells nothing).
struct OsListed {
  OsStat identity;
  OsError error;
};
// Lists a directory ("" is the working directory). Its identity and times
// are taken before the names, so that a change in between is seen by the
// next look at them.
OsListed OsListDirectory(const std::string& path, OsNameSink sink, void* context);
// Whether the names in a listed directory can be reached (search
// permission on POSIX; every directory on Windows): an error when not.
OsError OsCanSearch(const std::string& path);

// How a host whose measure of a found file leaves the identity out
// (OsMeasurePath on Windows) still tells that file from an open one
// without opening it: the open file's full name and last component, as
// the host spells them, and its identity. Empty names where the measure
// tells the identity itself (POSIX).
struct OsOpenName {
  std::string full;
  std::string last;
  uint64_t volume = 0;
  uint64_t fileId = 0;
};
// Whether an open file is a terminal (the console on Windows), which the
// progress screen may be drawn on.
bool OsIsTerminal(OsHandle handle);
// The name of a regular file open for writing, taken once as it is opened.
OsOpenName OsNameOfOpen(OsHandle handle);
// Whether a path that OsMeasurePath found a file at is the open file:
// false at once when the last components differ, true when the full names
// are the same (both without regard to case), and where only the folders
// differ (a link, a share, another drive letter onto the same folder) one
// look at the path's identity decides. A file with two names of its own
// (a hard link) counts as two files.
bool OsIsOpenFile(const std::string& path, const OsOpenName& open);

// Opens a regular file for reading, shared, without waiting for anything:
// anything else bearing the name gives 75 and is never read.
OsOpened OsOpenForReading(const std::string& path);
// Creates a file for writing under the path as given, without waiting.
// 76 when its directory has gone.
OsOpened OsCreate(const std::string& path);
// The same, but only when nothing bears the path yet: an existing entry is
// never opened and gives 75 with the host's "exists" code. The file can
// be read and deleted while it is open (the setup's exit action deletes
// it so).
OsOpened OsCreateNew(const std::string& path);
// Opens an existing entry for writing, keeping its bytes: a device as it
// is (one with no reader on the other side gives 68), a read-only file
// never (75).
OsOpened OsOpenExisting(const std::string& path, EntryKind kind);
// An open file ready to be written: its handle and whether it is a regular
// file (what is not is written with OsWriteCounted), or the failure (then
// kNoHandle).
struct OsOutput {
  OsHandle handle = kNoHandle;
  bool regular = false;
  OsError error;
};
// After OsCreate or OsOpenExisting: a directory gives 75, and a handle
// that fails here is closed.
OsOutput OsReadyForWriting(OsHandle handle);
// Cuts a regular file to its first length bytes (empties it by default).
OsError OsTruncate(OsHandle handle, int64_t length = 0);
// Releases the handle, also when the host reports a failure.
OsError OsClose(OsHandle handle);
// Deletes a file.
OsError OsDelete(const std::string& path);
// Puts the file at `from` in the place of `to` in one step, replacing what
// was there: a reader sees the old file or the new one, never a part.
OsError OsReplace(const std::string& from, const std::string& to);

// What a read or a write moved: its bytes, or its failure (then bytes is
// 0), the same record every host call gives.
struct OsMoved {
  int64_t bytes = 0;
  OsError error;
};

// Up to size bytes from the offset on; none at the end.
OsMoved OsReadAt(OsHandle handle, char* bytes, size_t size, int64_t offset);

// A piece of one gathered write.
struct OsPiece {
  const char* bytes;
  size_t size;
};
// Writes up to two pieces in one call, retrying when interrupted: the bytes it
// stored (which may be fewer), or its failure.
OsMoved OsWrite(OsHandle handle, const OsPiece* pieces, int count);
// OsWrite for what is no regular file (a pipe, a FIFO, a terminal, a
// device), whose writes cannot be asked afterwards how much of them landed:
// *landed grows by the count before a signal handler can run, so a handler
// that runs meanwhile finds it exact. On POSIX the write is non-blocking
// with the signals held, and only the wait for room lets them through.
// A host whose handler can run in the middle of a write (Windows: the
// console's control handler runs on a thread of its own) holds *landed at
// kLandedUnknown meanwhile, and the handler leaves that write alone rather
// than risk sending its bytes twice.
constexpr size_t kLandedUnknown = SIZE_MAX;
OsMoved OsWriteCounted(OsHandle handle, const OsPiece* pieces, int count,
                       std::atomic<size_t>* landed);
// One call of a table of host calls, called as the host's function is:
// the function and the state it keeps (none for the host's own calls; a
// test's table keeps its armed fault and its clock there).
template <typename Signature>
struct HostCall;
template <typename R, typename... Args>
struct HostCall<R(Args...)> {
  R (*function)(void* state, Args... args);
  void* state = nullptr;
  R operator()(Args... args) const { return function(state, args...); }
};

// The calls above that the file layer makes while it runs, and the clocks
// the directory cache measures its windows by (host/clock.h), as one
// table (HostFs::os): the host's own (kHostCalls) unless a test puts in one
// that makes a call fail or stops the clock. The exit actions below call
// the host directly.
struct OsCalls {
  HostCall<OsStat(const std::string& path)> statPath;
  HostCall<OsStat(OsHandle handle)> statOpen;
  HostCall<OsStat(const std::string& path)> measurePath;
  HostCall<OsListed(const std::string& path, OsNameSink sink, void* context)> listDirectory;
  HostCall<OsError(const std::string& path)> canSearch;
  HostCall<OsOpened(const std::string& path)> openForReading;
  HostCall<OsOpened(const std::string& path)> create;
  HostCall<OsOpened(const std::string& path)> createNew;
  HostCall<OsOpened(const std::string& path, EntryKind kind)> openExisting;
  HostCall<OsOutput(OsHandle handle)> readyForWriting;
  HostCall<OsError(OsHandle handle, int64_t length)> truncate;
  HostCall<OsError(OsHandle handle)> close;
  HostCall<OsError(const std::string& path)> remove;
  HostCall<OsMoved(OsHandle handle, char* bytes, size_t size, int64_t offset)> readAt;
  HostCall<OsMoved(OsHandle handle, const OsPiece* pieces, int count)> write;
  HostCall<OsMoved(OsHandle handle, const OsPiece* pieces, int count, std::atomic<size_t>* landed)>
      writeCounted;
  HostCall<OsOpened(const std::string& path)> openDirectory;
  HostCall<OsStat(OsHandle directory, const char* name)> measureIn;
  HostCall<void(OsHandle directory)> closeDirectory;
  HostCall<int64_t()> monotonicNow;  // MonotonicNow
  HostCall<int64_t()> preciseNow;    // PreciseNow
  HostCall<int64_t()> wallNow;       // WallNow
};
// Defined in os_calls.cpp.
extern const OsCalls kHostCalls;

// For the exit actions, safe inside the host's way of ending the program:
// writes until all went or the file takes no more, waiting for room in a
// pipe.
void OsWriteOnExit(OsHandle handle, const char* bytes, size_t size);
// For the exit actions: the file position, or -1 when it cannot tell.
int64_t OsPositionOnExit(OsHandle handle);

}  // namespace lstchk

#endif
