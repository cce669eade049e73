// lower_bound: the least work any correct check of a board must do.
//
//   lower_bound NEWLISTING TRASH        (run in the board's directory)
//
// It reads "LSTCHK.CNF" from the current directory and reads each download
// directory once, into one index over all of them: for each upper-cased
// name, the first directory that holds it as a regular file and its name
// there, so that a listed name costs one probe however many directories
// there are. Then it reads the listing in 64 KiB blocks, makes one stat
// (fstatat against the directory) per found entry, and writes the two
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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

uint64_t Hash(std::string_view s) {  // FNV-1a, never 0
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h | 1;
}

// Every download directory's regular files in one open-addressing table:
// upper-cased name -> the first directory holding it and its name there.
struct Index {
  struct Name {
    std::string upper, onDisk;
    int dir;
  };
  std::vector<Name> names;
  std::vector<uint64_t> hashes;  // 0: empty slot
  std::vector<uint32_t> slots;   // into names
  size_t mask = 0;

  void Reserve(size_t n) {
    size_t size = 16;
    while (size < 2 * n) size *= 2;
    mask = size - 1;
    hashes.assign(size, 0);
    slots.assign(size, 0);
    names.reserve(n);
  }
  const Name* Find(std::string_view upper, uint64_t h) const {
    for (size_t i = h & mask; hashes[i] != 0; i = (i + 1) & mask)
      if (hashes[i] == h && names[slots[i]].upper == upper) return &names[slots[i]];
    return nullptr;
  }
  // The directories are added in order: an earlier one keeps the name; in
  // the same directory the exact (upper-case) name wins, else the first by
  // bytes, as the board's listing names every file in upper case.
  void Add(const std::string& upper, const std::string& onDisk, int dir) {
    uint64_t h = Hash(upper);
    size_t i = h & mask;
    for (; hashes[i] != 0; i = (i + 1) & mask) {
      Name& kept = names[slots[i]];
      if (hashes[i] != h || kept.upper != upper) continue;
      if (kept.dir == dir && kept.onDisk != upper && (onDisk == upper || onDisk < kept.onDisk))
        kept.onDisk = onDisk;
      return;
    }
    hashes[i] = h;
    slots[i] = static_cast<uint32_t>(names.size());
    names.push_back(Name{upper, onDisk, dir});
  }
};

