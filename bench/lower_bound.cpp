// lower_bound: the work every correct run over a board must do, and no more.
//
//   lower_bound NEWLISTING TRASH        (run in the board's directory)
//
// It reads "LSTCHK.CNF" from the current directory, reads each download
// directory once into an index (upper-cased name -> name on disk, regular
// files only), then scans the listing as the program must: one pread of the
// line at the kept position, one 1-byte pread for the end test, one index
// lookup per directory tried, for a found entry one size probe (openat,
// fstat, close), and one unbuffered writev (text + CR LF) per output line.
// Lines are classified and routed like the program's (held description
// lines go with the next routing step; header, marker and pass lines to the
// new listing), so its two outputs can be compared with the program's. It
// covers what the generated boards hold: names with wildcards are taken as
// not found.
//
// It prints the line counts of the two outputs and its own wall time.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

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

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "lower_bound: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void UpperInPlace(std::string& s) {
  for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Resolves a DOS-style path (\ or / separators) on the host, matching each
// component case-insensitively: an exact match wins, else the first by bytes.
// Every component names a directory, the last one a regular file when
// lastIsFile.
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
    if (best.empty()) { errno = ENOENT; Fail("resolve " + dosPath); }
    host = base + "/" + best;
  }
  return host;
}

uint64_t Hash(std::string_view s) {  // FNV-1a, never 0
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h | 1;
}

// One directory's regular files, upper-cased, in an open-addressing table
// of hashes: a lookup is a probe or two in a small array, the name compared
// only on a hash match.
struct Directory {
  int fd = -1;
  std::vector<std::string> upper, onDisk;
  std::vector<uint64_t> hashes;  // 0: empty slot
  std::vector<uint32_t> slots;   // index into upper / onDisk
  size_t mask = 0;

  // The index of the name, or -1.
  long Find(std::string_view key, uint64_t h) const {
    for (size_t i = h & mask; hashes[i] != 0; i = (i + 1) & mask)
      if (hashes[i] == h && upper[slots[i]] == key) return slots[i];
    return -1;
  }
  void Add(const std::string& u, const std::string& n) {
    uint64_t h = Hash(u);
    size_t i = h & mask;
    for (; hashes[i] != 0; i = (i + 1) & mask) {
      std::string& kept = onDisk[slots[i]];
      if (hashes[i] == h && upper[slots[i]] == u) {
        if (kept != u && (n == u || n < kept)) kept = n;  // exact, else first by bytes
        return;
      }
    }
    hashes[i] = h;
    slots[i] = static_cast<uint32_t>(upper.size());
    upper.push_back(u);
    onDisk.push_back(n);
  }
};

Directory ReadDirectory(const std::string& path) {
  Directory dir;
  dir.fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir.fd < 0) Fail("open " + path);
  DIR* d = opendir(path.c_str());
  if (!d) Fail("opendir " + path);
  std::vector<std::pair<std::string, std::string>> found;
  while (dirent* e = readdir(d)) {
    if (e->d_type != DT_REG) {
      struct stat st;
      if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
      if (fstatat(dir.fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    std::string n = e->d_name, u = n;
    UpperInPlace(u);
    found.emplace_back(u, n);
  }
  closedir(d);
  size_t size = 16;
  while (size < 4 * found.size()) size *= 2;
  dir.mask = size - 1;
  dir.hashes.assign(size, 0);
  dir.slots.assign(size, 0);
  for (const auto& [u, n] : found) dir.Add(u, n);
  return dir;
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
    if (c == '\n') { lines.push_back(cur); cur.clear(); } else cur += static_cast<char>(c);
  }
  if (!cur.empty()) lines.push_back(cur);
  std::fclose(f);
  Settings s;
  size_t n = lines.empty() ? 0 : std::strtoul(lines[0].c_str(), nullptr, 10);
  if (n < 1 || n > 50 || lines.size() < n + 2) { errno = EINVAL; Fail("LSTCHK.CNF"); }
  for (size_t i = 1; i <= n; ++i) s.dirs.push_back(lines[i]);
  s.listing = lines[n + 1];
  return s;
}

struct Output {
  int fd;
  long lines = 0;
  void Line(std::string_view text) {
    static char crlf[2] = {'\r', '\n'};
    iovec v[2] = {{const_cast<char*>(text.data()), text.size()}, {crlf, 2}};
    if (writev(fd, v, 2) != static_cast<ssize_t>(text.size() + 2)) Fail("writev");
    ++lines;
  }
};

Output Create(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) Fail(std::string("create ") + path);
  return Output{fd};
}

