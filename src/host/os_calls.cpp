#include "host/os_files.h"

namespace lstchk {

const OsCalls kHostCalls = {
    OsStatPath,       OsStatOpen,      OsMeasurePath, OsListDirectory,  OsCanSearch,
    OsOpenForReading, OsCreate,        OsCreateNew,   OsOpenExisting,   OsReadyForWriting,
    OsTruncate,       OsClose,         OsDelete,      OsReadAt,         OsWrite,
    OsWriteCounted,   OsOpenDirectory, OsMeasureIn,   OsCloseDirectory,
};

}  // namespace lstchk
