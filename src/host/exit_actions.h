// The program's ways out by a signal. Whatever must still happen when a
// signal ends the program (the output buffers written, a half-written
// settings file deleted, the terminal handed back) is an action in a fixed
// slot, run in slot order by the handlers and by the break. The slots are
// the same on every host; a second host provides InstallExitHandlers for
// its own ways of ending a program, in exit_actions_<host>.cpp.
//
// The state the handlers read is the program's only mutable global state,
// each piece there because a handler has no other way to reach it: the
// slots, the break's recording and the ending notice (exit_actions.cpp), the handlers' own
// (exit_actions_<host>.cpp), the registered output buffers
// (textio/line_buffer.cpp), the settings file being written
// (partial_file_<host>.cpp) and the terminal's saved modes
// (screen/terminal_<host>.cpp).
#ifndef LSTCHK_HOST_EXIT_ACTIONS_H
#define LSTCHK_HOST_EXIT_ACTIONS_H

namespace lstchk {

enum ExitSlot { kExitOutputs, kExitSettingsFile, kExitTerminal, kExitSlotCount };

// Runs inside a signal handler: async-signal-safe calls only (write,
// unlink, tcsetattr on POSIX), no allocation, no locks.
using ExitAction = void (*)();

// Puts the action in its slot; nullptr empties the slot.
void SetExitAction(ExitSlot slot, ExitAction action);

// Runs the filled slots in slot order; each slot is emptied before its
// action runs, so an action runs at most once however the program ends.
// Async-signal-safe.
void RunExitActions();

// The breaks that may stop a scan: the break key (Ctrl-C, SIGINT), SIGTERM
// and SIGHUP (on Windows Ctrl-C and Ctrl-Break are both the break).
enum class Break { kNone, kInterrupt, kTerminate, kHangUp };

// While on (the scan), the first break is only recorded, for the scan to
// stop after the line at hand; a second one, or any one while off, ends
// the program at once by the exit actions.
void DeferBreaks(bool on);
// Called by a host's handler with the break it took: true when the break
// was recorded and the handler is to return; false when it is to end the
// program. Async-signal-safe.
bool RecordBreak(Break kind);
// The break recorded while breaks were deferred; kNone when none was.
Break RecordedBreak();
// Ends the program by the recorded break as that break would have ended
// it (on POSIX its signal, raised with the default action: exit status
// 130 for SIGINT); returns at once when none was recorded. For the very
// end, once the files are closed and the terminal is handed back.
void EndByRecordedBreak();

// The line a signal that ends the program leaves on the standard error,
// after the exit actions (the terminal is the shell's again): the lead,
// the signal's number, the tail and the line end, so that a run that never
// got to its own messages is not taken for one that ended well. Both texts
// are kept by address (literals); a null lead leaves no line. POSIX only:
// a Windows console's break has its own way out.
void SetEndingNotice(const char* lead, const char* tail);
// The notice as set; both null when none is.
struct EndingNotice {
  const char* lead = nullptr;
  const char* tail = nullptr;
};
EndingNotice CurrentEndingNotice();

// Holds back the signals that may come from outside and end the program
// (the break, SIGTERM, SIGHUP, SIGQUIT and the like; not the crash
// signals), for a step that must not be cut in two: one that comes
// meanwhile ends the program as soon as they are let through again,
// by ReleaseEndingSignals. POSIX only; nothing on Windows.
void HoldEndingSignals();
void ReleaseEndingSignals();

// Installs, once, the handlers of every signal whose default action ends
// the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2,
// SIGALRM and the like, and the crash signals): each runs the exit actions
// and then ends the program by the same signal with its default action, so
// the exit status tells which signal it was. A signal ignored when the
// program started (nohup) stays ignored. SIGPIPE and SIGXFSZ are ignored:
// a closed pipe or a file-size limit is a failed write, reported as such.
void InstallExitHandlers();

}  // namespace lstchk

#endif