// The regular files of a directory, read once: (upper-cased, on disk).
std::vector<std::pair<std::string, std::string>> ReadDirectory(int fd, const std::string& path) {
  DIR* d = opendir(path.c_str());
  if (!d) Fail("opendir " + path);
  std::vector<std::pair<std::string, std::string>> found;
  while (dirent* e = readdir(d)) {
    if (e->d_type != DT_REG) {
      struct stat st;
      if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
      if (fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    std::string n = e->d_name, u = n;
    UpperInPlace(u);
    found.emplace_back(u, n);
  }
  closedir(d);
  return found;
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
  std::vector<char> buf;

  void Flush() {
    size_t done = 0;
    while (done < buf.size()) {
      ssize_t n = write(fd, buf.data() + done, buf.size() - done);
      if (n <= 0) Fail("write");
      done += static_cast<size_t>(n);
    }
    buf.clear();
  }
  void Line(std::string_view text) {
    if (buf.size() + text.size() + 2 > kBlock) Flush();
    buf.insert(buf.end(), text.begin(), text.end());
    buf.push_back('\r');
    buf.push_back('\n');
    ++lines;
  }
};

Output Create(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) Fail(std::string("create ") + path);
  Output out;
  out.fd = fd;
  out.buf.reserve(kBlock);
  return out;
}

// The listing in 64 KiB blocks, with the reading rules the boards need: a
// line ends at CR (an LF right after it belongs to it), Ctrl-Z ends the
// data.
struct Listing {
  int fd = -1;
  std::vector<char> block = std::vector<char>(kBlock);
  size_t at = 0, len = 0;
  bool ended = false;
  std::string line;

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
  // end: the program stops before such a line.
  bool Next() {
    line.clear();
    for (;;) {
      if (Peek() < 0) return false;
      const char* from = block.data() + at;
      const char* end = block.data() + len;
      const char* p = from;
      while (p < end && *p != '\r' && *p != kCtrlZ) ++p;
      line.append(from, static_cast<size_t>(p - from));
      at += static_cast<size_t>(p - from);
      if (p == end) continue;
      if (*p == kCtrlZ) return false;
      ++at;  // the CR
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
  std::string key, rebuilt;
  long found = 0, notFound = 0;

  void Route(std::string_view line) {
    Output& target = lastFound ? newListing : trash;
    if (!topMode)
      for (size_t i = 0; i < heldUsed; ++i) target.Line(held[i]);
    target.Line(line);
    heldUsed = 0;
    heldCount = 0;
  }

  void TakeDescription(const std::string& line) {
    if (++heldCount > 10) return;
    if (topMode) {
      (lastFound ? newListing : trash).Line(line);
      return;
    }
    if (held.size() <= heldUsed) held.emplace_back();
    held[heldUsed++] = line;
  }

  // The directory and name on disk of a listed name, or nullptr.
  const Index::Name* Lookup(std::string_view name) {
    if (name.empty() || name.find_first_of("\\/:?*", 0) != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
      return nullptr;
    key.assign(name);
    UpperInPlace(key);
    return index.Find(key, Hash(key));
  }

  // The size field and the name's padding as the program rebuilds them:
  // digits beyond the field take the padding first, down to one blank.
  void Rebuild(const std::string& line, bool prefixed, std::string_view name,
               std::string_view size) {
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
    rebuilt.append(line, 21);
  }

  void Entry(const std::string& line) {
    bool prefixed = line[0] == '=';
    std::string_view field(line.data() + (prefixed ? 1 : 0), 12);
    size_t len = field.size();
    while (len > 0 && (field[len - 1] == ' ' || field[len - 1] == '\0')) --len;
    std::string_view name = field.substr(0, len);
    const Index::Name* at = Lookup(name);
    struct stat st;
    lastFound = at != nullptr && fstatat(dirFds[at->dir], at->onDisk.c_str(), &st, 0) == 0 &&
                S_ISREG(st.st_mode);
    if (!lastFound) {
      ++notFound;
      Route(line);
      return;
    }
    ++found;
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(st.st_size));
    Rebuild(line, prefixed, name, std::string_view(digits, static_cast<size_t>(n)));
    Route(rebuilt);
  }

  void Process(const std::string& line) {
    if (line[0] == ' ') return TakeDescription(line);
    if (line.compare(0, 7, "\\FMS CH") == 0) {
      lastFound = true;
      return Route(line);
    }
    if (line[0] == '\\' && line.find("FMS TOP") != std::string::npos) {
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
  std::vector<std::vector<std::pair<std::string, std::string>>> read;
  size_t total = 0;
  for (const std::string& d : settings.dirs) {
    std::string path = ResolvePath(d, false);
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail("open " + path);
    scan.dirFds.push_back(fd);
    read.push_back(ReadDirectory(fd, path));
    total += read.back().size();
  }
  scan.index.Reserve(total);
  for (size_t d = 0; d < read.size(); ++d)
    for (const auto& [upper, onDisk] : read[d]) scan.index.Add(upper, onDisk, static_cast<int>(d));
  read.clear();
  static Listing listing;
  listing.fd = open(ResolvePath(settings.listing, true).c_str(), O_RDONLY);
  if (listing.fd < 0) Fail("open " + settings.listing);
  scan.newListing = Create(argv[1]);
  scan.trash = Create(argv[2]);
  while (listing.Next()) {
    if (listing.line.size() < 32) break;
    scan.Process(listing.line);
    if (listing.AtEnd()) break;
  }
  scan.newListing.Flush();
  scan.trash.Flush();
  double wall = Now() - start;
  std::printf("new_lines=%ld trash_lines=%ld found=%ld not_found=%ld wall_s=%.4f\n",
              scan.newListing.lines, scan.trash.lines, scan.found, scan.notFound, wall);
  return 0;
}
