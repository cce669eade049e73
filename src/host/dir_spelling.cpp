// Names spelled as the disk spells them: a directory part walked as
// ResolveDirPart walks it, each component taking the name of the entry it
// matches.
#include <string>
#include <string_view>
#include <vector>

#include "host/dir_cache.h"
#include "host/dir_cache_internal.h"
#include "host/dos_name.h"

namespace lstchk {

namespace {

// One directory component walked as ResolveDirPart walks it, appended to
// *spelled as the disk spells it; the directory it leads to, or nullptr
// past the first one that is not there.
CachedDir* SpellDirectory(DirCache& cache, CachedDir* dir, std::string_view component, int64_t now,
                          std::string* spelled) {
  std::string_view name = component;
  if (dir != nullptr && dir->exists && dir->listed && component != "." && component != "..") {
    EntryKind kind;
    const DirEntry* entry = FindEntry(cache, *dir, component, Wanted::kDirectory, &kind);
    if (entry == nullptr) dir = nullptr;
    else name = NameOf(*dir, *entry);
  }
  spelled->append(name);
  if (dir == nullptr || !dir->exists) return nullptr;
  if (component == ".") return dir;
  CachedDir* child = &DirNode(cache, JoinPath(dir->path, name));
  Refresh(cache, *child, now);
  return child;
}

// Where a host reads "." and ".." as text, ".." goes back to the directory
// the component before it was walked from, whether or not that component
// exists; one with nothing before it goes to the parent (from the root it
// stays at the root).
CachedDir* SpellDotAsText(DirCache& cache, CachedDir* dir, std::string_view component,
                          bool fromRoot, std::vector<CachedDir*>& walkedFrom, int64_t now,
                          std::string* spelled) {
  spelled->append(component);
  if (component == ".") return dir;
  if (!walkedFrom.empty()) {
    dir = walkedFrom.back();
    walkedFrom.pop_back();
    return dir;
  }
  if (fromRoot || dir == nullptr || !dir->exists) return dir;
  CachedDir* parent = &DirNode(cache, JoinPath(dir->path, component));
  Refresh(cache, *parent, now);
  return parent;
}

}  // namespace

void SpellDirectoryPart(DirCache& cache, std::string_view dirPart, int64_t now,
                        std::string* spelled) {
  std::string_view walked;
  const std::string start = OsStartOf(dirPart, &walked);
  const std::string_view rest = WithoutDrive(walked);
  const bool asText = OsReadsNamesAsText();
  const bool fromRoot = !rest.empty() && IsSeparator(rest.front());
  spelled->assign(dirPart.substr(0, dirPart.size() - rest.size()));
  CachedDir* dir = &DirNode(cache, start);
  Refresh(cache, *dir, now);
  std::vector<CachedDir*> walkedFrom;  // as text: the directory before each component
  for (size_t i = 0; i < rest.size();) {
    if (IsSeparator(rest[i])) {
      spelled->push_back(rest[i++]);
      continue;
    }
    size_t end = i;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(i, end - i);
    i = end;
    if (asText && (component == "." || component == "..")) {
      dir = SpellDotAsText(cache, dir, component, fromRoot, walkedFrom, now, spelled);
      continue;
    }
    if (asText) walkedFrom.push_back(dir);
    dir = SpellDirectory(cache, dir, component, now, spelled);
  }
}

}  // namespace lstchk
