// Every archive that libarchive's own writer makes in a format (and under
// a filter) read here is known by its first bytes and gives its
// FILE_ID.DIZ, from a file and from memory alike, however small; what is
// no archive gives none.
#include "host/archive.h"

#include <gtest/gtest.h>

#include <string>

#include "support/archive_writer.h"
#include "support/temp_dir.h"

namespace lstchk {
namespace {

using testing::Members;
using testing::Written;

struct Kind {
  const char* name;
  int (*format)(archive*);
  int (*filter)(archive*);  // nullptr: none
};
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

int Pax(archive* a) { return archive_write_set_format_pax_restricted(a); }

// The archive of the members in that kind; empty when the writer cannot
// make it here.
std::string Archive(const Kind& kind, const Members& members) {
  archive* a = archive_write_new();
  if (kind.format(a) != ARCHIVE_OK || (kind.filter != nullptr && kind.filter(a) != ARCHIVE_OK)) {
    archive_write_free(a);
    return "";
  }
  return Written(a, members);
}

class EveryKindWritten : public ::testing::TestWithParam<Kind> {};

TEST_P(EveryKindWritten, GivesItsDescription) {
  testing::TempDir dir;
  const std::string diz = "A line of the description\r\nand one more\r\n";
  for (const Members& members :
       {Members{{"README.TXT", std::string(3000, 'r')}, {"FILE_ID.DIZ", diz}},
        Members{{"file_id.diz", "x"}}}) {
    const std::string bytes = Archive(GetParam(), members);
    ASSERT_FALSE(bytes.empty()) << "the writer made none";
    const std::string& want = members.back().second;
    std::string member;
    EXPECT_TRUE(DescriptionMemberOf(bytes.data(), bytes.size(), &member))
        << bytes.size() << " bytes";
    EXPECT_EQ(member, want);
    testing::WriteFile(dir.Path("a"), bytes);
    ProbedDirectory held;
    const ProbedFile probed = ProbeFile(held, dir.Path("a"), 1);
    EXPECT_TRUE(probed.described);
    EXPECT_EQ(probed.description, want);
    EXPECT_EQ(probed.st.size, static_cast<int64_t>(bytes.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, EveryKindWritten,
    ::testing::Values(Kind{"Zip", archive_write_set_format_zip, nullptr},
                      Kind{"SevenZip", archive_write_set_format_7zip, nullptr},
                      Kind{"Ustar", archive_write_set_format_ustar, nullptr},
                      Kind{"Pax", archive_write_set_format_pax, nullptr},
                      Kind{"GnuTar", archive_write_set_format_gnutar, nullptr},
                      Kind{"V7Tar", archive_write_set_format_v7tar, nullptr},
                      Kind{"CpioOdc", archive_write_set_format_cpio, nullptr},
                      Kind{"CpioNewc", archive_write_set_format_cpio_newc, nullptr},
                      Kind{"ArBsd", archive_write_set_format_ar_bsd, nullptr},
                      Kind{"ArSvr4", archive_write_set_format_ar_svr4, nullptr},
                      Kind{"Iso9660", archive_write_set_format_iso9660, nullptr},
                      Kind{"Xar", archive_write_set_format_xar, nullptr},
                      Kind{"TarGzip", Pax, archive_write_add_filter_gzip},
                      Kind{"TarBzip2", Pax, archive_write_add_filter_bzip2},
                      Kind{"TarXz", Pax, archive_write_add_filter_xz},
                      Kind{"TarLzma", Pax, archive_write_add_filter_lzma},
                      Kind{"TarLzip", Pax, archive_write_add_filter_lzip},
                      Kind{"TarZstd", Pax, archive_write_add_filter_zstd},
                      Kind{"TarLz4", Pax, archive_write_add_filter_lz4},
                      Kind{"TarCompress", Pax, archive_write_add_filter_compress},
                      Kind{"CpioXz", archive_write_set_format_cpio_newc,
                           archive_write_add_filter_xz}),
    [](const ::testing::TestParamInfo<Kind>& info) { return info.param.name; });

// What no reader takes, whatever its name or its first bytes promise, and
// a file too short to be an archive, give nothing.
TEST(ArchiveProbe, NoArchiveGivesNone) {
  testing::TempDir dir;
  const std::string zip = testing::Zip({{"FILE_ID.DIZ", "words"}});
  for (const std::string& bytes :
       {std::string(), std::string("PK\x03\x04", 4), std::string(4096, '\0'),
        std::string("MZ") + std::string(5000, 'x'), zip.substr(0, 31),
        std::string("BZh91AY&SY") + std::string(100, 'b')}) {
    std::string member;
    EXPECT_FALSE(DescriptionMemberOf(bytes.data(), bytes.size(), &member)) << bytes.size();
    testing::WriteFile(dir.Path("f.zip"), bytes);
    ProbedDirectory held;
    EXPECT_FALSE(ProbeFile(held, dir.Path("f.zip"), 5).described) << bytes.size();
  }
}

}  // namespace
}  // namespace lstchk
