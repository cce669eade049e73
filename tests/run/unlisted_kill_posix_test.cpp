// A run killed (SIGKILL, which nothing can catch) while the unlisted file
// is being written leaves no file behind and the previous one as it was;
// a temporary file some earlier run left is never taken or deleted. The
// kill comes at a system call the run is stopped at by ptrace, so that it
// falls at the same point every time, however fast the run is.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "run/e2e_support.h"

namespace lstchk::testing {
namespace {

enum class KillAt {
  kFirstWrite,  // the first write after the file is made
  kNaming,      // the first call that would give a file a name (link or rename)
};

#if defined(__x86_64__)
bool IsMaking(const user_regs_struct& r) {
  const long call = static_cast<long>(r.orig_rax);
  const long flags = static_cast<long>(call == SYS_open ? r.rsi : r.rdx);
  const bool opening = call == SYS_openat || call == SYS_open;
  return opening &&
         ((flags & O_TMPFILE) == O_TMPFILE || (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL));
}

bool IsKillPoint(const user_regs_struct& r, KillAt at, bool made) {
  const long call = static_cast<long>(r.orig_rax);
  if (at == KillAt::kFirstWrite)
    return made && (call == SYS_write || call == SYS_writev || call == SYS_pwrite64);
  return call == SYS_link || call == SYS_linkat || call == SYS_rename || call == SYS_renameat ||
         call == SYS_renameat2;
}

// The child's status when the host lets no process trace it.
constexpr int kNotTraced = 125;

enum class Traced { kKilledThere, kNotKilled, kNotTraceable };

// Runs lstchk --unlisted NAME in the directory under ptrace and kills it
// at the point.
Traced KilledAt(const std::string& directory, const std::string& name, KillAt at) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the leak check cannot run traced
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kNotTraced);
    raise(SIGSTOP);
    execl(LSTCHK_BINARY, "lstchk", "--unlisted", name.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNotTraced) return Traced::kNotTraceable;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
  bool made = false, killed = false;
  int pass = 0;
  for (;;) {
    // ptrace takes the signal to pass on in its data word.
    void* data =
        reinterpret_cast<void*>(static_cast<intptr_t>(pass));  // NOLINT(performance-no-int-to-ptr)
    ptrace(PTRACE_SYSCALL, pid, nullptr, data);
    pass = 0;
    if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) break;
    const int stop = WSTOPSIG(status);
    if (stop != (SIGTRAP | 0x80)) {
      if (stop != SIGTRAP) pass = stop;  // a signal of its own goes on; the exec stop does not
      continue;
    }
    user_regs_struct regs{};
    ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
    if (static_cast<long>(regs.rax) != -ENOSYS) continue;  // a call's return, not its entry
    if (IsKillPoint(regs, at, made)) {
      kill(pid, SIGKILL);
      killed = true;
    }
    made = made || IsMaking(regs);
  }
  return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? Traced::kKilledThere
                                                                      : Traced::kNotKilled;
}
#endif

// The names the board's directory holds.
std::vector<std::string> NamesIn(const Board& board) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(board.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct KillCase {
  const char* name;
  KillAt at;
  bool previous;  // an unlisted file of an earlier run is there
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledWhileWriting : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledWhileWriting, LeavesNothingBehind) {
#if defined(__x86_64__)
  Board board;
  board.WriteListing(CrLf({Entry("GONE.ZIP", "1")}));
  for (int i = 0; i < 50; ++i) board.AddFile("dl1/file" + std::to_string(i) + ".txt", 10);
  if (GetParam().previous) board.Write("UNLISTED.TXT", "the previous run's");
  const std::vector<std::string> before = NamesIn(board);
  const Traced traced = KilledAt(board.Path(), "UNLISTED.TXT", GetParam().at);
  if (traced == Traced::kNotTraceable) GTEST_SKIP() << "this host lets no process be traced";
  ASSERT_EQ(traced, Traced::kKilledThere);
  std::vector<std::string> after = NamesIn(board);
  // The outputs of the check itself are written before the unlisted file.
  std::erase_if(after, [](const std::string& n) { return n == "NEW.FMS" || n == "NOTFOUND.TXT"; });
  EXPECT_EQ(after, before);
  if (GetParam().previous) {
    EXPECT_EQ(board.Read("UNLISTED.TXT"), "the previous run's");
  }
#else
  GTEST_SKIP() << "the system calls are told apart by x86-64's registers";
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KilledWhileWriting,
    ::testing::Values(KillCase{"AtTheFirstWrite", KillAt::kFirstWrite, false},
                      KillCase{"AtTheFirstWriteOverAnEarlierFile", KillAt::kFirstWrite, true},
                      KillCase{"BeforeItIsNamed", KillAt::kNaming, false},
                      KillCase{"BeforeItReplacesAnEarlierFile", KillAt::kNaming, true}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return info.param.name; });

// A temporary file of the unlisted file's name that some earlier run left
// (or anyone else made) is neither written nor deleted.
TEST(Unlisted, AnEarlierTemporaryFileIsLeftAlone) {
  Board board;
  board.WriteListing(CrLf({Entry("GONE.ZIP", "1")}));
  board.AddFile("dl1/new.zip", 5);
  for (bool previous : {false, true}) {
    if (previous) board.Write("UNLISTED.TXT", "the previous run's");
    board.Write("UNLISTED.TXT.lstchk-new", "not ours");
    board.Run({"--unlisted", "UNLISTED.TXT"});
    EXPECT_EQ(board.Read("UNLISTED.TXT.lstchk-new"), "not ours");
    EXPECT_NE(board.Read("UNLISTED.TXT").find("NEW.ZIP"), std::string::npos);
  }
  EXPECT_FALSE(board.Exists("UNLISTED.TXT.lstchk-new1"));
}

}  // namespace
}  // namespace lstchk::testing
