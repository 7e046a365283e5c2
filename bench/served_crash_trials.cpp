// Crash trials of a served catalog, as many as asked: the real server of a
// private copy of the application folder is killed with SIGKILL while the
// real tool catalogs generated photos into its catalog, at a moment drawn
// at random, and started again; the catalog must then hold every record
// the tool reported added, its indexes must agree, and it must be served
// without a repair by hand (Core/VelmoraTool/tests/ServedCrashTrials.h).
// Prints the counts; the exit status is 1 when a record was lost, the
// catalog was torn or refused, or a trial could not run.
//
//   build/test/bench/served_crash_trials [trials] [files] [seed]
//
// 200 trials of 40 photos and a random seed unless given; the kill comes up
// to 20 ms after the line of the drawn record. The copy lives in /tmp.

#include <cstdio>
#include <cstdlib>
#include <random>

#include "ServedCrashTrials.h"
#include "TestPaths.h"

int main(int argc, char** argv) {
  const unsigned trials = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 200;
  tServedCrashSetup setup;
  setup.appFolder = SERVED_CRASH_APP_DIR;
  setup.files = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 40;
  setup.mostDelayMicroseconds = 20000;
  const unsigned seed = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : std::random_device()();
  if (trials == 0 || setup.files == 0) {
    std::fprintf(stderr, "usage: served_crash_trials [trials] [files] [seed]\n");
    return 2;
  }
  const tServedCrashCounts counts = runServedCrashTrials(setup, trials, seed);
  std::printf("seed %u\n", seed);
  std::printf("trials                          %u\n", counts.trials);
  std::printf("acknowledged records            %llu\n", counts.acknowledged);
  std::printf("records found                   %llu\n", counts.found);
  std::printf("lost (acknowledged, not found)  %llu\n", counts.lost);
  std::printf("torn (indexes disagree)         %u\n", counts.torn);
  std::printf("refused opens                   %u\n", counts.refusedOpens);
  std::printf("catalogs that needed a repair   %u\n", counts.repaired);
  if (!counts.firstFailure.empty()) std::printf("first failure: %s\n", counts.firstFailure.c_str());
  const bool whole = counts.trials == trials && counts.lost == 0 && counts.torn == 0 && counts.refusedOpens == 0;
  return whole ? 0 : 1;
}
