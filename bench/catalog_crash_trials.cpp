// Crash trials of the catalog engine, as many as asked: each kills a
// process that commits journaled transactions through the physical file's
// interfaces at a random moment, reopens the catalog and checks that every
// page holds one whole transaction no older than the last commit reported
// (Core/VlDBEngine/tests/storage/CatalogCrashTrials.h). Prints the counts; the exit
// status is 1 when a trial failed.
//
//   build/test/bench/catalog_crash_trials [trials] [seed]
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
  const unsigned trials = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 1000;
  const unsigned seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : std::random_device()();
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
  setup.writer = CATALOG_CRASH_WRITER;
  setup.componentsModule = CATALOG_CRASH_COMPONENTS_MODULE;
  setup.folder = folder;
  const tCrashTrialCounts counts = runCrashTrials(setup, trials, seed);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  std::printf("seed %u\n", seed);
  std::printf("trials                         %u\n", counts.trials);
  std::printf("failed                         %u\n", counts.failed);
  std::printf("held the last commit reported  %u\n", counts.lastReported);
  std::printf("held the commit after it       %u\n", counts.oneBeyond);
  std::printf("killed before any commit       %u\n", counts.beforeAnyCommit);
  std::printf("commits reported               %llu\n", counts.commits);
  if (!counts.firstFailure.empty()) std::printf("first failure: %s\n", counts.firstFailure.c_str());
  return counts.failed == 0 ? 0 : 1;
}
