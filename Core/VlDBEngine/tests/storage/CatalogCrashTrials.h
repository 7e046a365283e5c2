// Crash trials of the catalog engine: a journaled catalog is written by a
// crash writer, a process of its own that is killed with SIGKILL at a random
// moment; the catalog is then opened again (which replays its journal) and
// must hold one whole batch of the writer's plan, the last one the writer
// reported committed or the one after it (whose commit may have reached the
// disk before its report). Two kinds: through the physical file's
// interfaces (CatalogCrashWriter.cpp, CatalogCrashPlan.h: every page of
// every logical file holds the transaction), and through record tables
// (storage/CatalogTableCrashWriter.cpp, storage/CatalogTableCrashPlan.h:
// the records are those of the batch, and every index finds what the
// records hold). Used by the engine's tests and, for any number of trials,
// by bench/catalog_crash_trials.cpp.
//
// The component framework must be running with OrvanComponents registered
// (file references are its objects).

#ifndef VLDBENGINE_TESTS_CATALOG_CRASH_TRIALS_H
#define VLDBENGINE_TESTS_CATALOG_CRASH_TRIALS_H

#include <string>

#include "CInterfacePtr.h"
#include "IFileRef.h"

// What the trials of one kind do besides running and killing their writer.
struct tCrashTrialKind {
  // Makes the catalog at `path` that every trial starts from.
  bool (*makeCatalog)(const std::string& path, std::string* problem);
  // Opens the catalog at `path`, replaying its journal, and finds the batch
  // it holds; false with *problem when it holds no whole batch.
  bool (*batchFound)(const std::string& path, unsigned* found, std::string* problem);
};

// Through IPhysicalFile, ILogicalFileMgr and ILogicalFile.
extern const tCrashTrialKind kPageCrashTrials;
// Through the records of a table with indexed fields.
extern const tCrashTrialKind kTableCrashTrials;

struct tCrashTrialSetup {
  // The crash writer of the kind and the OrvanComponents module it
  // registers.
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
  // Of the trials that failed: the catalog held a batch older than the last
  // one reported (a reported commit was lost), or no whole batch (torn).
  unsigned lost = 0;
  unsigned torn = 0;
  // The commits reported in all trials.
  unsigned long long commits = 0;
  // What went wrong in the first trial that failed.
  std::string firstFailure;
};

// For the kinds: a reference to the file at `path` (null when it cannot be
// made), and `what` followed by the number of the calling thread's error,
// which is cleared.
CInterfacePtr<IFileRef> crashFileRefFor(const std::string& path);
std::string crashErrorText(const std::string& what);

// Runs `trials` trials of `kind`, the moments of the kills drawn from
// `seed`.
tCrashTrialCounts runCrashTrials(const tCrashTrialSetup& setup, const tCrashTrialKind& kind, unsigned trials,
                                 unsigned seed);

#endif  // VLDBENGINE_TESTS_CATALOG_CRASH_TRIALS_H
