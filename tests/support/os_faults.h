// A table of host calls a test steers (OsCalls): every call goes to the
// host's own but the one chosen to fail, which at its Nth call fails with
// the chosen error (or, for a write, stores only part of what it was
// given); and the clocks, which are the host's until the test stops them
// and from then on move only when the test moves them. The armed fault and
// the clock are the table's own state. Put into a run's or a test's files
// by ArmFault or StopClock; the table must outlive the files it is in.
#ifndef LSTCHK_TESTS_SUPPORT_OS_FAULTS_H
#define LSTCHK_TESTS_SUPPORT_OS_FAULTS_H

#include <cstdint>

#include "host/host_fs.h"
#include "host/os_files.h"

namespace lstchk::testing {

enum class OsCall {
  kNone,
  kOpenForReading,
  kCreate,  // the creation of an output, new or not
  kReadAt,
  kWrite,       // a write to a regular file that fails
  kShortWrite,  // the same that stores half of the first piece and reports that
  kStatOpen,
  kStatPath,
  kMeasurePath,  // the measure of a file a directory listing showed (by path or in its directory)
  kClose,        // closes, then reports the error
  kListDirectory,
};

struct OsFault {
  OsCall call = OsCall::kNone;
  int nth = 1;  // the call (from 1) that fails; 0: every one from the first
  OsError error;
};

struct TestCalls {
  TestCalls();
  TestCalls(const TestCalls&) = delete;
  TestCalls& operator=(const TestCalls&) = delete;

  OsCalls calls;  // each call's state is this table
  OsFault fault;
  int faultCalls = 0;  // the chosen call's calls so far
  bool clockStopped = false;
  int64_t at = 0;         // the time while stopped
  int64_t readTakes = 0;  // while stopped: how far each directory listing moves it
};

namespace os_faults {

inline TestCalls& Of(void* state) { return *static_cast<TestCalls*>(state); }

inline bool Hits(TestCalls& t, OsCall call) {
  if (t.fault.call != call) return false;
  ++t.faultCalls;
  return t.fault.nth == 0 || t.faultCalls == t.fault.nth;
}
inline OsStat Failed(const OsError& error) {
  OsStat st;
  st.error = error;
  return st;
}

inline OsOpened NotOpened(const OsError& error) { return OsOpened{kNoHandle, error}; }

inline OsOpened OpenForReading(void* state, const std::string& path) {
  TestCalls& t = Of(state);
  return Hits(t, OsCall::kOpenForReading) ? NotOpened(t.fault.error)
                                          : kHostCalls.openForReading(path);
}
inline OsOpened Create(void* state, const std::string& path) {
  TestCalls& t = Of(state);
  return Hits(t, OsCall::kCreate) ? NotOpened(t.fault.error) : kHostCalls.create(path);
}
inline OsOpened CreateNew(void* state, const std::string& path) {
  TestCalls& t = Of(state);
  return Hits(t, OsCall::kCreate) ? NotOpened(t.fault.error) : kHostCalls.createNew(path);
}
inline OsMoved ReadAt(void* state, OsHandle handle, char* bytes, size_t size, int64_t offset) {
  TestCalls& t = Of(state);
  if (!Hits(t, OsCall::kReadAt)) return kHostCalls.readAt(handle, bytes, size, offset);
  return OsMoved{0, t.fault.error};
}
inline OsMoved Write(void* state, OsHandle handle, const OsPiece* pieces, int count) {
  TestCalls& t = Of(state);
  if (Hits(t, OsCall::kWrite)) return OsMoved{0, t.fault.error};
  if (count > 0 && pieces[0].size > 1 && Hits(t, OsCall::kShortWrite)) {
    const OsPiece half{pieces[0].bytes, pieces[0].size / 2};
    return kHostCalls.write(handle, &half, 1);
  }
  return kHostCalls.write(handle, pieces, count);
}
inline OsStat StatOpen(void* state, OsHandle handle) {
  TestCalls& t = Of(state);
  return Hits(t, OsCall::kStatOpen) ? Failed(t.fault.error) : kHostCalls.statOpen(handle);
}
inline OsStat StatPath(void* state, const std::string& path) {
  TestCalls& t = Of(state);
  return Hits(t, OsCall::kStatPath) ? Failed(t.fault.error) : kHostCalls.statPath(path);
}
inline OsStat MeasurePath(void* state, const std::string& path) {
  TestCalls& t = Of(state);
  return Hits(t, OsCall::kMeasurePath) ? Failed(t.fault.error) : kHostCalls.measurePath(path);
}
inline OsStat MeasureIn(void* state, OsHandle directory, const char* name) {
  TestCalls& t = Of(state);
  return Hits(t, OsCall::kMeasurePath) ? Failed(t.fault.error)
                                       : kHostCalls.measureIn(directory, name);
}
inline OsError Close(void* state, OsHandle handle) {
  TestCalls& t = Of(state);
  const OsError closed = kHostCalls.close(handle);
  return Hits(t, OsCall::kClose) ? t.fault.error : closed;
}
// A listing takes readTakes on the stopped clock, failed or not, so that a
// test tells a read from a check and the bounds on reading act.
inline OsListed ListDirectory(void* state, const std::string& path, OsNameSink sink,
                              void* context) {
  TestCalls& t = Of(state);
  if (t.clockStopped) t.at += t.readTakes;
  if (!Hits(t, OsCall::kListDirectory)) return kHostCalls.listDirectory(path, sink, context);
  return OsListed{OsStat{}, t.fault.error};
}
inline int64_t MonotonicNow(void* state) {
  TestCalls& t = Of(state);
  return t.clockStopped ? t.at : kHostCalls.monotonicNow();
}
inline int64_t PreciseNow(void* state) {
  TestCalls& t = Of(state);
  return t.clockStopped ? t.at : kHostCalls.preciseNow();
}

}  // namespace os_faults

inline TestCalls::TestCalls() : calls(kHostCalls) {
  calls.openForReading = {os_faults::OpenForReading, this};
  calls.create = {os_faults::Create, this};
  calls.createNew = {os_faults::CreateNew, this};
  calls.readAt = {os_faults::ReadAt, this};
  calls.write = {os_faults::Write, this};
  calls.statOpen = {os_faults::StatOpen, this};
  calls.statPath = {os_faults::StatPath, this};
  calls.measurePath = {os_faults::MeasurePath, this};
  calls.measureIn = {os_faults::MeasureIn, this};
  calls.close = {os_faults::Close, this};
  calls.listDirectory = {os_faults::ListDirectory, this};
  calls.monotonicNow = {os_faults::MonotonicNow, this};
  calls.preciseNow = {os_faults::PreciseNow, this};
}

// Arms the fault for the file system's calls from now on, through the
// table.
inline void ArmFault(HostFs& fs, TestCalls& calls, const OsFault& fault) {
  calls.fault = fault;
  calls.faultCalls = 0;
  UseOsCalls(fs, &calls.calls);
}

// From now on the file system's clocks move only by AdvanceClock (and by
// readTakes for each directory listing), from a time far from 0.
inline void StopClock(HostFs& fs, TestCalls& calls, int64_t readTakes = 0) {
  calls.clockStopped = true;
  calls.at = int64_t{1} << 40;
  calls.readTakes = readTakes;
  UseOsCalls(fs, &calls.calls);
}
inline void AdvanceClock(TestCalls& calls, int64_t nanos) { calls.at += nanos; }

}  // namespace lstchk::testing

#endif
