/*
 * Works on names relative to an open folder descriptor, so that a folder renamed or a link
 * repointed during a run does not lead a later call elsewhere. OpenFolderOf fills in the Folder
 * the other folder calls take, and LookAt gives the FileId that SameState, Reaches and
 * TakeOwnerAndMode are handed later. CreateAnew leaves its descriptor to the caller, who checks it
 * with StillUnder, finishes it with TakeOwnerAndMode and closes it with CloseFile.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "host/write_all_posix.h"
#include "replace/board.h"

namespace lstchk::replace {

namespace {

// Returns false so that a caller can report and fail in one statement. It reads errno, so it must
// run before any other call that may change it.
bool Failed(std::string* why) {
  *why = std::strerror(errno);
  return false;
}

FileId IdOf(const struct stat& st) {
  FileId id;
  id.kind = S_ISREG(st.st_mode) ? Kind::kRegular : S_ISLNK(st.st_mode) ? Kind::kLink : Kind::kOther;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  // Whole nanoseconds, so that SameState can tell apart two writes within one second: 2 s and 5 ns
  // become 2000000005.
  id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.mode = st.st_mode & 07777;
  id.owner = st.st_uid;
  id.group = st.st_gid;
  return id;
}

bool CopyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    size_t written = 0;
    if (WriteAll(to, buffer, static_cast<size_t>(n), nullptr, &written) != 0) return false;
  }
}

// Gives the copy the original's owner (where this user may), mode and times.
bool LikeTheOriginal(int to, const struct stat& st) {
  // The owner comes before the mode because a change of owner may clear the set-user-ID and
  // set-group-ID bits. The times come after the copied bytes, whose writing would move them. On
  // EPERM the copy keeps the owner it was created with.
  if (fchown(to, st.st_uid, st.st_gid) != 0 && errno != EPERM) return false;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  return fchmod(to, st.st_mode & 07777) == 0 && futimens(to, times) == 0 && fsync(to) == 0;
}

std::vector<std::string> Names(const Folder& folder, bool regularOnly) {
  std::vector<std::string> names;
  // A second open of the folder has its own read position, and closedir can close it without
  // closing folder.fd, which may hold the board's lock.
  int fd = openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (dir == nullptr) {
    // fdopendir takes the descriptor over only when it succeeds.
    if (fd >= 0) close(fd);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!regularOnly || LookAt(folder, name).kind == Kind::kRegular) names.push_back(name);
  }
  closedir(dir);
  return names;
}

}  // namespace

Folder::~Folder() {
  if (fd >= 0) close(fd);
}

bool OpenFolderOf(const std::string& path, Folder* folder, std::string* base, std::string* why) {
  // "a/b.txt" splits into "a" and "b.txt", "/b.txt" into "/" and "b.txt", and "b.txt" into "." and
  // itself. "a/" leaves an empty name and is refused.
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  *base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base->empty() || *base == "." || *base == "..") {
    *why = "not a file name";
    return false;
  }
  folder->fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  // After a failed fstat the descriptor stays in the folder, whose destructor closes it.
  if (folder->fd < 0 || fstat(folder->fd, &st) != 0) return Failed(why);
  folder->device = st.st_dev;
  folder->inode = st.st_ino;
  return RealPath(dir, &folder->path, why);
}

bool RealPath(const std::string& path, std::string* real, std::string* why) {
  // With a null buffer realpath allocates the result, which has to be freed here.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return Failed(why);
  *real = resolved;
  std::free(resolved);
  return true;
}

FileId LookAt(const Folder& folder, const std::string& base) {
  struct stat st;
  // A failed look gives the default FileId, whose kind is kMissing.
  if (fstatat(folder.fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return FileId{};
  return IdOf(st);
}

bool Reaches(const std::string& path, const FileId& file) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_dev == file.device && st.st_ino == file.inode;
}

bool SameState(const FileId& a, const FileId& b) {
  return a.kind == b.kind && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.mtimeNs == b.mtimeNs;
}

bool LockBoard(const Folder& folder, int waitSeconds) {
  // The steady clock keeps the wait right when the system time is set meanwhile. The lock is tried
  // before the deadline is looked at, so a wait of 0 seconds still makes one try.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  for (;;) {
    // The lock belongs to the open folder, so the Folder must outlive the work it guards.
    if (flock(folder.fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

int CreateAnew(const Folder& folder, const std::string& base, std::string* why) {
  const Kind kind = LookAt(folder, base).kind;
  if (kind == Kind::kOther) {
    *why = "not a regular file";
    return -1;
  }
  // Removing the name instead of truncating the file leaves its contents intact under any other
  // hard link. O_EXCL below then fails if the name has come back in between.
  if (kind != Kind::kMissing && unlinkat(folder.fd, base.c_str(), 0) != 0) {
    Failed(why);
    return -1;
  }
  int fd =
      openat(folder.fd, base.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) Failed(why);
  return fd;
}

bool StillUnder(int fd, const Folder& folder, const std::string& base) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  const FileId named = LookAt(folder, base);
  // The open descriptor keeps its inode number from being reused, so equal numbers mean the same
  // file.
  return named.kind == Kind::kRegular && named.device == st.st_dev && named.inode == st.st_ino;
}

bool TakeOwnerAndMode(int fd, const FileId& like, std::string* why) {
  struct stat st;
  if (fstat(fd, &st) != 0) return Failed(why);
  // A user who may not change owners still succeeds when owner and group already match. The mode
  // follows, since fchown may clear some of its bits.
  if ((st.st_uid != like.owner || st.st_gid != like.group) &&
      fchown(fd, like.owner, like.group) != 0)
    return Failed(why);
  if (fchmod(fd, like.mode) != 0 || fsync(fd) != 0) return Failed(why);
  return true;
}

void CloseFile(int fd) {
  if (fd >= 0) close(fd);
}

bool KeepAs(const Folder& folder, const std::string& from, const std::string& to,
            std::string* why) {
  // The second name keeps the old contents reachable once RenameOver replaces the first. An
  // existing `to` makes the link fail.
  if (linkat(folder.fd, from.c_str(), folder.fd, to.c_str(), 0) == 0) return true;
  // Linux lets only a file's owner (or a user who may write it) link it.
  if (errno == EPERM || errno == EMLINK) return CopyAs(folder, from, to, why);
  return Failed(why);
}

bool CopyAs(const Folder& folder, const std::string& from, const std::string& to,
            std::string* why) {
  int in = openat(folder.fd, from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) {
    Failed(why);
    CloseFile(in);
    return false;
  }
  // Only the owner can open the copy until LikeTheOriginal sets the final mode.
  int out =
      openat(folder.fd, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool done = out >= 0 && CopyBytes(in, out) && LikeTheOriginal(out, st);
  // Before the closes, which may change errno.
  if (!done) Failed(why);
  CloseFile(in);
  // close can report a late write error, which turns a finished copy into a failed one.
  if (out >= 0 && close(out) != 0 && done) done = Failed(why);
  // Only a file created here is removed; when `to` already existed, out is -1 and that file stays.
  if (!done && out >= 0) unlinkat(folder.fd, to.c_str(), 0);
  return done;
}

bool RenameOver(const Folder& from, const std::string& fromBase, const Folder& to,
                const std::string& toBase, std::string* why) {
  if (renameat(from.fd, fromBase.c_str(), to.fd, toBase.c_str()) == 0) return true;
  return Failed(why);
}

bool LinkTo(const Folder& folder, const std::string& base, const std::string& target,
            const std::string& temporary, std::string* why) {
  // symlinkat does not replace an existing name, so the link is made under the temporary one and
  // renamed. Readers of `base` see the old entry or the new link, with no gap between.
  if (symlinkat(target.c_str(), folder.fd, temporary.c_str()) != 0) return Failed(why);
  if (renameat(folder.fd, temporary.c_str(), folder.fd, base.c_str()) == 0) return true;
  Failed(why);
  unlinkat(folder.fd, temporary.c_str(), 0);
  return false;
}

bool RemoveName(const Folder& folder, const std::string& base, std::string* why) {
  return unlinkat(folder.fd, base.c_str(), 0) == 0 || Failed(why);
}

std::vector<std::string> RegularFiles(const Folder& folder) { return Names(folder, true); }

std::vector<std::string> AllNames(const Folder& folder) { return Names(folder, false); }

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace lstchk::replace
