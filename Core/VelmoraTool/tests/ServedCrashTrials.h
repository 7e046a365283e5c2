// Crash trials of a served catalog: the real server serving a catalog into
// which the real tool catalogs generated photos is killed with SIGKILL at a
// moment drawn at random (once the tool has reported a drawn number of
// records added, and a drawn number of microseconds later), then started
// again, and the catalog must hold every record the tool reported added in
// any trial so far, each index must find the same records, and the server
// must start and serve the catalog without a repair by hand. Used by the
// tool's tests (a few trials) and by bench/served_crash_trials.cpp (as
// many as asked).

#ifndef VELMORA_TOOL_TESTS_SERVED_CRASH_TRIALS_H
#define VELMORA_TOOL_TESTS_SERVED_CRASH_TRIALS_H

#include <string>

struct tServedCrashSetup {
  // The application folder that the installation is copied from.
  std::string appFolder;
  // The photos cataloged in each trial, a folder of their own.
  unsigned files = 40;
  // The most microseconds the kill comes after the drawn record's line.
  unsigned mostDelayMicroseconds = 0;
};

struct tServedCrashCounts {
  unsigned trials = 0;
  // The "A" lines of every trial's tool: records it was told were stored.
  unsigned long long acknowledged = 0;
  // The records the catalog held after the last restart.
  unsigned long long found = 0;
  // Records reported added that the catalog lacked after a restart.
  unsigned long long lost = 0;
  // Restarts after which the catalog's indexes disagreed on its records.
  unsigned torn = 0;
  // Restarts after which the server did not start or did not serve the
  // catalog.
  unsigned refusedOpens = 0;
  // Restarts at which the server rebuilt a catalog that it found damaged.
  unsigned repaired = 0;
  // What went wrong first, empty when nothing did.
  std::string firstFailure;
};

// Runs `trials` trials in one installation, the moments drawn from `seed`.
tServedCrashCounts runServedCrashTrials(const tServedCrashSetup& setup, unsigned trials, unsigned seed);

#endif  // VELMORA_TOOL_TESTS_SERVED_CRASH_TRIALS_H
