// Settings of the whole process. Only main makes them, once, before it
// builds a host: the hosts, the rest of the program and the tests leave
// them alone.
#pragma once

namespace planx {

// A write to a pipe whose reader has gone (standard output or standard
// error of a batch run piped into a program that has ended) fails instead
// of ending the process with SIGPIPE, so that the run still ends through
// its exit path with its own return code.
void IgnoreBrokenPipes();

}  // namespace planx
