// make_board: builds a synthetic board for the benchmark.
//
//   make_board DIR [ENTRIES] [--dirs D] [--files F] [--found P] [--big N] [--seed S]
//
// DIR gets D download directories d01, d02, ... of F files each (lower-case
// 8.3 names; sparse files of realistic sizes, so the board costs almost no
// disk), "LSTCHK.CNF" naming the directories in upper case with a trailing
// backslash as the setup dialog stores them, and the listing "files.lst"
// (named "FILES.LST" in the settings) of ENTRIES file entries: a header, "*"
// and "\" pass lines, plain and "=" prefixed entries each followed by 0 to 3
// description lines, every line at least 32 characters, CR LF line ends.
// P % of the entries (default 70) name an existing file chosen uniformly
// over all files, so lookups end in early and late directories alike; the
// rest name no file. With --big, d01 is filled up to N files with empty
// files that no entry names (a huge download directory).
// Everything is drawn from a fixed seed: the same arguments give the same
// board, byte for byte. The download directories are kept when a stamp file
// says they were made with the same parameters.
//
// The directories' mtimes are set one hour into the past, so a run that
// starts at once already sees them as settled (older than the 2-second
// window in which a directory's times cannot prove it unchanged).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct Rng {
  uint64_t state;
  uint64_t Next() {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  uint64_t Below(uint64_t n) { return Next() % n; }
  double Unit() { return (Next() >> 11) * (1.0 / 9007199254740992.0); }
};

struct Options {
  std::string dir;
  long entries = 100000;
  int dirs = 50;
  int files = 2000;
  int found = 70;  // percent of the entries that name an existing file
  long big = 0;    // d01 filled up to this many files
  uint64_t seed = 19940704;
};

struct BoardFile {
  std::string name;  // upper case, as the listing holds it
  int dir;           // 0-based
  int64_t size;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "make_board: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: make_board DIR [ENTRIES] [--dirs D] [--files F] [--found P] [--big N] "
               "[--seed S]\n");
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string> plain;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> long {
      if (i + 1 >= argc) Usage();
      return std::strtol(argv[++i], nullptr, 10);
    };
    if (a == "--dirs") o.dirs = static_cast<int>(value());
    else if (a == "--files") o.files = static_cast<int>(value());
    else if (a == "--found") o.found = static_cast<int>(value());
    else if (a == "--big") o.big = value();
    else if (a == "--seed") o.seed = static_cast<uint64_t>(value());
    else if (!a.empty() && a[0] == '-') Usage();
    else plain.push_back(a);
  }
  if (plain.empty() || plain.size() > 2) Usage();
  o.dir = plain[0];
  if (plain.size() == 2) o.entries = std::strtol(plain[1].c_str(), nullptr, 10);
  if (o.dirs < 1 || o.dirs > 50 || o.files < 1 || o.entries < 1 || o.found < 0 || o.found > 100 ||
      o.big < 0)
    Usage();
  return o;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A DOS 8.3 name: 3 to 8 characters, a point, an extension of 3.
std::string RandomName(Rng& rng) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  static const char* kExt[] = {"ZIP", "ZIP", "ZIP", "ARJ", "LZH", "EXE",
                               "TXT", "GIF", "DOC", "ARC", "PAK", "COM"};
  std::string s;
  size_t len = 3 + rng.Below(6);
  s += kChars[rng.Below(26)];  // a letter first
  while (s.size() < len) s += kChars[rng.Below(sizeof kChars - 1)];
  s += '.';
  s += kExt[rng.Below(sizeof kExt / sizeof kExt[0])];
  return s;
}

// Log-uniform from 200 bytes to 20 MB: most files small, a few large; all
// fit the 8 digits of a prefixed entry.
int64_t RandomSize(Rng& rng) {
  double lo = 200, hi = 20e6;
  return static_cast<int64_t>(lo * std::pow(hi / lo, rng.Unit()));
}

std::string DirName(int d) {
  char b[16];
  std::snprintf(b, sizeof b, "d%02d", d + 1);
  return b;
}

