// lower_bound: the least work any correct check of a board must do.
//
//   lower_bound NEWLISTING TRASH        (run in the board's directory)
//
// It reads "LSTCHK.CNF" from the current directory and reads each download
// directory once, into one index over all of them: for each upper-cased
// name, a 32-byte slot holding its hash, the first directory that holds it
// as a regular file and its name there (inline when it fits, as an 8.3
// name does), so that a listed name costs one probe however many
// directories there are, and a found one the load of one slot. Then it
// reads the listing in 64 KiB blocks, each line a view into its block
// (only a line that crosses blocks is copied), makes one stat (fstatat
// against the directory's descriptor) per found entry, and writes the two
// outputs in 64 KiB blocks. Lines are classified and routed as the program
// routes them (held description lines go with the next routing step;
// header, marker and pass lines to the new listing), and a found entry is
// rebuilt as the program rebuilds it, so its two outputs can be compared
// with the program's. It covers what the generated boards hold: names with
// wildcards are taken as not found, and a directory is never read again.
//
// It prints the line counts of the two outputs and its own wall time.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kCtrlZ = 26;
constexpr size_t kBlock = 64 * 1024;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "lower_bound: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void UpperInPlace(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Resolves a DOS-style path (\ or / separators) on the host, matching each
// component case-insensitively: an exact match wins, else the first by
// bytes. Every component names a directory, the last one a regular file
// when lastIsFile. Done once per directory at the start.
std::string ResolvePath(const std::string& dosPath, bool lastIsFile) {
  std::string host = dosPath[0] == '\\' || dosPath[0] == '/' ? "/" : ".";
  size_t i = 0;
  while (i < dosPath.size()) {
    size_t j = dosPath.find_first_of("\\/", i);
    if (j == std::string::npos) j = dosPath.size();
    std::string part = dosPath.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    std::string base = host == "/" ? "" : host;
    bool wantFile = lastIsFile && i >= dosPath.size();
    auto fits = [&](const std::string& name) {
      struct stat st;
      return stat((base + "/" + name).c_str(), &st) == 0 &&
             (wantFile ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode));
    };
    if (part == ".." || fits(part)) {
      host = base + "/" + part;
      continue;
    }
    std::string want = part, best;
    UpperInPlace(want);
    DIR* d = opendir(host.c_str());
    if (!d) Fail("opendir " + host);
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name, u = n;
      UpperInPlace(u);
      if (u != want || !fits(n)) continue;
      if (best.empty() || n < best) best = n;
    }
    closedir(d);
    if (best.empty()) {
      errno = ENOENT;
      Fail("resolve " + dosPath);
    }
    host = base + "/" + best;
  }
  return host;
}

// A name's words, upper-cased and zero-padded, mixed: eight bytes a step.
uint64_t Hash(std::string_view upper) {
  uint64_t h = upper.size();
  for (size_t i = 0; i < upper.size(); i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, upper.data() + i, std::min<size_t>(8, upper.size() - i));
    h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
  }
  return h | 1;  // never 0, which marks an empty slot
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Every download directory's regular files in one open-addressing table
// of 32-byte slots: the hash, the first directory holding the name, and
// its name there, inline when it fits (an 8.3 name does), so that a found
// name costs one slot's load and an absent one a probe of the hashes.
struct Index {
  static constexpr size_t kInline = 16;  // bytes of name with its NUL
  struct Slot {
    uint64_t hash = 0;  // 0: empty
    uint16_t dir = 0;
    uint16_t size = 0;
    uint32_t longAt = 0;  // into longNames when the name does not fit
    char name[kInline] = {};
  };
  static_assert(sizeof(Slot) == 32);
  std::vector<Slot> slots = std::vector<Slot>(1 << 16);
  std::string longNames;
  size_t mask = slots.size() - 1;
  size_t used = 0;

