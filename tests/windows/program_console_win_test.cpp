// lstchk.exe itself on the Windows console under wine in a real terminal:
// the progress screen read back from the pane while a long listing is
// checked, cell for cell against the library's own drawing of that screen,
// and Esc ending the check early with whole lines in both outputs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "screen/long_date.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "support/temp_dir.h"
#include "support/wine_console.h"
#include "support/wine_console_cells.h"
#include "version.h"

namespace lstchk {
namespace {

constexpr char kDirectory[] = "DL1\\";
constexpr char kFoundName[] = "FOUND.ZIP";  // in kDirectory
constexpr char kGoneName[] = "GONE.ZIP";    // nowhere
constexpr char kSize[] = "10";              // FOUND.ZIP's, so its entry is kept as it is
// Under wine the check takes some 15 microseconds an entry, so a million
// entries keep it running for several seconds: long after the pane is read
// and Esc typed.
constexpr int kEntries = 1000000;
// The early stop's exit status: the outputs lack the lines from the stop on.
constexpr int kIncomplete = 1;

std::string EntryLine(const std::string& name) {
  return name + std::string(12 - name.size(), ' ') + std::string(9 - std::strlen(kSize), ' ') +
         kSize + "  07-04-94  A file of the board\r\n";
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// A board whose listing master.fms alternates the entry of a file found
// with that of a file found nowhere, beginning with the found one.
struct LongBoard {
  testing::TempDir dir;
  std::string found = EntryLine(kFoundName);
  std::string gone = EntryLine(kGoneName);
  std::string listing = Repeated(found + gone, kEntries / 2);

  LongBoard() {
    testing::WriteFile(dir.Path("LSTCHK.CNF"),
                       std::string("1\r\n") + kDirectory + "\r\nMASTER.FMS\r\nNEW.FMS\r\n");
    testing::WriteFile(dir.Path("dl1/found.zip"), std::string(std::atoi(kSize), 'x'));
    testing::WriteFile(dir.Path("master.fms"), listing);
  }
  std::string Read(const std::string& name) const { return testing::ReadFile(dir.Path(name)); }
};

// The progress screen as the library draws it for the board during the
// check, the Checking box at the entry number given.
Screen ExpectedScreen(int32_t entryNumber) {
  ProgressInputs in;
  in.titleText = kTitleText;
  in.longDate = SystemDateText();
  FormatLongDate(in.longDate);
  in.listingPath = "master.fms";  // as the disk spells it
  in.newListingPath = "NEW.FMS";
  in.trashPath = "NOTFOUND.TXT";
  in.widestDir = static_cast<int>(std::strlen(kDirectory)) + 14;  // as the settings reckon it
  Screen screen;
  const ProgressGeometry geometry = DrawProgressScreen(screen, in);
  ShowCheckingBox(screen, entryNumber);
  ShowFound(screen, geometry, kDirectory, kFoundName, kSize);
  ShowNotFound(screen, kGoneName);
  SettleGrid(screen);
  return screen;
}

// The entry number in the Checking box (the grid's row 11) of the pane,
// whose row 1 is the grid's row shift + 1; -1 when it shows none.
int32_t ShownEntryNumber(const testing::VtScreen& shown, int shift) {
  std::string text;
  for (int column = 26; column <= 54; ++column)
    text += static_cast<char>(shown.At(11 - shift, column).glyph);
  const std::string label = "Checking file number ";
  if (text.rfind(label, 0) != 0) return -1;
  char* end = nullptr;
  const long number = std::strtol(text.c_str() + label.size(), &end, 10);
  return end == text.c_str() + label.size() ? -1 : static_cast<int32_t>(number);
}

class ProgramOnWineConsole : public testing::WinePaneTest {
 protected:
  // Starts lstchk.exe in the board on a pane of the rows and waits until
  // it checks the listing.
  ::testing::AssertionResult StartCheck(int rows) {
    if (!testing::StartProgramPane(pane, board.dir.root, rows))
      return ::testing::AssertionFailure() << "no tmux session";
    if (!testing::WaitForPaneText(pane, "Checking file number"))
      return ::testing::AssertionFailure() << "no check shown\n" << testing::PaneText(pane);
    return ::testing::AssertionSuccess();
  }
  // Types Esc and gives the program's exit status once it has ended.
  int StopWithEsc() {
    testing::SendKeys(pane, "Escape");
    return testing::ProgramStatus(pane);
  }

  LongBoard board;
};

TEST_F(ProgramOnWineConsole, TheProgressScreenShowsAsTheLibraryDrawsIt) {
  // On fewer rows than the screen's 25 the console shows its last rows.
  for (const int rows : {25, 24}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    const int shift = kScreenRows - rows;
    ASSERT_TRUE(StartCheck(rows));
    // The pane is read while the program draws on it: one read may catch a
    // frame half drawn, or the first entries before both boxes are filled.
    std::string wrong = "never read";
    for (int read = 0; read < 30 && !wrong.empty(); ++read) {
      const testing::VtScreen shown = testing::PaneCells(pane);
      wrong = testing::CellsShownOtherwise(shown, ExpectedScreen(ShownEntryNumber(shown, shift)),
                                           {shift, rows});
    }
    EXPECT_EQ(wrong, "") << "cells shown otherwise (row:column, the glyph in decimal, attribute)\n"
                         << testing::PaneText(pane);
    EXPECT_EQ(StopWithEsc(), kIncomplete);
    testing::EndWinePane(pane);
  }
}

TEST_F(ProgramOnWineConsole, EscStopsTheCheckWithTheLinesBeforeItWritten) {
  const std::filesystem::path listing(board.dir.Path("master.fms"));
  const std::filesystem::file_time_type listingTime = std::filesystem::last_write_time(listing);
  ASSERT_TRUE(StartCheck(25));
  EXPECT_EQ(StopWithEsc(), kIncomplete);

  ASSERT_TRUE(testing::WaitForPaneText(pane, "Done!")) << testing::PaneText(pane);
  const std::string shown = testing::PaneText(pane);
  for (const char* line : {"\nDone!\n", "\nNOTFOUND.TXT contains a list of files not found.\n",
                           "\nmaster.fms was not modified.\n",
                           "\nNEW.FMS is your new FMS directory. Files not found were not\n"}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << " not in\n" << shown;
  }
  EXPECT_EQ(shown.find("Press [Esc]"), std::string::npos) << "the progress screen stayed";
  const std::string warning = "WARNING: the check was stopped with Esc at line ";
  const size_t at = shown.find(warning);
  ASSERT_NE(at, std::string::npos) << shown;
  char* end = nullptr;
  const long stop = std::strtol(shown.c_str() + at + warning.size(), &end, 10);
  EXPECT_EQ(std::string(end).rfind(" of master.fms; ", 0), 0u) << shown;
  ASSERT_GT(stop, 1) << "stopped before any line was checked";
  ASSERT_LT(stop, kEntries) << "Esc came too late to stop the check";

  // Every line before the stop is in its output, whole, and none after it:
  // the odd lines were found, the even ones not.
  const int checked = static_cast<int>(stop) - 1;
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"NEW.FMS", Repeated(board.found, (checked + 1) / 2)},
      {"NOTFOUND.TXT", Repeated(board.gone, checked / 2)},
      {"master.fms", board.listing},
  };
  for (const auto& file : files) {
    // Megabytes: only their sizes are worth showing.
    const std::string bytes = board.Read(file.name);
    EXPECT_TRUE(bytes == file.bytes) << file.name << ": " << bytes.size() << " bytes, not the "
                                     << file.bytes.size() << " expected";
  }
  EXPECT_EQ(std::filesystem::last_write_time(listing), listingTime) << "the listing was touched";
}

// Two devices are two files unless they are one: NUL takes the new
// listing and CON shows the trash on the console, below the summary that
// would otherwise have cleared it away, and the run is a whole one.
class DevicesOnWineConsole : public testing::WinePaneTest {};

TEST_F(DevicesOnWineConsole, NulTakesTheNewListingAndConShowsTheTrash) {
  testing::TempDir dir;
  testing::WriteFile(dir.Path("LSTCHK.CNF"),
                     std::string("1\r\n") + kDirectory + "\r\nMASTER.FMS\r\nNEW.FMS\r\n");
  testing::WriteFile(dir.Path("dl1/found.zip"), std::string(std::atoi(kSize), 'x'));
  // Only the outputs carry an entry's description.
  const std::string gone = EntryLine(kGoneName).substr(0, 23) + "11-11-11  Nowhere on the board";
  testing::WriteFile(dir.Path("master.fms"), EntryLine(kFoundName) + gone + "\r\n");
  ASSERT_TRUE(testing::StartProgramPane(pane, dir.root, 25, {"MASTER.FMS", "NUL", "CON"}));
  EXPECT_EQ(testing::ProgramStatus(pane), 0) << testing::PaneText(pane);
  const std::string shown = testing::PaneText(pane);
  const size_t summary = shown.find("CON contains a list of files not found.");
  EXPECT_NE(summary, std::string::npos) << shown;
  EXPECT_NE(shown.find("not found: 1.\n" + gone + "\n", summary), std::string::npos) << shown;
  for (const char* name : {"NEW.FMS", "NOTFOUND.TXT", "NUL", "CON"})
    EXPECT_FALSE(testing::PathExists(dir.Path(name))) << name;
}

// A break at a prompt of the setup ends the program at once, and the
// settings file the dialog had begun is gone: the next run asks again
// rather than refusing a half-written one.
class SetupOnWineConsole : public testing::WinePaneTest {};

TEST_F(SetupOnWineConsole, CtrlCAtAPromptDeletesTheHalfWrittenSettings) {
  testing::TempDir dir;
  ASSERT_TRUE(testing::StartProgramPane(pane, dir.root, 25));
  const struct {
    const char* prompt;
    const char* keys;
  } steps[] = {
      {"Enter number of download directories", "3 Enter"},
      {"Directory path #1 -->", "abc Enter"},
      {"Directory path #2 -->", "C-c"},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(testing::WaitForPaneText(pane, step.prompt)) << testing::PaneText(pane);
    if (std::strcmp(step.keys, "C-c") == 0) {  // the answers are on the disk by now
      EXPECT_EQ(testing::ReadFile(dir.Path("LSTCHK.CNF")), "3\r\nABC\\\r\n");
    }
    testing::SendKeys(pane, step.keys);
  }
  EXPECT_EQ(testing::ProgramStatus(pane), 130) << testing::PaneText(pane);
  EXPECT_FALSE(testing::PathExists(dir.Path("LSTCHK.CNF")));
}

}  // namespace
}  // namespace lstchk
