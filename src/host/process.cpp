#include "host/process.h"

#include <signal.h>

namespace planx {
namespace {

// Read by signal handlers: a slot holds a group or 0.
volatile sig_atomic_t g_job_groups[kJobGroupSlots] = {};

}  // namespace

void IgnoreBrokenPipesAndSizeLimits() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void NoteJobGroup(pid_t group) {
  for (volatile sig_atomic_t& slot : g_job_groups) {
    if (slot == 0) {
      slot = group;
      return;
    }
  }
}

void ForgetJobGroup(pid_t group) {
  for (volatile sig_atomic_t& slot : g_job_groups) {
    if (slot == group) slot = 0;
  }
}

void EndJobGroupsFromSignal() {
  for (volatile sig_atomic_t& slot : g_job_groups) {
    const pid_t group = slot;
    if (group > 0) kill(-group, SIGKILL);
  }
}

}  // namespace planx