  // Twice the slots, when half of them are used: slots hold all they need,
  // so each moves as it is.
  void Grow() {
    std::vector<Slot> old(slots.size() * 2);
    old.swap(slots);
    mask = slots.size() - 1;
    for (const Slot& s : old) {
      if (s.hash == 0) continue;
      size_t i = s.hash & mask;
      while (slots[i].hash != 0) i = (i + 1) & mask;
      slots[i] = s;
    }
  }
  const char* NameOf(const Slot& s) const {
    return s.size < kInline ? s.name : longNames.data() + s.longAt;
  }
  static bool SameUpper(std::string_view upper, const char* onDisk) {
    for (size_t i = 0; i < upper.size(); ++i)
      if (Upper(onDisk[i]) != upper[i]) return false;
    return true;
  }
  const Slot* Find(std::string_view upper, uint64_t h) const {
    for (size_t i = h & mask; slots[i].hash != 0; i = (i + 1) & mask) {
      const Slot& s = slots[i];
      if (s.hash == h && s.size == upper.size() && SameUpper(upper, NameOf(s))) return &s;
    }
    return nullptr;
  }
  void Store(Slot& s, std::string_view onDisk) {
    s.size = static_cast<uint16_t>(onDisk.size());
    if (onDisk.size() < kInline) {
      std::memcpy(s.name, onDisk.data(), onDisk.size());
      s.name[onDisk.size()] = 0;
      return;
    }
    s.longAt = static_cast<uint32_t>(longNames.size());
    longNames.append(onDisk);
    longNames.push_back(0);
  }
  // The directories are added in order: an earlier one keeps the name; in
  // the same directory the exact (upper-case) name wins, else the first by
  // bytes, as the board's listing names every file in upper case.
  void Add(std::string_view upper, std::string_view onDisk, int dir) {
    if (2 * (used + 1) > slots.size()) Grow();
    uint64_t h = Hash(upper);
    size_t i = h & mask;
    for (; slots[i].hash != 0; i = (i + 1) & mask) {
      Slot& kept = slots[i];
      if (kept.hash != h || kept.size != upper.size() || !SameUpper(upper, NameOf(kept))) continue;
      const std::string_view keptName(NameOf(kept), kept.size);
      if (kept.dir == dir && keptName != upper && (onDisk == upper || onDisk < keptName))
        Store(kept, onDisk);
      return;
    }
    ++used;
    slots[i].hash = h;
    slots[i].dir = static_cast<uint16_t>(dir);
    Store(slots[i], onDisk);
  }
};

