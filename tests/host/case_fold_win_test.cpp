// Names that differ only in the case of a letter beyond ASCII name one file
// on Windows, as the system folds them: the listing's "caf\x82.zip" (e
// acute in code page 437) is the disk's "CAF\u00C9.ZIP".
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/dos_name.h"
#include "host/host_support.h"

namespace lstchk {
namespace {

using testing::HostFiles;

namespace fs = std::filesystem;

TEST(WindowsCaseFolding, CodePage437LettersFoldAsTheSystemFoldsThem) {
  struct Case {
    unsigned char byte, upper;
  } cases[] = {
      {0x82, 0x90},  // e acute
      {0x87, 0x80},  // c cedilla
      {0x81, 0x9A},  // u diaeresis
      {0x84, 0x8E},  // a diaeresis
      {0x86, 0x8F},  // a ring
      {0x91, 0x92},  // ae
      {0xA4, 0xA5},  // n tilde
      {0xE5, 0xE4},  // sigma
      {0x90, 0x90},  // an upper-case letter is its own
      {0x83, 0x83},  // a circumflex: its upper case has no byte here
      {0xE1, 0xE1},  // sharp s
      {0xC9, 0xC9},  // a box corner
      {'a', 'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(static_cast<unsigned char>(UpperByte(static_cast<char>(c.byte))), c.upper);
  }
  // Every class has one representative, which is its own.
  for (int b = 0x80; b < 0x100; ++b) {
    const char upper = UpperByte(static_cast<char>(b));
    EXPECT_EQ(UpperByte(upper), upper) << b;
  }
  EXPECT_EQ(UpperHash("caf\x82.zip"), UpperHash("CAF\x90.ZIP"));
  EXPECT_NE(UpperHash("caf\x82.zip"), UpperHash("caf\x83.zip"));
  EXPECT_TRUE(WildcardMatch("*\x82*", "CAF\x90.ZIP"));
}

TEST(WindowsCaseFolding, TheDiskAnswersAsTheSystemDoes) {
  const fs::path root =
      fs::temp_directory_path() / ("lstchk-fold-" + std::to_string(GetCurrentProcessId()) + "-" +
                                   std::to_string(GetTickCount64()));
  fs::create_directories(root / "one");
  fs::create_directories(root / "two");
  std::ofstream(root / "two" / L"CAF\u00C9.ZIP", std::ios::binary) << "12345";
  const std::string base = root.string() + "\\";

  // What the system itself says of each spelling, and what the program
  // says: the two must agree.
  struct Case {
    const char* name;
    bool held;  // by the system
  } cases[] = {{"caf\x82.zip", true},
               {"CAF\x90.ZIP", true},
               {"Caf\x90.zip", true},
               {"caf\x83.zip", false},
               {"cafe.zip", false}};
  for (const auto& [name, held] : cases) {
    SCOPED_TRACE(name);
    wchar_t widename[64] = {};
    MultiByteToWideChar(437, 0, name, -1, widename, 64);
    const bool system = GetFileAttributesW(((root / "two").wstring() + L"\\" + widename).c_str()) !=
                        INVALID_FILE_ATTRIBUTES;
    ASSERT_EQ(system, held) << "the system folds otherwise here";
    HostFiles files;
    EXPECT_EQ(FileExists(files, base + "two\\" + name), system);
    const std::string prefixes[] = {base + "one\\", base + "two\\"};
    const FoundFile found = FindFirstExisting(files, prefixes, 2, name);
    EXPECT_EQ(found.at, system ? 1 : -1);
    if (system) {
      EXPECT_EQ(found.length, 5);
    }
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace lstchk
