// Settings of the whole process, and the print jobs' process groups as the
// signal handlers see them. Only main makes the settings, once, before it
// builds a host: the hosts, the rest of the program and the tests leave
// them alone.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <utility>
#include <vector>

namespace planx {

// A write to a pipe whose reader has gone (standard output or standard
// error of a batch run piped into a program that has ended) fails instead
// of ending the process with SIGPIPE, and a write past the file-size limit
// (ulimit -f) fails with EFBIG instead of ending it with SIGXFSZ, so that
// the run still ends through its exit path with its own return code: a
// full printer file is then reported as a full disk is.
void IgnoreBrokenPipesAndSizeLimits();

// The process groups of the print jobs' programs that are running. The
// printer ports note a group when they start its program and forget it
// once the program has been reaped; a fatal signal ends the groups noted
// (EndJobGroupsFromSignal) before the process goes, as the exit path would
// have ended them. At most kJobGroupSlots at a time; a group that finds no
// slot is only ended by the exit path.
constexpr int kJobGroupSlots = 8;
void NoteJobGroup(pid_t group);
void ForgetJobGroup(pid_t group);
// Async-signal-safe: kills every group noted.
void EndJobGroupsFromSignal();

// The signals whose default action ends the process but for those that the
// hosts take as a request to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT), SIGPIPE
// and SIGXFSZ: the faults, SIGUSR1, SIGALRM and the like, and the real-time
// signals.
std::vector<int> FatalSignals();

// A fault raised by the program itself: it cannot be ignored.
bool IsFault(int signal_number);

// While it lives, every fatal signal (FatalSignals) that was not ignored
// ends the print jobs' process groups and then the process, as it would
// have: for a run without a terminal, where nothing else needs restoring.
class JobEndingSignals {
 public:
  JobEndingSignals();
  ~JobEndingSignals();
  JobEndingSignals(const JobEndingSignals&) = delete;
  JobEndingSignals& operator=(const JobEndingSignals&) = delete;

 private:
  std::vector<std::pair<int, struct sigaction>> previous_;
};

}  // namespace planx
