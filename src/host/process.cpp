/*
 * Keeps a fixed table of process groups that a signal handler can read without locks or
 * allocation, and kills them when a fatal signal arrives. Normal code fills and clears the slots;
 * the handler walks them, then raises the signal again so that the process still ends by it. The
 * handlers are in place only during the lifetime of one object, which puts the earlier actions
 * back.
 */
#include "host/process.h"

#include <signal.h>

namespace planx {
namespace {

// Read by signal handlers: a slot holds a group or 0.
volatile sig_atomic_t g_job_groups[kJobGroupSlots] = {};

// SA_RESETHAND has put the default action back; the signal raised again is
// delivered when the handler returns.
void OnFatal(int signal_number) {
  EndJobGroupsFromSignal();
  raise(signal_number);
}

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

std::vector<int> FatalSignals() {
  std::vector<int> signals = {SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
                              SIGSEGV, SIGUSR2, SIGALRM, SIGSTKFLT, SIGXCPU, SIGVTALRM,
                              SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    signals.push_back(signal_number);
  }
  return signals;
}

bool IsFault(int signal_number) {
  return signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE ||
         signal_number == SIGILL || signal_number == SIGABRT;
}

JobEndingSignals::JobEndingSignals() {
  struct sigaction action = {};
  action.sa_handler = OnFatal;
  // Without the reset, the raise in OnFatal would enter the handler again instead of ending the
  // process.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : FatalSignals()) {
    struct sigaction previous;
    if (sigaction(signal_number, nullptr, &previous) != 0) continue;
    // An ignored signal stays ignored, except for faults, which are taken over regardless.
    if (previous.sa_handler == SIG_IGN && !IsFault(signal_number)) continue;
    // Only signals whose action was really replaced are recorded, so the destructor touches no
    // others.
    if (sigaction(signal_number, &action, nullptr) == 0)
      previous_.emplace_back(signal_number, previous);
  }
}

JobEndingSignals::~JobEndingSignals() {
  for (const auto& [signal_number, previous] : previous_)
    sigaction(signal_number, &previous, nullptr);
}

void EndJobGroupsFromSignal() {
  for (volatile sig_atomic_t& slot : g_job_groups) {
    const pid_t group = slot;
    // A negative number addresses the whole group. An empty slot must be skipped, since kill with
    // 0 would hit this process's own group.
    if (group > 0) kill(-group, SIGKILL);
  }
}

}  // namespace planx