void DrawFiles(const Options& o, Rng& rng, std::vector<BoardFile>& files,
               std::vector<std::string>& missing) {
  std::unordered_set<std::string> used;
  for (int d = 0; d < o.dirs; ++d) {
    for (int f = 0; f < o.files; ++f) {
      std::string n;
      do n = RandomName(rng);
      while (!used.insert(n).second);
      files.push_back({n, d, RandomSize(rng)});
    }
  }
  size_t want = files.size() / 2 + 1;
  while (missing.size() < want) {
    std::string n = RandomName(rng);
    if (used.insert(n).second) missing.push_back(n);
  }
}

std::string StampText(const Options& o) {
  return "dirs=" + std::to_string(o.dirs) + " files=" + std::to_string(o.files) +
         " big=" + std::to_string(o.big) + " seed=" + std::to_string(o.seed) + "\n";
}

bool StampMatches(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  return std::string(buf, n) == text;
}

void MakeDirectories(const Options& o, const std::vector<BoardFile>& files) {
  namespace fs = std::filesystem;
  std::string stamp = o.dir + "/board.stamp";
  if (StampMatches(stamp, StampText(o))) return;
  for (int d = 0; d < 50; ++d) fs::remove_all(o.dir + "/" + DirName(d));
  for (int d = 0; d < o.dirs; ++d) {
    std::string p = o.dir + "/" + DirName(d);
    if (mkdir(p.c_str(), 0755) != 0) Fail("mkdir " + p);
  }
  for (const BoardFile& f : files) {
    std::string p = o.dir + "/" + DirName(f.dir) + "/" + Lower(f.name);
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail("create " + p);
    if (ftruncate(fd, f.size) != 0) Fail("ftruncate " + p);
    close(fd);
  }
  // Names of a kind no entry names (no listed name has the extension BSY).
  for (long i = o.files; i < o.big; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/q%07ld.bsy", i);
    std::string p = o.dir + "/" + DirName(0) + name;
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail("create " + p);
    close(fd);
  }
  FILE* s = std::fopen(stamp.c_str(), "wb");
  if (!s) Fail("create " + stamp);
  std::fputs(StampText(o).c_str(), s);
  std::fclose(s);
}

void AgeDirectories(const Options& o) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  for (int d = 0; d < o.dirs; ++d) {
    std::string p = o.dir + "/" + DirName(d);
    if (utimensat(AT_FDCWD, p.c_str(), times, 0) != 0) Fail("utimensat " + p);
  }
}

struct Writer {
  FILE* f;
  long lines = 0;
  void Line(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), f);
    std::fwrite("\r\n", 1, 2, f);
    ++lines;
  }
};

void WriteSettings(const Options& o) {
  std::string path = o.dir + "/LSTCHK.CNF";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Fail("create " + path);
  Writer w{f};
  w.Line(std::to_string(o.dirs));
  for (int d = 0; d < o.dirs; ++d) w.Line(Upper(o.dir + "/" + DirName(d)) + "\\");
  w.Line("FILES.LST");
  w.Line("NEWFILES.LST");
  if (std::fclose(f) != 0) Fail("write " + path);
}

const char* kWords[] = {"utility",  "for",      "the",       "BBS",     "sysop",    "with",
                        "full",     "source",   "new",       "version", "fixes",    "bugs",
                        "in",       "door",     "game",      "ANSI",    "graphics", "shareware",
                        "editor",   "archive",  "offline",   "mail",    "reader",   "QWK",
                        "packet",   "terminal", "program",   "modem",   "setup",    "fast",
                        "small",    "DOS",      "menu",      "system",  "file",     "transfer",
                        "protocol", "ZMODEM",   "registered"};

void AppendWords(Rng& rng, std::string& s, size_t target) {
  while (s.size() < target) {
    s += kWords[rng.Below(sizeof kWords / sizeof kWords[0])];
    s += ' ';
  }
  s.pop_back();
}

