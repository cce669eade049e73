#include "host/clock.h"
#include "host/os_files.h"

namespace lstchk {
namespace {

// The host's own function as a call of the table, which it keeps no state
// for.
template <auto F>
struct Stateless;
template <typename R, typename... Args, R (*F)(Args...)>
struct Stateless<F> {
  // Taken by address for the table, which cppcheck does not follow.
  // cppcheck-suppress unusedFunction
  static R Call(void* /*state*/, Args... args) { return F(args...); }
};

}  // namespace

const OsCalls kHostCalls = {
    {Stateless<OsStatPath>::Call},       {Stateless<OsStatOpen>::Call},
    {Stateless<OsMeasurePath>::Call},    {Stateless<OsListDirectory>::Call},
    {Stateless<OsCanSearch>::Call},      {Stateless<OsOpenForReading>::Call},
    {Stateless<OsCreate>::Call},         {Stateless<OsCreateNew>::Call},
    {Stateless<OsOpenExisting>::Call},   {Stateless<OsReadyForWriting>::Call},
    {Stateless<OsTruncate>::Call},       {Stateless<OsClose>::Call},
    {Stateless<OsDelete>::Call},         {Stateless<OsReadAt>::Call},
    {Stateless<OsWrite>::Call},          {Stateless<OsWriteCounted>::Call},
    {Stateless<OsOpenDirectory>::Call},  {Stateless<OsMeasureIn>::Call},
    {Stateless<OsCloseDirectory>::Call}, {Stateless<MonotonicNow>::Call},
    {Stateless<PreciseNow>::Call},       {Stateless<WallNow>::Call},
};

}  // namespace lstchk
