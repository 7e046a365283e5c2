// Crash trials of the catalog engine: a journaled catalog is written by the
// crash writer (CatalogCrashWriter.cpp), a process of its own that is killed
// with SIGKILL at a random moment; the catalog is then opened again (which
// replays its journal) and every page of every logical file must hold one
// whole transaction of CatalogCrashPlan.h, the last one the writer reported
// committed or the one after it (whose commit may have reached the disk
// before its report). Used by the engine's tests and, for any number of
// trials, by bench/catalog_crash_trials.cpp.
//
// The component framework must be running with OrvanComponents registered
// (file references are its objects).

#ifndef VLDBENGINE_TESTS_CATALOG_CRASH_TRIALS_H
#define VLDBENGINE_TESTS_CATALOG_CRASH_TRIALS_H

#include <string>

struct tCrashTrialSetup {
  // The crash writer and the OrvanComponents module it registers.
  std::string writer;
  std::string componentsModule;
  // A folder of the trials' own.
  std::string folder;
  // The most commits the writer reports before the kill is sent.
  unsigned mostCommitsBeforeKill = 8;
  // The most microseconds the kill comes after that report.
  unsigned mostDelayMicroseconds = 20000;
};

struct tCrashTrialCounts {
  unsigned trials = 0;
  unsigned failed = 0;
  // Of the trials that held: the catalog held the last transaction reported
  // committed, or the one after it.
  unsigned lastReported = 0;
  unsigned oneBeyond = 0;
  // Killed before the first commit was reported.
  unsigned beforeAnyCommit = 0;
  // The commits reported in all trials.
  unsigned long long commits = 0;
  // What went wrong in the first trial that failed.
  std::string firstFailure;
};

// Runs `trials` trials, the moments of the kills drawn from `seed`.
tCrashTrialCounts runCrashTrials(const tCrashTrialSetup& setup, unsigned trials, unsigned seed);

#endif  // VLDBENGINE_TESTS_CATALOG_CRASH_TRIALS_H
