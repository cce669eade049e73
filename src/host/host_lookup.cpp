/*
 * Turns a DOS name into a cached directory plus last component, tells what bears that name there,
 * and confirms a cached answer against the disk. The Located that Locate returns is what Match
 * works on; LocateOutput chains the two for a file to be written. ConfirmFile measures an entry
 * already found, and its kStale asks the caller to locate the name again.
 */
#include "host/host_lookup.h"

#include "host/dos_name.h"

namespace lstchk {

Located Locate(DirCache& cache, std::string_view name, int64_t now) {
  NameScan scan = ScanName(name);
  std::string_view last = name.substr(scan.dirLength);
  if (OsReadsNamesAsText()) {
    const std::string_view named = WithoutTrailingPoints(last);
    if (named.size() != last.size()) {
      last = named;
      // FindEntry is given text and hash together, so the shortened name needs its own hash.
      scan.lastHash = UpperHash(last);
    }
  }
  return Located{ResolveDirPart(cache, name.substr(0, scan.dirLength), scan.dirHash, now), last,
                 scan.lastHash, scan.wildcards};
}

// Needs a non-null at.dir; *path is set on every return, kMissing included.
EntryKind Match(DirCache& cache, const Located& at, Wanted wanted, std::string* path) {
  const std::string& dirPath = PathOf(*at.dir);
  if (!StateOf(*at.dir).listed) {
    *path = JoinPath(dirPath, at.last);
    // The host would read the name only up to its NUL: some other file.
    if (HasNul(at.last)) return EntryKind::kMissing;
    return KindOfPath(cache, *path);
  }
  EntryKind kind = EntryKind::kMissing;
  if (const DirEntry* e = FindEntry(cache, *at.dir, at.last, at.lastHash, wanted, &kind)) {
    *path = JoinPath(dirPath, NameOnDisk(*at.dir, *e));
    return kind;
  }
  *path = JoinPath(dirPath, at.last);
  // With kNotDirectory wanted and only a directory of that name, this returns kDirectory, which
  // LocateOutput turns into kAccessError.
  for (Wanted other : {Wanted::kNotDirectory, Wanted::kDirectory})
    if (other != wanted && FindEntry(cache, *at.dir, at.last, at.lastHash, other, &kind))
      return kind;
  return OsIsDeviceName(at.last) ? EntryKind::kOther : EntryKind::kMissing;
}

OutputPlace LocateOutput(DirCache& cache, std::string_view name, int64_t now) {
  OutputPlace place;
  const Located at = Locate(cache, name, now);
  if (at.dir == nullptr || at.last.empty() || HasNul(at.last)) {
    place.error = OsFailure(OsReason::kNoSuchDirectory, kPathNotFound);
    return place;
  }
  // Must precede Match, which answers from the directory's listing.
  ReadAgain(cache, *at.dir, now);
  place.dir = at.dir;
  place.kind = Match(cache, at, Wanted::kNotDirectory, &place.path);
  if (place.kind == EntryKind::kDirectory)
    place.error = OsFailure(OsReason::kIsADirectory, kAccessError);
  return place;
}

void TakeMeasure(const OsStat& st, FoundFile* found) {
  found->length = st.size;
  found->volume = st.volume;
  found->fileId = st.fileId;
  // Either number alone identifies: volume 0 with fileId 7 counts, both 0 do not.
  found->identified = st.volume != 0 || st.fileId != 0;
  found->measuredOnly = !found->identified;
}

Answer ConfirmFile(DirCache& cache, CachedDir& dir, std::string_view name, bool pattern,
                   FoundFile* found) {
  const OsStat st = MeasureEntry(cache, dir, name);
  if (st.kind != EntryKind::kMissing) {
    if (st.kind != EntryKind::kFile) return Answer::kNo;
    if (pattern) *found = FoundFile{found->at};
    else TakeMeasure(st, found);
    return Answer::kYes;
  }
  // FileExists retries once on kStale; a second one counts as no.
  if (!Vanished(st.error)) return Answer::kNo;
  return ReadAgainSoon(cache, dir) ? Answer::kStale : Answer::kNo;
}

}  // namespace lstchk
