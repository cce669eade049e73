/*
 * Supplies the usage wording for POSIX hosts, where signals add exit statuses.
 */
#include "run/usage.h"

namespace lstchk {

const char kUsageOptionsLine[] = "       lstchk -h | --help | -V | --version";
const char kUsageStatusEnd[] = "says why); 130 the break (Ctrl-C); 128+N ended by signal N.";

}  // namespace lstchk
