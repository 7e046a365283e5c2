// A program run as a child process within bounds: of time, of the output
// kept, and of the memory it may take. It is started with posix_spawn from
// an argument vector (never through a shell), with standard input from
// /dev/null, standard output and error read through pipes, no other
// descriptor of the parent, the environment it is given and a process
// group of its own. A child that runs past its time or writes more than
// its output bound is killed with its group; its address space and
// processor time are limited right after it starts. The calling thread
// waits for it; every other thread goes on.

#ifndef EPS_BOUNDED_CHILD_PROCESS_H
#define EPS_BOUNDED_CHILD_PROCESS_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

struct tChildLimits {
  // Wall-clock seconds the child may run.
  unsigned seconds = 20;
  // Bytes of standard output kept; a child that writes more is stopped.
  u64 outputBytes = u64(1) << 20;
  // Bytes of standard error kept; the rest is read and dropped.
  u64 errorBytes = 16384;
  // The child's address space; 0 for no limit.
  u64 addressSpace = u64(1) << 30;
};

struct tChildRun {
  // The child was started.
  bool started = false;
  // It was killed for running past its time, or for writing more output
  // than its bound.
  bool timedOut = false;
  bool outputCut = false;
  // Its exit status; -1 when a signal ended it.
  int status = -1;
  std::string output;
  std::string errors;
};

// Runs the program at `path` (an absolute path) with `arguments` (its
// name first) and the environment `environment` ("NAME=value" texts)
// within `limits`, and waits for it.
tChildRun runBoundedChild(const std::string& path, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const tChildLimits& limits);

#endif  // EPS_BOUNDED_CHILD_PROCESS_H
