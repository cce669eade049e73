/*
 * Removes scratch directories and reads, writes and looks for files through the standard library.
 * Cleaning up passes over errors, while WriteFile throws on a failed write.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace lstchk::testing {

namespace fs = std::filesystem;

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests take write permission away from files and directories: give it
  // back so that everything can be removed (a read-only file cannot be
  // deleted on every host).
  for (auto it = fs::recursive_directory_iterator(root, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The calls below follow links, so without this a link could change the permissions of
    // something outside the directory.
    if (it->is_symlink(ignored)) continue;
    if (it->is_directory(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    else if (it->is_regular_file(ignored))
      fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  }
  // The walk yields what lies below root but not root itself.
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root, ignored);
}

std::string TempDir::Path(const std::string& name) const {
  // Path("a/b") is root + "/a/b"; an empty name gives root without a trailing slash.
  return name.empty() ? root : root + "/" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open shows here too, as writing to an unopened stream sets its error state.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& path) {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // present.
  return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

}  // namespace lstchk::testing
