// Text files under file numbers 1 to 15, and the one error number by which
// every file operation reports failure. Nothing here raises or stops the
// program: a failure records its number and its reason together
// (Files::failure) and the operation returns a harmless result (an empty
// text, false, 0). Defined in files.cpp, the reading in reader.cpp.
#ifndef LSTCHK_TEXTIO_FILES_H
#define LSTCHK_TEXTIO_FILES_H

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/error_numbers.h"
#include "host/host_fs.h"
#include "textio/byte_source.h"
#include "textio/line_buffer.h"
#include "textio/text.h"

namespace lstchk {

constexpr int kMaxFileNumber = 15;

struct OpenFile {
  OsHandle handle = kNoHandle;  // kNoHandle: the number is free
  bool forWriting = false;
  ReadBlock read;                     // for reading: the position and the block kept after it
  std::unique_ptr<LineBuffer> lines;  // for writing: the lines not handed to the kernel yet
  // The first write to it that failed since it was opened, number and
  // reason (kept after closing).
  OsError writeFailure;
  bool readCut = false;  // the last line or item read was longer than kMaxLineBytes
  Text lineCarry;        // for reading: a line NextLineView gathered across blocks
  // For writing: which file it is, from when it was opened, and the bytes
  // handed to WriteLine since (lines and their CR LF), which a lookup that
  // finds this very file gives as its length.
  bool identified = false;
  uint64_t volume = 0;
  uint64_t fileId = 0;
  OsOpenName hostName;  // where a lookup's measure leaves the identity out
  // An output that is the terminal holds its lines until WriteHeldLines:
  // written during the scan, the progress screen and the summary's clear
  // would leave nothing of them on the screen.
  bool held = false;
  std::vector<Text> heldLines;
  int64_t handed = 0;
};

struct Files {
  std::array<OpenFile, kMaxFileNumber + 1> table;  // slot 0 is never used
  // The last file operation's failure, recorded whole: its error number
  // (LastError) and the host's code for its reason (FailureReason), both 0
  // after a success.
  OsError failure;
  HostFs fs;
};

// Opens a regular file, shared, at its first byte: 53 when none bears the
// name, 76 when its directory does not resolve, 75 when only a directory,
// a device or a FIFO bears it (such a thing is never opened).
void OpenForReading(Files& files, const Text& name, int number);
// Creates the file, or truncates an existing one (matched case-insensitively).
// A device is opened as it is; a FIFO without a reader gives 68, a file
// without any write permission bit 75, also for root.
void OpenForWriting(Files& files, const Text& name, int number);
// The same, but an existing file keeps its bytes until CutToLengthZero:
// the caller can first make sure the open file is one it may empty.
void OpenForWritingUncut(Files& files, const Text& name, int number);
// Empties the regular file open for writing under the number; a device
// or a FIFO is left as it is.
void CutToLengthZero(Files& files, int number);
// OpenForWritingUncut for a file that must be new: a regular file bearing
// the name (compared case-insensitively), also one made meanwhile, is
// never opened. False then, with 75 recorded and the number left free;
// true otherwise, LastError telling whether the opening succeeded.
bool CreateNew(Files& files, const Text& name, int number);
// OpenForWritingUncut for a file written whole before it takes the name
// (HostCreateUnnamed): a new file without a name in the directory the name
// is in, given it by PutInPlace. False, with nothing recorded and the
// number left free, where the host makes none; the caller then writes
// under a temporary name.
bool CreateUnnamed(Files& files, const Text& name, int number);
// The lines written to the file open under the number (by CreateUnnamed)
// go out, and it takes the name (HostPutInPlace); LastError tells whether
// it was done. The number stays open.
void PutInPlace(Files& files, int number, const Text& name);
// The host's own words for the failure LastError gives ("No such file or
// directory"); empty when the last operation succeeded.
Text FailureReason(const Files& files);

// Which file an open number is (FileIdentity, host/host_fs.h).
FileIdentity IdentityOfOpen(const Files& files, int number);
// True when both are known and are the same file.
bool SameIdentity(const FileIdentity& a, const FileIdentity& b);
// What a file open under a number was at one moment: which file, its size
// and modification time, and which file its name then led to.
struct FileStamp {
  bool known = false;  // false: the number is not open, or its stat failed
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNanos = 0;
  bool named = false;  // a regular file bears the name, of the identity below
  uint64_t namedDevice = 0;
  uint64_t namedInode = 0;
};
// The stamp of the file open under the number and of the name it was
// opened by. Never records an error.
FileStamp StampOfOpen(Files& files, int number, const Text& name);
// True when the file changed between the two stamps: another size or
// modification time, or another file under its name (a name that leads
// to no file now is no change of the file that was read).
bool ChangedBetween(const FileStamp& before, const FileStamp& after);
// A number that is not open is left alone and the failure is not touched.
// The lines gathered for it are handed to the kernel first (a failed write
// records its number as WriteLine would). The number is free afterwards
// even when close reports a failure.
void CloseFile(Files& files, int number);
// Closes every open number, each with every line written to it.
void CloseAllFiles(Files& files);

// A file open for reading keeps its position and the block of up to 64 KiB
// read after it: these four answer from the block and read the next one
// (one pread) only when they need a byte past its end, so another program's
// change to the file shows from the next block on.

// The next line without its line end. CR ends a line (an LF right after it
// belongs to the same end), a lone LF is part of the line, Ctrl-Z ends the
// data; the end of the data or a Ctrl-Z before the line end records 62.
Text NextLine(Files& files, int number);
// NextLine for a file that any editor may have written: a line ends at
// CR LF, at a lone CR or at a lone LF.
Text NextLineAnyEnd(Files& files, int number);
// NextLine as a view, good until the next operation on the file: into the
// file's block, or for a line that crosses blocks into a buffer of the
// file's own, so that reading a line copies and allocates nothing.
std::string_view NextLineView(Files& files, int number);
// The bytes of the number's block not yet read (none when its next read
// must read again), good until the next operation on the file.
std::string_view UnreadInBlock(const Files& files, int number);
// True when the line or item the number's last read gave was longer than
// 16 MiB (kMaxLineBytes): it holds that much, and the bytes past it up to
// its end were skipped. Leaves the failure alone.
bool LastReadCut(const Files& files, int number);
// The next text item: blanks skipped, a quoted item keeps commas and line
// ends, an unquoted one ends at a comma, CR or LF.
Text ReadItem(Files& files, int number);
// A number item (which also ends at a blank), kept to its low 16 bits.
int16_t ReadNumber(Files& files, int number);
// True when no byte is left or the next byte is Ctrl-Z (then consumed).
bool AtEnd(Files& files, int number);
// Whether the open file holds a CR anywhere. Consumes nothing and leaves
// the failure alone; a read failure counts as no CR.
bool HoldsCr(const Files& files, int number);
// Whether any byte other than CR, LF, blank and Ctrl-Z comes after the
// position, up to the end of the file. Consumes nothing and leaves the
// failure alone; a read failure ends the look.
bool TextFollows(const Files& files, int number);
// Whether text follows the Ctrl-Z that ended the data: the Ctrl-Z just
// before the position (taken by AtEnd) or at it (left by NextLine), then a
// byte other than CR, LF, blank and Ctrl-Z within the 64 KiB after it, or
// more bytes after 64 KiB of those. Reads at most two blocks. Consumes
// nothing and leaves the failure alone; a read failure ends the look.
bool TextAfterCtrlZ(const Files& files, int number);

// Gathers the text and CR LF in the number's buffer of 64 KiB, which is
// handed to the kernel when the next line would not fit, at CloseFile,
// CloseAllFiles and FlushOutputs, and by the exit action when a signal
// ends the program (FlushLinesOnExit); a line longer than the buffer goes
// out by itself. When a line does not fit, the buffers of the other numbers
// go first: the outputs reach the kernel at the same moments, so that after
// any end, SIGKILL included, together they hold the same leading lines of
// what was written. So a line may still be in memory when this returns. A
// write that fails or stores less than it was given records its number
// (61 for a full disk), and the bytes it could not write are lost: the
// file is incomplete, and from then on takes no more lines (each WriteLine
// records that number again), so that it ends in the lines it had. Unless
// a write failed, a file holds whole lines only, every line given so far,
// however the program ends short of SIGKILL: its end, a refusal, Esc, the
// break or a signal, also a pipe or a FIFO that waits for its reader.
void WriteLine(Files& files, int number, std::string_view text);
// Hands the lines gathered for every number open for writing to the
// kernel, so that WriteFailed also tells about them. Records the first
// failure's number.
void FlushOutputs(Files& files);
// Hands the held lines of every output that is the terminal to it, after
// the summary (closing the file does so too).
void WriteHeldLines(Files& files);
// True when a write of the number's lines failed since it was last opened,
// also after it was closed.
bool WriteFailed(const Files& files, int number);
// The host's words for the first of those failed writes; empty when none
// failed.
Text WriteFailureReason(const Files& files, int number);

// True when at least one regular file matches the name, which may hold
// the wildcards ? and * in its last component. Never records an error.
bool FileExists(Files& files, const Text& name);
// What bears a name that FileExists does not accept, after links, for a
// refusal that says what it is: kNothing when nothing does. Never opens
// it (a FIFO would wait) and never records an error.
enum class NotAFile { kNothing, kDirectory, kFifo, kDevice, kSocket, kOther };
NotAFile WhatBearsName(Files& files, const Text& name);
// The first of prefixes[i] + name that FileExists accepts, tried in order,
// with the length the stat that confirmed it measured: the same answers,
// without building the names that are not there. A file that is open for
// writing here is measured by what WriteLine was given for it, some of
// which may not have reached the disk yet. Never records an error.
FoundFile FindFirstExisting(Files& files, const Text* prefixes, int count, const Text& name);
// Starts loading into the processor's caches what FindFirstExisting of the
// name reads, so that a lookup a little later waits less: its first load,
// or with `deep`, once that has come, its second (HostPrefetchLookup).
void PrefetchLookup(const Files& files, std::string_view name, bool deep);
// Looks at the directory part of each prefix as FindFirstExisting does,
// so that what keeps one from use is noted before the first lookup.
void CheckDirectories(Files& files, const Text* prefixes, int count);
// The positions (bit i for position i, from 0) whose directory part names
// a directory that can be listed and holds no regular file, looked at now.
uint64_t EmptyDirectories(Files& files, const Text* prefixes, int count);
// The positions (from 0) of the last prefix list whose directory could not
// be searched, or only by exact names, at some look since that list was
// first used; in order, each with the failure that kept it from use.
std::vector<DirReport> DirectoryReports(const Files& files);
// From now on FindFirstExisting marks each file it finds, so that
// UnreachedFiles can tell the files no lookup found.
void MarkFoundFiles(Files& files);
// The regular files of the prefixes' directories (each once, the hidden
// ones left out) that no lookup since MarkFoundFiles found, as
// HostUnreachedFiles gives them. Never records an error.
std::vector<UnreachedFile> UnreachedFiles(Files& files, const Text* prefixes, int count);
// Deletes the file the name resolves to only while it is the file of that
// identity (IdentityOfOpen when it was open): one that another program put
// under the name since is left alone, recording 53.
void DeleteIfSame(Files& files, const Text& name, const FileIdentity& identity);

// Puts the regular file `from` names in the place of `to` in one step
// (HostReplace); LastError tells whether it was done.
void ReplaceFile(Files& files, const Text& from, const Text& to);

// True when the two names resolve to the same file: the same device and
// inode, or, for a file not there yet, the same directory and the same last
// component compared case-insensitively.
bool SameFile(Files& files, const Text& first, const Text& second);

// How a name is to be opened, which decides what its last component may
// match: a regular file for reading, also a device for writing.
enum class NameUse { kReading, kWriting };
// The name with each component that exists on the disk spelled as the disk
// spells it and the rest, the separators and a drive as given. Opened for
// the same use, it names the very file the name itself names (an exact
// match wins). Never records an error.
Text SpelledOnDisk(Files& files, const Text& name, NameUse use);

int LastError(const Files& files);

// For the operations on an open number: clears the failure and gives the
// number's entry, or nullptr after recording 52 when it is not open.
OpenFile* OpenedFile(Files& files, int number);

}  // namespace lstchk

#endif
