#include "host/host_fs.h"

#include "host/dir_cache.h"
#include "host/dos_name.h"
#include "host/error_numbers.h"
#include "host/host_lookup.h"
#include "host/name_index.h"

namespace lstchk {

HostFs::HostFs() : cache(NewDirCache()) {}

// The program runs on the host's own calls; the tests put in theirs.
// cppcheck-suppress unusedFunction
void UseOsCalls(HostFs& fs, const OsCalls* calls) {
  fs.os = calls;
  UseCacheCalls(*fs.cache, calls);
}

namespace {

// The regular file a last component names, from the cache. The cache's no
// may lag by up to 50 ms, which no run can tell from the file coming a
// moment later; its yes is confirmed, since a found file is measured by it.
// With `marks`, the entry found is marked reached (MarkReached).
Answer FileExistsOnce(HostFs& fs, std::string_view name, bool marks, FoundFile* found) {
  DirCache& cache = *fs.cache;
  Located at = Locate(cache, name, fs.os->monotonicNow());
  if (at.dir == nullptr || at.last.empty()) return Answer::kNo;
  if (!StateOf(*at.dir).listed) {
    // Only an exact name can be tried where the names cannot be read.
    if (at.pattern || HasNul(at.last)) return Answer::kNo;
    const OsStat st = StatExact(cache, *at.dir, at.last);
    if (st.kind != EntryKind::kFile) return Answer::kNo;
    TakeMeasure(st, found);
    return Answer::kYes;
  }
  EntryKind kind;
  const DirEntry* entry =
      at.pattern ? FirstFileMatching(cache, *at.dir, at.last)
                 : FindEntry(cache, *at.dir, at.last, at.lastHash, Wanted::kFile, &kind);
  if (entry == nullptr) return Answer::kNo;
  const Answer answer = ConfirmFile(cache, *at.dir, NameOnDisk(*at.dir, *entry), at.pattern, found);
  if (answer == Answer::kYes && marks) MarkReached(*at.dir, *entry);
  return answer;
}

bool FileExists(HostFs& fs, std::string_view name, bool marks, FoundFile* found) {
  FoundFile measured;
  Answer answer = FileExistsOnce(fs, name, marks, &measured);
  if (answer == Answer::kStale) answer = FileExistsOnce(fs, name, marks, &measured);
  if (answer != Answer::kYes) return false;
  if (found != nullptr) {
    measured.at = found->at;
    *found = measured;
  }
  return true;
}

}  // namespace

bool HostFileExists(HostFs& fs, std::string_view name, FoundFile* found) {
  return FileExists(fs, name, false, found);
}

bool FileExistsMarking(HostFs& fs, std::string_view name, FoundFile* found) {
  return FileExists(fs, name, Marking(*fs.cache), found);
}

// Every yes of a lookup confirmed the file by measuring it, by the path
// the cache holds until the next measure.
bool HostFoundIsOpen(const HostFs& fs, const OsOpenName& open) {
  return OsIsOpenFile(MeasuredPath(*fs.cache), open);
}

OsStat HostStatOfName(HostFs& fs, std::string_view name) {
  DirCache& cache = *fs.cache;
  const Located at = Locate(cache, name, fs.os->monotonicNow());
  if (at.dir == nullptr || at.last.empty() || at.pattern || HasNul(at.last)) return OsStat{};
  const std::string& dirPath = PathOf(*at.dir);
  if (!StateOf(*at.dir).listed) return fs.os->statPath(JoinPath(dirPath, at.last));
  // The entry itself, by the name the disk gives it, in the order a
  // lookup prefers them.
  const DirEntry* entry = nullptr;
  EntryKind kind = EntryKind::kMissing;
  for (Wanted wanted : {Wanted::kFile, Wanted::kNotDirectory, Wanted::kDirectory})
    if (entry == nullptr) entry = FindEntry(cache, *at.dir, at.last, at.lastHash, wanted, &kind);
  if (entry == nullptr) return OsStat{};
  return fs.os->statPath(JoinPath(dirPath, NameOnDisk(*at.dir, *entry)));
}

namespace {

struct Identity {
  bool exists = false;
  uint64_t volume = 0;
  uint64_t fileId = 0;
  std::string upperLast;  // for a file not there yet
};

bool IdentityOf(HostFs& fs, std::string_view name, int64_t now, Identity* id) {
  if (HasNul(name)) return false;
  DirCache& cache = *fs.cache;
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr || at.last.empty()) return false;
  std::string path;
  if (Match(cache, at, Wanted::kNotDirectory, &path) != EntryKind::kMissing) {
    const OsStat st = fs.os->statPath(path);
    if (st.kind != EntryKind::kMissing) {
      *id = Identity{true, st.volume, st.fileId, {}};
      return true;
    }
  }
  id->exists = false;
  const DirState dir = StateOf(*at.dir);
  id->volume = dir.volume;
  id->fileId = dir.fileId;
  id->upperLast.assign(at.last);
  for (char& c : id->upperLast) c = UpperByte(c);
  return true;
}

}  // namespace

std::string HostDiskSpelling(HostFs& fs, std::string_view name, bool forWriting) {
  if (HasNul(name)) return std::string(name);
  DirCache& cache = *fs.cache;
  const int64_t now = fs.os->monotonicNow();
  const size_t dirLength = DirPartLength(name);
  std::string spelled;
  SpellDirectoryPart(cache, name.substr(0, dirLength), now, &spelled);
  const Located at = Locate(cache, name, now);
  const DirEntry* entry = nullptr;
  if (at.dir != nullptr && StateOf(*at.dir).listed && !at.last.empty() && !at.pattern) {
    EntryKind kind;
    entry = FindEntry(cache, *at.dir, at.last, at.lastHash,
                      forWriting ? Wanted::kNotDirectory : Wanted::kFile, &kind);
  }
  spelled.append(entry != nullptr ? NameOnDisk(*at.dir, *entry) : name.substr(dirLength));
  return spelled;
}

bool HostSameFile(HostFs& fs, std::string_view first, std::string_view second) {
  int64_t now = fs.os->monotonicNow();
  Identity a, b;
  if (!IdentityOf(fs, first, now, &a) || !IdentityOf(fs, second, now, &b)) {
    // Names that lead nowhere cannot be told apart by the host: compare
    // them as DOS would, ignoring case.
    return SameUpper(first, second);
  }
  return a.exists == b.exists && a.volume == b.volume && a.fileId == b.fileId &&
         a.upperLast == b.upperLast;
}

}  // namespace lstchk
