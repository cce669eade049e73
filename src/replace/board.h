// The file system calls of lstchk-replace. Every file is reached through
// its folder, opened once (by its real path: links to a folder are
// followed), and by its name in it, never following a link at the name.
// Failures come back as the system's words in *why.
#ifndef LSTCHK_REPLACE_BOARD_H
#define LSTCHK_REPLACE_BOARD_H

#include <cstdint>
#include <string>
#include <vector>

namespace lstchk::replace {

// An open folder. Closed when it goes away.
struct Folder {
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();
  int fd = -1;
  std::string path;  // the real path, every link followed
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Opens the folder of `path` (its directory part, "." for none) and splits
// off the name in it (`base`).
bool OpenFolderOf(const std::string& path, Folder* folder, std::string* base, std::string* why);

// The path a name reaches once every link is followed.
bool RealPath(const std::string& path, std::string* real, std::string* why);

// What a name in a folder is, without following a link there.
enum class Kind { kMissing, kRegular, kLink, kOther };
struct FileId {
  Kind kind = Kind::kMissing;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t mtimeNs = 0;
  unsigned mode = 0;
  unsigned owner = 0;
  unsigned group = 0;
};
FileId LookAt(const Folder& folder, const std::string& base);
// The path, every link followed, reaches that file (device and inode).
bool Reaches(const std::string& path, const FileId& file);
// The same file, unchanged: device, inode, size and modification time.
bool SameState(const FileId& a, const FileId& b);

// Takes the board's lock (an exclusive flock on the folder), trying for at
// most `waitSeconds`. It is held until the process ends.
bool LockBoard(const Folder& folder, int waitSeconds);

// Creates the file anew (removing a regular file or link of that name
// first), exclusively, with the mode lstchk gives a file it makes (the
// umask taken off); its descriptor, or -1.
int CreateAnew(const Folder& folder, const std::string& base, std::string* why);
// The descriptor's file is still the one under that name in the folder.
bool StillUnder(int fd, const Folder& folder, const std::string& base);
// Gives the descriptor's file the owner, group and mode of `like`, and
// writes it to the disk.
bool TakeOwnerAndMode(int fd, const FileId& like, std::string* why);
void CloseFile(int fd);

// Makes `to` a second name of `from` in the same folder, or where the
// system refuses that link, a new copy with its mode, owner and times.
bool KeepAs(const Folder& folder, const std::string& from, const std::string& to, std::string* why);
// Copies `from` to a new file `to`, with its mode, owner and times.
bool CopyAs(const Folder& folder, const std::string& from, const std::string& to, std::string* why);
// Renames within one file system; the target, if any, is replaced in one step.
bool RenameOver(const Folder& from, const std::string& fromBase, const Folder& to,
                const std::string& toBase, std::string* why);
// Makes `base` a link to `target` (a name in the same folder), by way of
// the temporary `temporary`.
bool LinkTo(const Folder& folder, const std::string& base, const std::string& target,
            const std::string& temporary, std::string* why);
bool RemoveName(const Folder& folder, const std::string& base, std::string* why);
// The names of the regular files in the folder.
std::vector<std::string> RegularFiles(const Folder& folder);
// Every name in the folder.
std::vector<std::string> AllNames(const Folder& folder);

// Today's local date, YYYY-MM-DD.
std::string Today();

}  // namespace lstchk::replace

#endif
