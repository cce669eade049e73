// stat_floor: the floor of the unlisted pass on a board, one stat of each
// file the unlisted file names (by its name in its directory, held open)
// and nothing else: no walk, no archive test, no writing.
//
//   stat_floor BOARD UNLISTED    prints the files stated and the seconds
//                                the stats took (the best of 5 rounds)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The entry names of the unlisted file: the name field of each line that
// is neither a description, a marker nor a pass line.
std::set<std::string> NamesOf(const char* unlisted) {
  std::set<std::string> names;
  std::ifstream in(unlisted, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == ' ' || line[0] == '\\' || line[0] == '*') continue;
    names.insert(line.substr(0, line.find(' ')));
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stat_floor BOARD UNLISTED\n");
    return 2;
  }
  const std::set<std::string> names = NamesOf(argv[2]);
  // Each directory of the board, held open, with the names in it to state.
  std::vector<std::pair<int, std::vector<std::string>>> dirs;
  DIR* board = opendir(argv[1]);
  if (board == nullptr) return 2;
  while (dirent* d = readdir(board)) {
    if (d->d_type != DT_DIR || d->d_name[0] == '.') continue;
    const std::string path = std::string(argv[1]) + "/" + d->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : fdopendir(dup(fd));
    if (dir == nullptr) continue;
    std::vector<std::string> in;
    while (dirent* e = readdir(dir))
      if (names.count(Upper(e->d_name)) != 0) in.push_back(e->d_name);
    closedir(dir);
    dirs.emplace_back(fd, std::move(in));
  }
  closedir(board);
  long count = 0;
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    count = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [fd, in] : dirs)
      for (const std::string& name : in) {
        struct stat st;
        count += fstatat(fd, name.c_str(), &st, 0) == 0;
      }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  std::printf("%ld %.4f\n", count, best);
  return 0;
}
