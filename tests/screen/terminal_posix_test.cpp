// The screen on a real (pseudo-)terminal: what reaches it, the keyboard,
// and the terminal's modes on every way out.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "host/exit_actions.h"
#include "screen/cp437.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "support/pty.h"
#include "support/vt.h"
#include "version.h"

namespace lstchk {
namespace {

using testing::PtyChild;
using testing::PtyOptions;

const std::string kResetBytes = "\x1b[0m\x1b[?7h\x1b[?25h";
const std::string kModesResetBytes = "\x1b[?7h\x1b[?25h";  // no colour reset without colours

void Report(int fd, const std::string& line) {
  const std::string bytes = line + "\n";
  if (write(fd, bytes.data(), bytes.size()) < 0) _exit(3);
}

// Waits in the child until the bytes typed so far have all arrived.
void AwaitTyped(int fd, int count) {
  int waiting = 0;
  while (ioctl(fd, FIONREAD, &waiting) == 0 && waiting < count) usleep(1000);
}

// What the drawing test puts on the screen, in the child and, for the
// expected grid, in memory.
void DrawSample(Screen& screen) {
  ProgressInputs in;
  in.titleText = kTitleText;
  in.longDate = "September 30, 1994";
  in.listingPath = "C:\\BBS\\FILES.FMS";
  in.newListingPath = "C:\\BBS\\NEW.FMS";
  in.trashPath = "NOTFOUND.TXT";
  DrawProgressScreen(screen, in);
  // A listing line with controls in it: shown, never obeyed.
  WriteAt(screen,
          Text("\x1b[2J\x1b]0;t\a\r\n\x9b"
               "1m\x7f\xff\0",
               17),
          11, 26, 0x9E);
  WriteAt(screen, Text(90, '\xDB'), 18, 40, 0x4F);  // runs into row 19
  PlaceCursor(screen, 16, 27);
  PrintText(screen, "found\r\n\tA");
  PlaceCursor(screen, 21, 34);
}

// A grid in memory that takes printed text as the terminal does, to hold
// what a child's terminal should show.
Screen MemoryGrid(bool outputIsTerminal = true) {
  Screen grid;
  grid.outFd = -1;
  grid.outputIsTerminal = outputIsTerminal;
  return grid;
}

// The grid row that a terminal row shows: a terminal with fewer rows shows
// the grid's last rows.
int GridRow(const testing::VtScreen& vt, const Screen& grid, int row) {
  return row + std::max(0, grid.rows - vt.rows);
}

// Every cell the terminal shows within its size has the glyph and the
// colours of the grid's cell (the terminal's own colours without them);
// columns beyond the grid are blank.
void ExpectShownAsGrid(const testing::VtScreen& vt, const Screen& grid, bool utf8,
                       bool colours = true) {
  for (int r = 1; r <= std::min(vt.rows, grid.rows); ++r) {
    for (int col = 1; col <= vt.columns; ++col) {
      const testing::VtCell& shown = vt.At(r, col);
      if (col > 80) {
        ASSERT_EQ(shown.glyph, U' ') << "row " << r << ", column " << col;
        continue;
      }
      const Cell& cell = grid.cells[(GridRow(vt, grid, r) - 1) * 80 + (col - 1)];
      const char32_t glyph = utf8 ? Cp437CodePoint(cell.character)
                                  : static_cast<char32_t>(Cp437AsciiStandIn(cell.character));
      ASSERT_EQ(shown.glyph, glyph) << "row " << r << ", column " << col;
      ASSERT_EQ(CgaAttribute(shown), colours ? cell.attribute : -1)
          << "row " << r << ", column " << col;
    }
  }
}

struct DrawCase {
  const char* name;
  const char* locale;
  int rows;
  int columns;
  bool outputIsTerminal;
  const char* noColour = nullptr;  // NO_COLOR, unset when null
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class DrawnScreenTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawnScreenTest, TheTerminalShowsTheGridsGlyphsAndColours) {
  const DrawCase& c = GetParam();
  PtyOptions options;
  options.locale = c.locale;
  options.rows = c.rows;
  options.columns = c.columns;
  options.outputIsTerminal = c.outputIsTerminal;
  if (c.noColour != nullptr) options.environment.push_back(std::string("NO_COLOR=") + c.noColour);
  const bool colours = c.noColour == nullptr || c.noColour[0] == '\0';
  PtyChild child = testing::StartInPty(
      [](int, int) {
        Screen screen;
        OpenScreen(screen);
        DrawSample(screen);
        CloseScreen(screen);
      },
      options);
  ASSERT_TRUE(testing::CollectUntil(child, colours ? kResetBytes : kModesResetBytes))
      << child.screen.size();
  const int status = testing::FinishChild(child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Screen expected = MemoryGrid(c.outputIsTerminal);
  expected.rows = std::max(c.rows, 25);
  DrawSample(expected);
  EXPECT_EQ(child.stdoutBytes, c.outputIsTerminal ? "" : "found\r\n\tA");

  testing::VtScreen vt(c.rows, c.columns);
  Feed(vt, child.screen);
  EXPECT_TRUE(vt.unknown.empty()) << vt.unknown.size() << " unknown controls, first "
                                  << (vt.unknown.empty() ? "" : vt.unknown[0].substr(1));
  const bool utf8 = std::string(c.locale) != "C";
  ExpectShownAsGrid(vt, expected, utf8, colours);
  if (!colours) {
    EXPECT_FALSE(std::regex_search(child.screen, std::regex("\x1b\\[[0-9;]*m")))
        << "an SGR code was sent";
  }
  // Text written to a standard output that is not the terminal may be shown
  // there by another program at the cursor: a bare cursor move after it
  // is not sent.
  EXPECT_EQ(GridRow(vt, expected, vt.row), c.outputIsTerminal ? 21 : 16);
  EXPECT_EQ(vt.column, std::min(c.outputIsTerminal ? 34 : 27, c.columns));
  EXPECT_TRUE(vt.autowrap);
  EXPECT_EQ(CgaAttribute(vt.pen), -1);  // the colours are the terminal's own again
  if (c.rows >= 25 && c.columns >= 80 && utf8) {
    EXPECT_EQ(vt.At(11, 26).glyph, U'\u2190');  // the escape byte
    EXPECT_EQ(vt.At(1, 1).glyph, U'\u250C');
    EXPECT_EQ(CgaAttribute(vt.At(11, 26)), colours ? 0x9E : -1);  // yellow on blue, blinking
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DrawnScreenTest,
                         ::testing::Values(DrawCase{"Utf8", "C.UTF-8", 25, 80, true},
                                           DrawCase{"AsciiStandIns", "C", 25, 80, true},
                                           DrawCase{"OutputRedirected", "C.UTF-8", 25, 80, false},
                                           DrawCase{"WideAndTall", "C.UTF-8", 30, 100, true},
                                           DrawCase{"NoColour", "C.UTF-8", 25, 80, true, "1"},
                                           DrawCase{"NoColourEmptyIsColour", "C.UTF-8", 25, 80,
                                                    true, ""},
                                           DrawCase{"Rows24", "C.UTF-8", 24, 80, true},
                                           DrawCase{"Rows20", "C.UTF-8", 20, 80, true},
                                           DrawCase{"NarrowAndShort", "C.UTF-8", 20, 60, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RendererTest, SendsOnlyWhatChanged) {
  PtyChild child = testing::StartInPty([](int report, int) {
    Screen screen;
    OpenScreen(screen);
    DrawSample(screen);
    FlushScreen(screen);
    const uint64_t first = screen.terminal.bytesSent;
    DrawSample(screen);  // the same cells again, after a ClearScreen
    FlushScreen(screen);
    const uint64_t again = screen.terminal.bytesSent;
    WriteAt(screen, "7", 11, 47, 11);
    FlushScreen(screen);
    const uint64_t one = screen.terminal.bytesSent;
    Report(report, std::to_string(again - first));
    Report(report, std::to_string(one - again));
    CloseScreen(screen);
  });
  EXPECT_EQ(testing::ReadReportLine(child), "0");
  // A move there, a colour change, the glyph and the move back.
  EXPECT_LE(std::stoi(testing::ReadReportLine(child)), 30);
  testing::FinishChild(child);
}

TEST(KeyboardTest, PollKeyGivesEscExtendedAndAltKeysAndTypedAheadKeysInOrder) {
  const std::string typed =
      "\x1b"
      "\x1b[A"
      "\x1bx"
      "ab"
      "\x1bOP";
  PtyChild child = testing::StartInPty([&typed](int report, int) {
    Screen screen;
    OpenScreen(screen);
    Report(report, "ready");
    AwaitTyped(0, static_cast<int>(typed.size()));
    std::string keys;
    for (int tries = 0; tries < 5000 && keys.size() < 24; ++tries) {
      const Text key = PollKey(screen);
      if (key.empty()) {
        usleep(200);
        continue;
      }
      for (char k : key) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(k));
        keys += hex;
      }
      keys += ' ';
    }
    Report(report, keys + "| " + (PollKey(screen).empty() ? "empty" : "more"));
    CloseScreen(screen);
  });
  ASSERT_EQ(testing::ReadReportLine(child), "ready");
  testing::TypeKeys(child, typed);
  EXPECT_EQ(testing::ReadReportLine(child), "1b 0048 002d 61 62 003b | empty");
  testing::FinishChild(child);
}

TEST(KeyboardTest, ReadLineEditsRefusesThe128thCharacterAndEchoes) {
  PtyChild child = testing::StartInPty([](int report, int) {
    Screen screen;
    OpenScreen(screen);
    ClearScreen(screen);
    PrintText(screen, "Name? ");
    Report(report, "ready");
    Report(report, ReadLine(screen));
    Report(report, ReadLine(screen));
    Report(report, std::to_string(screen.cursorRow) + "," + std::to_string(screen.cursorColumn));
    CloseScreen(screen);
  });
  ASSERT_EQ(testing::ReadReportLine(child), "ready");
  testing::TypeKeys(child,
                    "ab\x7f"
                    "c\b"
                    "d\r");
  EXPECT_EQ(testing::ReadReportLine(child), "ad");
  testing::TypeKeys(child, std::string(130, 'x') +
                               "\x7f"
                               "y\n");
  EXPECT_EQ(testing::ReadReportLine(child), std::string(126, 'x') + "y");
  EXPECT_EQ(testing::ReadReportLine(child), "4,1");
  ASSERT_TRUE(testing::CollectUntil(child, kResetBytes));
  testing::FinishChild(child);
  testing::VtScreen vt(25, 80);
  Feed(vt, child.screen);
  EXPECT_GE(vt.bells, 1);
  std::u32string row1, row2;
  for (int c = 1; c <= 8; ++c) row1 += vt.At(1, c).glyph;
  for (int c = 1; c <= 80; ++c) row2 += vt.At(2, c).glyph;
  EXPECT_EQ(row1, U"Name? ad");
  EXPECT_EQ(row2, std::u32string(80, U'x'));
  EXPECT_EQ(vt.At(3, 46).glyph, U'x');
  EXPECT_EQ(vt.At(3, 47).glyph, U'y');
  EXPECT_EQ(vt.row, 4);
}

// An answer that wrapped onto the next row: Backspace takes its last
// characters off that row and then off the end of the row above, so the
// screen shows the answer that is used.
TEST(KeyboardTest, BackspaceOverAWrappedAnswerLeavesTheScreenShowingTheAnswer) {
  const std::string prompt = "Path/Filename of new FMS to be created --> ";  // 43 columns
  const std::string name = "C:\\BBS\\LISTINGS\\ARCHIVE\\NEWFILES.LISTING";
  ASSERT_EQ(name.size(), 40u);  // 37 on the prompt's row, 3 on the next
  PtyChild child = testing::StartInPty([&prompt](int report, int) {
    Screen screen;
    OpenScreen(screen);
    ClearScreen(screen);
    PlaceCursor(screen, 25, 1);  // the wrap scrolls, and so does the Enter
    PrintText(screen, prompt);
    Report(report, "ready");
    Report(report, ReadLine(screen));
    CloseScreen(screen);
  });
  ASSERT_EQ(testing::ReadReportLine(child), "ready");
  testing::TypeKeys(child, name + std::string(5, '\x7f') + "XY\r");
  const std::string answer = name.substr(0, 35) + "XY";
  EXPECT_EQ(testing::ReadReportLine(child), answer);
  ASSERT_TRUE(testing::CollectUntil(child, kResetBytes));
  testing::FinishChild(child);
  testing::VtScreen vt(25, 80);
  Feed(vt, child.screen);
  std::u32string shown;
  for (int r = 23; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) shown += vt.At(r, c).glyph;
  }
  const std::string expected = prompt + answer + std::string(160 - 43 - 37, ' ');
  EXPECT_EQ(shown, std::u32string(expected.begin(), expected.end()));
}

enum class WayOut { NormalEnd, Terminated, AtPrompt, Crash, Polling };

struct WayOutCase {
  const char* name;
  WayOut way;
  int signal;             // 0: a normal exit
  const char* keys = "";  // typed once the child is ready
  bool inputIsTerminal = true;
  bool intrKey = true;         // false: no key makes SIGINT, Ctrl-C is a byte
  bool outputStopped = false;  // the terminal's output stopped (Ctrl-S) before the signal
};

void PrintTo(const WayOutCase& c, std::ostream* os) { *os << c.name; }

int reportFd = -1;  // for the exit action, which runs in a signal handler

class TerminalModesTest : public ::testing::TestWithParam<WayOutCase> {};

// The signal keys stay on at prompts and while keys are polled (the scan);
// every way out by a signal runs the exit actions, the outputs first.
TEST_P(TerminalModesTest, AreRestoredOnTheWayOut) {
  const WayOutCase& c = GetParam();
  PtyOptions options;
  options.inputIsTerminal = c.inputIsTerminal;
  PtyChild child = testing::StartInPty(
      [&c](int report, int control) {
        if (!c.intrKey) {
          termios modes{};
          tcgetattr(2, &modes);
          modes.c_cc[VINTR] = _POSIX_VDISABLE;
          tcsetattr(2, TCSANOW, &modes);
        }
        reportFd = report;
        SetExitAction(kExitOutputs, [] { Report(reportFd, "outputs written"); });
        Screen screen;
        OpenScreen(screen);
        WriteAt(screen, "drawn", 1, 1, 0x1F);
        FlushScreen(screen);
        Report(report, "ready");
        char go = 0;
        switch (c.way) {
          case WayOut::NormalEnd: CloseScreen(screen); return;
          case WayOut::AtPrompt: ReadLine(screen); return;
          case WayOut::Crash:
            if (read(control, &go, 1) == 1) abort();
            return;
          case WayOut::Terminated:
          case WayOut::Polling:
            for (;;) {
              PollKey(screen);
              usleep(1000);
            }
        }
      },
      options);
  const termios before = child.modesAtStart;
  ASSERT_EQ(testing::ReadReportLine(child), "ready");
  const termios during = testing::TerminalModes(child);
  if (c.way != WayOut::NormalEnd) {
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(during.c_lflag & ISIG, 0u);
  }
  // With the output stopped the reset cannot go out, and is not waited for.
  if (c.outputStopped) tcflow(child.slave, TCOOFF);
  if (c.way == WayOut::Terminated) kill(child.pid, SIGTERM);
  if (c.way == WayOut::Crash) testing::SendControl(child, "!");
  testing::TypeKeys(child, c.keys);
  if (c.signal != 0) {
    EXPECT_EQ(testing::ReadReportLine(child), "outputs written");
  }
  if (!c.outputStopped) {
    EXPECT_TRUE(testing::CollectUntil(child, kResetBytes));
  }
  const int status = testing::FinishChild(child);
  tcflow(child.slave, TCOON);
  if (c.signal == 0) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
  }
  const termios after = testing::TerminalModes(child);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, TerminalModesTest,
    ::testing::Values(
        WayOutCase{"NormalEnd", WayOut::NormalEnd, 0},
        WayOutCase{"Sigterm", WayOut::Terminated, SIGTERM},
        WayOutCase{"SigtermWithTheOutputStopped", WayOut::Terminated, SIGTERM, "", true, true,
                   true},
        WayOutCase{"CtrlCAtAPrompt", WayOut::AtPrompt, SIGINT, "ab\x03"},
        WayOutCase{"CtrlCAsAByteAtAPrompt", WayOut::AtPrompt, SIGINT, "ab\x03", true, false},
        WayOutCase{"Crash", WayOut::Crash, SIGABRT},
        WayOutCase{"CtrlCWhilePolling", WayOut::Polling, SIGINT, "\x03"},
        WayOutCase{"CtrlBackslashWhilePolling", WayOut::Polling, SIGQUIT, "\x1c"},
        WayOutCase{"CtrlCWithRedirectedInput", WayOut::Polling, SIGINT, "\x03", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lstchk

namespace lstchk {
namespace {

TEST(ResizeTest, TheNextFrameAfterAResizeRedrawsEverythingWithinTheNewSize) {
  PtyChild child = testing::StartInPty([](int report, int control) {
    Screen screen;
    OpenScreen(screen);
    DrawSample(screen);
    FlushScreen(screen);
    Report(report, "drawn");
    char go = 0;
    if (read(control, &go, 1) != 1) return;
    while (screen.terminal.width == 80) {  // until the resize is seen
      FlushScreen(screen);
      usleep(1000);
    }
    Report(report, "resized");
    CloseScreen(screen);
  });
  ASSERT_EQ(testing::ReadReportLine(child), "drawn");
  ASSERT_TRUE(testing::CollectUntil(child, "\x1b[21;34H"));
  const size_t before = child.screen.size();
  winsize size{};
  size.ws_row = 20;
  size.ws_col = 60;
  ASSERT_EQ(ioctl(child.master, TIOCSWINSZ, &size), 0);
  testing::SendControl(child, "!");
  ASSERT_EQ(testing::ReadReportLine(child), "resized");
  ASSERT_TRUE(testing::CollectUntil(child, kResetBytes));
  testing::FinishChild(child);

  testing::VtScreen vt(20, 60);
  Feed(vt, child.screen.substr(before));
  EXPECT_TRUE(vt.unknown.empty());
  Screen expected = MemoryGrid();
  DrawSample(expected);
  ExpectShownAsGrid(vt, expected, true);
}

TEST(PrintTextTest, PrintedLinesScrollTheTerminalAsTheGrid) {
  auto print = [](Screen& screen) {
    ClearScreen(screen);
    WriteAt(screen, "kept on row 25 until it scrolls", 25, 40, 0x1E);
    for (int i = 1; i <= 40; ++i) {
      PrintLine(screen, "line " + std::to_string(i) + (i % 7 == 0 ? Text(85, '=') : ""));
      if (i % 3 == 0) FlushScreen(screen);  // one to several scrolls a frame
    }
    PrintText(screen, "end");
  };
  for (int rows : {25, 24}) {  // 24: the terminal shows the grid's rows 2 to 25
    SCOPED_TRACE(rows);
    PtyOptions options;
    options.rows = rows;
    PtyChild child = testing::StartInPty(
        [&print](int, int) {
          Screen screen;
          OpenScreen(screen);
          print(screen);
          CloseScreen(screen);
        },
        options);
    ASSERT_TRUE(testing::CollectUntil(child, kResetBytes));
    testing::FinishChild(child);
    testing::VtScreen vt(rows, 80);
    Feed(vt, child.screen);
    EXPECT_TRUE(vt.unknown.empty());
    Screen expected = MemoryGrid();
    print(expected);
    ExpectShownAsGrid(vt, expected, true);
    EXPECT_EQ(vt.row, rows);
    EXPECT_EQ(vt.column, 4);
  }
}

// A shell in the child: it starts the program as a job in its own process
// group, and takes the terminal and its own modes back when the job stops,
// as shells do (the job inherits SIGTTOU ignored, so nothing but its own
// care keeps it off the modes in the background). Told by the test: 'b'
// resumes the job in the background and waits until reading the terminal
// stops it again, 'f' hands the terminal over and resumes it, 't' ends it.
void RunJobShell(int report, int control) {
  signal(SIGTTOU, SIG_IGN);
  termios shellModes{};
  tcgetattr(2, &shellModes);
  const pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    while (tcgetpgrp(2) != getpgrp()) usleep(1000);
    Screen screen;
    OpenScreen(screen);
    WriteAt(screen, "drawn", 1, 1, 0x1F);
    for (;;) {
      const Text key = PollKey(screen);
      if (!key.empty()) Report(report, "key " + key);
      usleep(1000);
    }
  }
  setpgid(program, program);
  tcsetpgrp(2, program);
  Report(report, "started " + std::to_string(program));
  int status = 0;
  // Says whether the job left the shell's modes on the terminal.
  auto awaitStop = [&] {
    waitpid(program, &status, WUNTRACED);
    termios modes{};
    tcgetattr(2, &modes);
    const bool kept = modes.c_lflag == shellModes.c_lflag;
    tcsetpgrp(2, getpgrp());
    tcsetattr(2, TCSANOW, &shellModes);
    Report(report, std::string(WIFSTOPPED(status) ? "stopped" : "not stopped") +
                       (kept ? "" : " in other modes"));
  };
  awaitStop();
  for (char order = 0; read(control, &order, 1) == 1;) {
    if (order == 'b') {
      kill(program, SIGCONT);
      awaitStop();  // by SIGTTIN, reading the terminal in the background
    } else if (order == 'f') {
      tcsetpgrp(2, program);
      kill(program, SIGCONT);
    } else {
      kill(program, SIGTERM);
      waitpid(program, &status, 0);
      Report(report, "ended");
      return;
    }
  }
}

struct StopCase {
  const char* name;
  bool typed;  // Ctrl-Z on the keyboard, else SIGSTOP from another process
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedProgramTest : public ::testing::TestWithParam<StopCase> {};

// Whichever signal stopped it, the program takes its modes again and
// redraws everything when it goes on in the terminal's foreground, and
// reads keys without waiting for Enter.
TEST_P(StoppedProgramTest, LeavesTheModesToTheShellUntilItGoesOnInTheForeground) {
  PtyChild child = testing::StartInPty(RunJobShell);
  const termios before = child.modesAtStart;
  const std::string started = testing::ReadReportLine(child);
  ASSERT_EQ(started.rfind("started ", 0), 0u) << started;
  const pid_t program = static_cast<pid_t>(std::stol(started.substr(8)));
  ASSERT_TRUE(testing::CollectUntilNonCanonical(child));
  if (GetParam().typed) {
    testing::TypeKeys(child, "\x1a");
  } else {
    kill(program, SIGSTOP);
  }
  // Ctrl-Z gives the shell its modes back; after SIGSTOP the shell takes them.
  ASSERT_EQ(testing::ReadReportLine(child),
            GetParam().typed ? "stopped" : "stopped in other modes");
  if (GetParam().typed) {
    // The shell's report and prompt come below the screen, in its colours.
    testing::CollectWaiting(child);
    const std::string handOver = "\x1b[25;1H" + kResetBytes;
    EXPECT_TRUE(child.screen.ends_with(handOver)) << child.screen.substr(child.screen.size() - 30);
  }

  testing::SendControl(child, "b");
  EXPECT_EQ(testing::ReadReportLine(child), "stopped")
      << "a job resumed in the background leaves the modes to the shell";

  const size_t shownBefore = child.screen.size();
  testing::SendControl(child, "f");
  EXPECT_TRUE(testing::CollectUntilNonCanonical(child))
      << "the program's modes are back when it goes on";
  testing::TypeKeys(child, "k");
  EXPECT_EQ(testing::ReadReportLine(child), "key k");
  EXPECT_TRUE(testing::CollectUntilHolds(child, "drawn", shownBefore))
      << "the whole screen is drawn again";

  testing::SendControl(child, "t");
  EXPECT_EQ(testing::ReadReportLine(child), "ended");
  testing::FinishChild(child);
  EXPECT_EQ(testing::TerminalModes(child).c_lflag, before.c_lflag);
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedProgramTest,
                         ::testing::Values(StopCase{"CtrlZ", true},
                                           StopCase{"SigstopFromAnotherProcess", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lstchk