// The regular files of a directory, read once into the index.
void ReadDirectory(int fd, int dirNumber, Index& index) {
  DIR* d = fdopendir(dup(fd));
  if (!d) Fail("opendir");
  char upper[256];
  while (dirent* e = readdir(d)) {
    if (e->d_type != DT_REG) {
      struct stat st;
      if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
      if (fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    const size_t n = std::strlen(e->d_name);
    for (size_t i = 0; i < n; ++i) upper[i] = Upper(e->d_name[i]);
    index.Add(std::string_view(upper, n), std::string_view(e->d_name, n), dirNumber);
  }
  closedir(d);
}

struct Settings {
  std::vector<std::string> dirs;
  std::string listing;
};

// The settings as the setup dialog writes them: count, directories, listing.
Settings ReadSettings() {
  FILE* f = std::fopen("LSTCHK.CNF", "rb");
  if (!f) f = std::fopen("lstchk.cnf", "rb");
  if (!f) Fail("open LSTCHK.CNF");
  std::vector<std::string> lines;
  std::string cur;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(c);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  std::fclose(f);
  Settings s;
  size_t n = lines.empty() ? 0 : std::strtoul(lines[0].c_str(), nullptr, 10);
  if (n < 1 || n > 50 || lines.size() < n + 2) {
    errno = EINVAL;
    Fail("LSTCHK.CNF");
  }
  for (size_t i = 1; i <= n; ++i) s.dirs.push_back(lines[i]);
  s.listing = lines[n + 1];
  return s;
}

// Lines with CR LF, gathered in 64 KiB and written when the next would not
// fit, and at the end.
struct Output {
  int fd = -1;
  long lines = 0;
  std::unique_ptr<char[]> buf;
  size_t used = 0;

  void Flush() {
    size_t done = 0;
    while (done < used) {
      ssize_t n = write(fd, buf.get() + done, used - done);
      if (n <= 0) Fail("write");
      done += static_cast<size_t>(n);
    }
    used = 0;
  }
  void Line(std::string_view text) {
    if (used + text.size() + 2 > kBlock) Flush();
    if (text.size() + 2 > kBlock) {  // longer than a block: written alone
      Put(text.data(), text.size());
      Put("\r\n", 2);
    } else {
      std::memcpy(buf.get() + used, text.data(), text.size());
      used += text.size();
      buf[used++] = '\r';
      buf[used++] = '\n';
    }
    ++lines;
  }
  void Put(const char* bytes, size_t n) {
    while (n > 0) {
      ssize_t w = write(fd, bytes, n);
      if (w <= 0) Fail("write");
      bytes += w;
      n -= static_cast<size_t>(w);
    }
  }
};

Output Create(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) Fail(std::string("create ") + path);
  Output out;
  out.fd = fd;
  out.buf = std::make_unique<char[]>(kBlock);
  return out;
}

// The listing in 64 KiB blocks, with the reading rules the boards need: a
// line ends at CR (an LF right after it belongs to it), Ctrl-Z ends the
// data. A line is a view into the block; only one that crosses into the
// next block is copied.
struct Listing {
  int fd = -1;
  std::vector<char> block = std::vector<char>(kBlock);
  size_t at = 0, len = 0;
  bool ended = false;
  std::string carry;

  // The next byte without taking it, or -1 at the end of the data.
  int Peek() {
    if (at == len && !ended) {
      ssize_t n = read(fd, block.data(), block.size());
      if (n < 0) Fail("read listing");
      at = 0;
      len = static_cast<size_t>(n);
      ended = n == 0;
    }
    return at < len ? static_cast<unsigned char>(block[at]) : -1;
  }
  // False at the end of the data, a Ctrl-Z, or a last line without its
  // end: the program stops before such a line. The line is good until
  // the next call.
  bool Next(std::string_view* line) {
    bool carried = false;
    carry.clear();
    for (;;) {
      if (Peek() < 0) return false;
      const char* from = block.data() + at;
      const size_t n = len - at;
      const auto* cr = static_cast<const char*>(std::memchr(from, '\r', n));
      const size_t span = cr != nullptr ? static_cast<size_t>(cr - from) : n;
      if (std::memchr(from, kCtrlZ, span) != nullptr) return false;
      if (cr == nullptr) {
        carry.append(from, span);
        carried = true;
        at = len;
        continue;
      }
      at += span + 1;
      if (carried || at == len) {  // the next read would overwrite the view
        carry.append(from, span);
        *line = carry;
      } else {
        *line = std::string_view(from, span);
      }
      int after = Peek();
      if (after < 0 || after == kCtrlZ) return false;
      if (after == '\n') ++at;
      return true;
    }
  }
  bool AtEnd() {
    int c = Peek();
    if (c < 0) return true;
    if (c == kCtrlZ) {
      ++at;
      return true;
    }
    return false;
  }
};

struct Scan {
  std::vector<int> dirFds;
  Index index;
  Output newListing, trash;
  std::vector<std::string> held;
  size_t heldUsed = 0;
  int heldCount = 0;
  bool topMode = false, lastFound = false;
  std::string rebuilt;
  long found = 0, notFound = 0;

  void Route(std::string_view line) {
    Output& target = lastFound ? newListing : trash;
    if (!topMode)
      for (size_t i = 0; i < heldUsed; ++i) target.Line(held[i]);
    target.Line(line);
    heldUsed = 0;
    heldCount = 0;
  }

  void TakeDescription(std::string_view line) {
    if (++heldCount > 10) return;
    if (topMode) {
      (lastFound ? newListing : trash).Line(line);
      return;
    }
    if (held.size() <= heldUsed) held.emplace_back();
    held[heldUsed++].assign(line);
  }

  // The slot of a listed name, or nullptr.
  const Index::Slot* Lookup(std::string_view name) {
    if (name.empty() || name.find_first_of("\\/:?*", 0) != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
      return nullptr;
    char key[12];  // the name field's width
    for (size_t i = 0; i < name.size(); ++i) key[i] = Upper(name[i]);
    const std::string_view upper(key, name.size());
    return index.Find(upper, Hash(upper));
  }

  // The size field and the name's padding as the program rebuilds them:
  // digits beyond the field take the padding first, down to one blank.
  void Rebuild(std::string_view line, bool prefixed, std::string_view name, std::string_view size) {
    const size_t width = prefixed ? 8 : 9;
    const size_t extra = size.size() > width ? size.size() - width : 0;
    const size_t spare = name.size() + 1 < 12 ? 12 - name.size() - 1 : 0;
    const size_t nameWidth = 12 - std::min(extra, spare);
    rebuilt.clear();
    if (prefixed) rebuilt += '=';
    rebuilt.append(name);
    if (name.size() < nameWidth) rebuilt.append(nameWidth - name.size(), ' ');
    if (size.size() < width) rebuilt.append(width - size.size(), ' ');
    rebuilt.append(size);
    rebuilt.append(line.substr(21));
  }

  void Entry(std::string_view line) {
    bool prefixed = line[0] == '=';
    std::string_view field = line.substr(prefixed ? 1 : 0, 12);
    size_t len = field.size();
    while (len > 0 && (field[len - 1] == ' ' || field[len - 1] == '\0')) --len;
    std::string_view name = field.substr(0, len);
    const Index::Slot* at = Lookup(name);
    struct stat st;
    lastFound = at != nullptr && fstatat(dirFds[at->dir], index.NameOf(*at), &st, 0) == 0 &&
                S_ISREG(st.st_mode);
    if (!lastFound) {
      ++notFound;
      Route(line);
      return;
    }
    ++found;
    char digits[24];
    const auto done = std::to_chars(digits, digits + sizeof digits, st.st_size);
    Rebuild(line, prefixed, name, std::string_view(digits, static_cast<size_t>(done.ptr - digits)));
    Route(rebuilt);
  }

  void Process(std::string_view line) {
    if (line[0] == ' ') return TakeDescription(line);
    if (line.starts_with("\\FMS CH")) {
      lastFound = true;
      return Route(line);
    }
    if (line[0] == '\\' && line.find("FMS TOP") != std::string_view::npos) {
      topMode = true;
      lastFound = true;
      return Route(line);
    }
    if (line[0] == '\\' || line[0] == '*') return newListing.Line(line);
    Entry(line);
  }
};

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lower_bound NEWLISTING TRASH  (in the board's directory)\n");
    return 2;
  }
  double start = Now();
  Settings settings = ReadSettings();
  static Scan scan;
  for (const std::string& d : settings.dirs) {
    std::string path = ResolvePath(d, false);
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail("open " + path);
    ReadDirectory(fd, static_cast<int>(scan.dirFds.size()), scan.index);
    scan.dirFds.push_back(fd);
  }
  static Listing listing;
  listing.fd = open(ResolvePath(settings.listing, true).c_str(), O_RDONLY);
  if (listing.fd < 0) Fail("open " + settings.listing);
  scan.newListing = Create(argv[1]);
  scan.trash = Create(argv[2]);
  for (std::string_view line; listing.Next(&line);) {
    if (line.size() < 32) break;
    scan.Process(line);
    if (listing.AtEnd()) break;
  }
  scan.newListing.Flush();
  scan.trash.Flush();
  double wall = Now() - start;
  std::printf("new_lines=%ld trash_lines=%ld found=%ld not_found=%ld wall_s=%.4f\n",
              scan.newListing.lines, scan.trash.lines, scan.found, scan.notFound, wall);
  return 0;
}