// The listing read as the program reads it: from a kept position, one
// pread per line into a buffer, the position left after the line end.
struct Listing {
  int fd;
  int64_t pos = 0;
  std::string line;
  char buf[512];

  // False at the end of the data, a Ctrl-Z, or a last line without its end:
  // such a line is not handled.
  bool Next() {
    line.clear();
    for (;;) {
      ssize_t n = pread(fd, buf, sizeof buf, pos);
      if (n <= 0) return false;
      const char* end = buf + n;
      const char* p = buf;
      while (p < end && *p != '\r' && *p != kCtrlZ) ++p;
      line.append(buf, static_cast<size_t>(p - buf));
      pos += p - buf;
      if (p == end) continue;
      if (*p == kCtrlZ) return false;
      ++pos;  // the CR
      char after;
      if (p + 1 < end) after = p[1];
      else if (pread(fd, &after, 1, pos) != 1) return false;
      if (after == kCtrlZ) return false;
      if (after == '\n') ++pos;
      return true;
    }
  }
  bool AtEnd() {
    char c;
    if (pread(fd, &c, 1, pos) != 1) return true;
    if (c == kCtrlZ) { ++pos; return true; }
    return false;
  }
};

struct Scan {
  std::vector<std::string> hostDirs;
  std::vector<Directory> dirs;
  Output newListing, trash;
  std::vector<std::string> held;
  size_t heldUsed = 0;
  int heldCount = 0;
  bool topMode = false, lastFound = false;
  std::string key, rebuilt;
  long keyIndex = -1;  // of the name found, in its directory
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

  // The directory index that holds the name, or -1.
  int Lookup(std::string_view name) {
    if (name.empty() || name.find_first_of("\\/:?*", 0) != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
      return -1;
    key.assign(name);
    UpperInPlace(key);
    uint64_t h = Hash(key);
    for (size_t i = 0; i < dirs.size(); ++i)
      if ((keyIndex = dirs[i].Find(key, h)) >= 0) return static_cast<int>(i);
    return -1;
  }

  int64_t Measure(int dir) {
    int fd = openat(dirs[dir].fd, dirs[dir].onDisk[keyIndex].c_str(),
                    O_RDONLY | O_NONBLOCK);
    if (fd < 0) return 0;
    struct stat st;
    int64_t size = fstat(fd, &st) == 0 ? st.st_size : 0;
    close(fd);
    return size;
  }

  void Entry(const std::string& line) {
    bool prefixed = line[0] == '=';
    std::string_view field(line.data() + (prefixed ? 1 : 0), 12);
    size_t len = field.size();
    while (len > 0 && (field[len - 1] == ' ' || field[len - 1] == '\0')) --len;
    std::string_view name = field.substr(0, len);
    int dir = Lookup(name);
    lastFound = dir >= 0;
    if (!lastFound) {
      ++notFound;
      Route(line);
      return;
    }
    ++found;
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%lld",
                          static_cast<long long>(Measure(dir)));
    std::string_view size(digits, n);
    rebuilt.clear();
    if (prefixed) rebuilt += '=';
    rebuilt.append(name);
    rebuilt.append(12 - name.size(), ' ');
    std::string sizeField(size.size() < 9 ? 9 - size.size() : 0, ' ');
    sizeField.append(size);
    rebuilt.append(prefixed ? std::string_view(sizeField).substr(sizeField.size() - 8)
                            : std::string_view(sizeField));
    rebuilt.append(line, 21);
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
  for (const std::string& d : settings.dirs) {
    scan.hostDirs.push_back(ResolvePath(d, false));
    scan.dirs.push_back(ReadDirectory(scan.hostDirs.back()));
  }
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
  double wall = Now() - start;
  std::printf("new_lines=%ld trash_lines=%ld found=%ld not_found=%ld wall_s=%.4f\n",
              scan.newListing.lines, scan.trash.lines, scan.found, scan.notFound, wall);
  return 0;
}
