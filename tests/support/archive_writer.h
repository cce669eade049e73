// Archives written into memory by libarchive's own writer, for the tests
// of the reading of FILE_ID.DIZ (POSIX hosts, where the library is).
#ifndef LSTCHK_TESTS_SUPPORT_ARCHIVE_WRITER_H
#define LSTCHK_TESTS_SUPPORT_ARCHIVE_WRITER_H

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <utility>
#include <vector>

namespace lstchk::testing {

using Members = std::vector<std::pair<std::string, std::string>>;

// The members written into memory by a writer whose format (and filter)
// is set; the writer is freed. Empty when the writer refused.
inline std::string Written(archive* a, const Members& members) {
  std::string bytes(1 << 20, '\0');
  size_t used = 0;
  bool whole = archive_write_open_memory(a, bytes.data(), bytes.size(), &used) == ARCHIVE_OK;
  for (const auto& [name, data] : members) {
    if (!whole) break;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_mtime(entry, 757382400, 0);
    archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
    whole = archive_write_header(a, entry) == ARCHIVE_OK &&
            archive_write_data(a, data.data(), data.size()) == static_cast<la_ssize_t>(data.size());
    archive_entry_free(entry);
  }
  whole = archive_write_close(a) == ARCHIVE_OK && whole;
  archive_write_free(a);
  bytes.resize(whole ? used : 0);
  return bytes;
}

// A ZIP of the members; with a passphrase every member is encrypted.
inline std::string Zip(const Members& members, const char* passphrase = nullptr) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  if (passphrase != nullptr) {
    archive_write_set_options(a, "zip:encryption=zipcrypt");
    archive_write_set_passphrase(a, passphrase);
  }
  return Written(a, members);
}

// A gzip-compressed tar of the members.
inline std::string TarGz(const Members& members) {
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  archive_write_add_filter_gzip(a);
  return Written(a, members);
}

}  // namespace lstchk::testing

#endif
