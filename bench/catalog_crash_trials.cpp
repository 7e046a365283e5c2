// Crash trials of the catalog engine, as many as asked: each kills a
// process that commits journaled batches at a random moment, reopens the
// catalog and checks that it holds one whole batch no older than the last
// commit reported (Core/VlDBEngine/tests/storage/CatalogCrashTrials.h): through the
// physical file's interfaces (every page holds the transaction), or, with
// "tables", through the records of a table with indexed fields (the records
// are those of the batch and every index finds them). Prints the counts;
// the exit status is 1 when a trial failed.
//
//   build/test/bench/catalog_crash_trials [tables] [trials] [seed]
//
// 1000 trials and a random seed unless given. The trials work in a folder
// made in VELMORA_BENCH_DIR, else in the current folder (not /tmp, which may
// be memory: the trials are about the disk).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "COrvanCOM.h"
#include "storage/CatalogCrashTrials.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"

int main(int argc, char** argv) {
  const bool tables = argc > 1 && std::string(argv[1]) == "tables";
  const int first = tables ? 2 : 1;
  const unsigned trials = argc > first ? unsigned(std::strtoul(argv[first], nullptr, 10)) : 1000;
  const unsigned seed = argc > first + 1 ? unsigned(std::strtoul(argv[first + 1], nullptr, 10)) : std::random_device()();
  const osFileSpec module(CATALOG_CRASH_COMPONENTS_MODULE);
  if (comInit() != 1 || comregRegisterModule(&module) != 1) {
    std::fprintf(stderr, "the component framework does not start\n");
    return 2;
  }
  const char* const where = std::getenv("VELMORA_BENCH_DIR");
  // File references want whole paths.
  std::string folder =
      (std::filesystem::absolute(where ? where : ".") / "catalog-crash-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    std::fprintf(stderr, "no folder for the trials\n");
    return 2;
  }
  tCrashTrialSetup setup;
  setup.writer = tables ? CATALOG_TABLE_CRASH_WRITER : CATALOG_CRASH_WRITER;
  setup.componentsModule = CATALOG_CRASH_COMPONENTS_MODULE;
  setup.folder = folder;
  const tCrashTrialCounts counts = runCrashTrials(setup, tables ? kTableCrashTrials : kPageCrashTrials, trials, seed);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  std::printf("seed %u\n", seed);
  std::printf("trials                         %u\n", counts.trials);
  std::printf("failed                         %u\n", counts.failed);
  std::printf("held the last commit reported  %u\n", counts.lastReported);
  std::printf("held the commit after it       %u\n", counts.oneBeyond);
  std::printf("killed before any commit       %u\n", counts.beforeAnyCommit);
  std::printf("commits reported               %llu\n", counts.commits);
  std::printf("lost (older than reported)     %u\n", counts.lost);
  std::printf("torn (no whole batch)          %u\n", counts.torn);
  if (!counts.firstFailure.empty()) std::printf("first failure: %s\n", counts.firstFailure.c_str());
  return counts.failed == 0 ? 0 : 1;
}
