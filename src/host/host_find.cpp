// Looking a name up through a list of directory prefixes (the download
// directories) as one, through the cache's list (dir_list.cpp); the
// prefixes its directories do not answer for are tried by their paths.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dir_cache.h"
#include "host/dos_name.h"
#include "host/host_fs.h"
#include "host/host_lookup.h"
#include "host/slot_index.h"

namespace lstchk {

namespace {

bool TryJoined(HostFs& fs, const std::string& prefix, std::string_view name, FoundFile* found) {
  return FileExistsMarking(fs, JoinedPrefix(*fs.cache, prefix, name), found);
}

// Each prefix tried as HostFileExists itself would try it, marking.
FoundFile FindByPath(HostFs& fs, const std::string* prefixes, int count, std::string_view name) {
  FoundFile found;
  for (int i = 0; i < count; ++i)
    if (TryJoined(fs, prefixes[i], name, &found)) {
      found.at = i;
      return found;
    }
  return found;
}

// A name that, joined to a prefix ending in a separator, is the last
// component of the result and names no pattern: the cases the lookup by
// directory answers the same as the lookup by path.
bool IsLookupComponent(std::string_view name) {
  for (char c : name)
    if (IsSeparator(c) || c == '?' || c == '*' || c == '\0') return false;
  return !name.empty();
}

}  // namespace

FoundFile HostFindFirstExisting(HostFs& fs, const std::string* prefixes, int count,
                                std::string_view name) {
  if (count <= 0) return FoundFile{};
  if (OsReadsNamesAsText()) name = WithoutTrailingPoints(name);
  if (count > kMaxIndexedSlots) return FindByPath(fs, prefixes, count, name);
  // Every lookup sees the directories as their own rules say, and what
  // keeps one from use is noted, whatever the name.
  const PrefixArray list{prefixes, count};
  CheckList(*fs.cache, list);
  if (!IsLookupComponent(name)) return FindByPath(fs, prefixes, count, name);
  const uint64_t hash = UpperHash(name);
  FoundFile found;
  for (int from = 0;;) {
    const SlotAnswer answer = LookInSlots(*fs.cache, list, name, hash, from, &found);
    if (answer.kind == SlotAnswer::kNone) return found;
    if (answer.kind == SlotAnswer::kFound || TryJoined(fs, prefixes[answer.at], name, &found)) {
      found.at = answer.at;
      return found;
    }
    from = answer.at + 1;
  }
}

void HostPrefetchLookup(const HostFs& fs, std::string_view name, bool deep) {
  if (fs.cache && !name.empty()) PrefetchSlot(*fs.cache, UpperHash(name), deep);
}

void HostCheckDirectories(HostFs& fs, const std::string* prefixes, int count) {
  if (count <= 0 || count > kMaxIndexedSlots) return;
  CheckList(*fs.cache, PrefixArray{prefixes, count});
}

uint64_t HostEmptyDirectories(HostFs& fs, const std::string* prefixes, int count) {
  if (count <= 0 || count > kMaxIndexedSlots) return 0;
  const PrefixArray list{prefixes, count};
  CheckList(*fs.cache, list);
  return EmptyPositions(*fs.cache, list);
}

std::vector<DirReport> HostDirectoryReports(const HostFs& fs) { return ListReports(*fs.cache); }

void HostMarkFoundFiles(HostFs& fs) { StartMarking(*fs.cache); }

std::vector<UnreachedFile> HostUnreachedFiles(HostFs& fs, const std::string* prefixes, int count) {
  if (count <= 0 || count > kMaxIndexedSlots) return {};
  const PrefixArray list{prefixes, count};
  CheckList(*fs.cache, list);
  return UnreachedInList(*fs.cache, list);
}

}  // namespace lstchk
