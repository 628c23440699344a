/*
 * Sets SIGPIPE to ignored process-wide, which programs started through exec inherit.
 */
#include "host/process.h"

#include <signal.h>

namespace planx {

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

}  // namespace planx