std::string EntryLine(Rng& rng, const std::string& name, int64_t oldSize, bool prefixed) {
  char head[64];
  if (prefixed)
    std::snprintf(head, sizeof head, "=%-12s%8lld", name.c_str(),
                  static_cast<long long>(oldSize % 100000000));
  else
    std::snprintf(head, sizeof head, "%-12s%9lld", name.c_str(), static_cast<long long>(oldSize));
  char date[48];
  std::snprintf(date, sizeof date, "  %02d-%02d-%02d  ", 1 + static_cast<int>(rng.Below(12)),
                1 + static_cast<int>(rng.Below(28)), 88 + static_cast<int>(rng.Below(7)));
  std::string s = std::string(head) + date;
  AppendWords(rng, s, 40 + rng.Below(36));
  return s;
}

std::string DescriptionLine(Rng& rng) {
  std::string s(31, ' ');
  s += "| ";
  AppendWords(rng, s, 48 + rng.Below(28));
  return s;
}

struct ListingCounts {
  long lines = 0, existing = 0, missing = 0, descriptions = 0, passes = 0;
};

ListingCounts WriteListing(const Options& o, Rng& rng, const std::vector<BoardFile>& files,
                           const std::vector<std::string>& missing) {
  std::string path = o.dir + "/files.lst";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Fail("create " + path);
  static char buffer[1 << 20];
  std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
  Writer w{f};
  ListingCounts c;
  w.Line("\\FMS CHECKED file listing of the synthetic benchmark board");
  w.Line("*************************************************************");
  for (long i = 0; i < o.entries; ++i) {
    if (i > 0 && i % 1000 == 0) {
      w.Line("*** File area " + std::to_string(i / 1000 + 1) +
             " ******************************************");
      ++c.passes;
    } else if (i % 1000 == 500) {
      w.Line("\\ ------- uploads of the week " + std::to_string(i / 1000 + 1) +
             " -------------------------");
      ++c.passes;
    }
    bool exists = rng.Unit() < o.found / 100.0;
    bool prefixed = rng.Below(5) == 0;
    if (exists) {
      const BoardFile& bf = files[rng.Below(files.size())];
      // Most listed sizes are still right; some are stale.
      int64_t old = rng.Below(4) == 0 ? RandomSize(rng) : bf.size;
      w.Line(EntryLine(rng, bf.name, old, prefixed));
      ++c.existing;
    } else {
      w.Line(EntryLine(rng, missing[rng.Below(missing.size())], RandomSize(rng), prefixed));
      ++c.missing;
    }
    uint64_t r = rng.Below(100);
    int descriptions = r < 25 ? 0 : r < 60 ? 1 : r < 85 ? 2 : 3;
    // Description lines wait for the entry after them; after the last one
    // they would reach neither output, and the run would end with a warning.
    if (i + 1 == o.entries) descriptions = 0;
    for (int k = 0; k < descriptions; ++k) w.Line(DescriptionLine(rng));
    c.descriptions += descriptions;
  }
  c.lines = w.lines;
  if (std::fclose(f) != 0) Fail("write " + path);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = ParseOptions(argc, argv);
  std::error_code ec;
  std::filesystem::create_directories(o.dir, ec);
  o.dir = std::filesystem::canonical(o.dir).string();
  Rng rng{o.seed};
  std::vector<BoardFile> files;
  std::vector<std::string> missing;
  DrawFiles(o, rng, files, missing);
  MakeDirectories(o, files);
  WriteSettings(o);
  Rng listingRng{o.seed ^ static_cast<uint64_t>(o.entries)};
  ListingCounts c = WriteListing(o, listingRng, files, missing);
  AgeDirectories(o);
  std::printf(
      "board %s: %d dirs x %d files; listing %ld lines: %ld entries "
      "(%ld existing, %ld missing), %ld descriptions, %ld pass lines\n",
      o.dir.c_str(), o.dirs, o.files, c.lines, c.existing + c.missing, c.existing, c.missing,
      c.descriptions, c.passes);
  return 0;
}
