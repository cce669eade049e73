// A host call that fails on purpose: a table of host calls (OsCalls) that
// passes every call to the host but the chosen one, which at its Nth call
// fails with the chosen error (or, for a write, stores only part of what
// it was given). Put into a run's or a test's files with UseOsCalls.
#ifndef LSTCHK_TESTS_SUPPORT_OS_FAULTS_H
#define LSTCHK_TESTS_SUPPORT_OS_FAULTS_H

#include "host/host_fs.h"
#include "host/os_files.h"

namespace lstchk::testing {

enum class OsCall {
  kOpenForReading,
  kCreate,  // the creation of a new output
  kReadAt,
  kWrite,       // a write to a regular file that fails
  kShortWrite,  // the same that stores half of the first piece and reports that
  kStatOpen,
  kStatPath,
  kMeasurePath,  // the measure of a file a directory listing showed
  kClose,        // closes, then reports the error
  kListDirectory,
};

struct OsFault {
  OsCall call = OsCall::kReadAt;
  int nth = 1;  // the call (from 1) that fails; 0: every one from the first
  OsError error;
};

// The one armed fault and the count of the chosen call's calls so far.
inline OsFault armedFault;
inline int faultCalls = 0;

inline bool Hits(OsCall call) {
  if (armedFault.call != call) return false;
  ++faultCalls;
  return armedFault.nth == 0 || faultCalls == armedFault.nth;
}

inline OsError FaultyOpenForReading(const std::string& path, OsHandle* handle) {
  return Hits(OsCall::kOpenForReading) ? armedFault.error : OsOpenForReading(path, handle);
}
inline OsError FaultyCreate(const std::string& path, OsHandle* handle) {
  return Hits(OsCall::kCreate) ? armedFault.error : OsCreate(path, handle);
}
inline int64_t FaultyReadAt(OsHandle handle, char* bytes, size_t size, int64_t offset,
                            OsError* error) {
  if (!Hits(OsCall::kReadAt)) return OsReadAt(handle, bytes, size, offset, error);
  *error = armedFault.error;
  return -1;
}
inline int64_t FaultyWrite(OsHandle handle, const OsPiece* pieces, int count, OsError* error) {
  if (Hits(OsCall::kWrite)) {
    *error = armedFault.error;
    return -1;
  }
  if (count > 0 && pieces[0].size > 1 && Hits(OsCall::kShortWrite)) {
    const OsPiece half{pieces[0].bytes, pieces[0].size / 2};
    return OsWrite(handle, &half, 1, error);
  }
  return OsWrite(handle, pieces, count, error);
}
inline OsStat FaultyStatOpen(OsHandle handle) {
  if (!Hits(OsCall::kStatOpen)) return OsStatOpen(handle);
  OsStat st;
  st.error = armedFault.error;
  return st;
}
inline OsStat FaultyStatPath(const std::string& path) {
  if (!Hits(OsCall::kStatPath)) return OsStatPath(path);
  OsStat st;
  st.error = armedFault.error;
  return st;
}
inline OsStat FaultyMeasurePath(const std::string& path) {
  if (!Hits(OsCall::kMeasurePath)) return OsMeasurePath(path);
  OsStat st;
  st.error = armedFault.error;
  return st;
}
inline OsStat FaultyMeasureIn(OsHandle directory, const char* name) {
  if (!Hits(OsCall::kMeasurePath)) return OsMeasureIn(directory, name);
  OsStat st;
  st.error = armedFault.error;
  return st;
}
inline OsError FaultyClose(OsHandle handle) {
  const OsError closed = OsClose(handle);
  return Hits(OsCall::kClose) ? armedFault.error : closed;
}
inline bool FaultyListDirectory(const std::string& path, OsStat* identity, OsNameSink sink,
                                void* context, OsError* failed) {
  if (!Hits(OsCall::kListDirectory)) return OsListDirectory(path, identity, sink, context, failed);
  *failed = armedFault.error;
  return false;
}

inline const OsCalls kFaultyCalls = [] {
  OsCalls calls = kHostCalls;
  calls.openForReading = FaultyOpenForReading;
  calls.create = FaultyCreate;
  calls.createNew = FaultyCreate;
  calls.readAt = FaultyReadAt;
  calls.write = FaultyWrite;
  calls.statOpen = FaultyStatOpen;
  calls.statPath = FaultyStatPath;
  calls.measurePath = FaultyMeasurePath;
  calls.measureIn = FaultyMeasureIn;
  calls.close = FaultyClose;
  calls.listDirectory = FaultyListDirectory;
  return calls;
}();

// Arms the fault for the file system's calls from now on.
inline void ArmFault(HostFs& fs, const OsFault& fault) {
  armedFault = fault;
  faultCalls = 0;
  UseOsCalls(fs, &kFaultyCalls);
}

}  // namespace lstchk::testing

#endif
