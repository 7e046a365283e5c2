// Process start-up: a fresh process that starts and stops the base library
// (startup_library: OrvanLib_init and OrvanLib_exit in the application
// folder of this build) beside a fresh process of an empty program linked
// to ICU alone (startup_icu). Both are started with posix_spawn and waited
// for, so each figure holds the system's own cost of a process as well.
//
// Each iteration starts both programs, one right after the other and in
// turns first, so that both see the same load of a shared machine: the
// benchmark's time is the library's, and its counters give the medians of
// both (library_ms, icu_ms) and their ratio.
//
// Run a Release build:
//   build/release-bench/bench/startup_bench

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchMedian.h"
#include "TestPaths.h"

extern char** environ;

namespace {

// Runs the program with its arguments and waits for it: the seconds it took,
// or -1 unless it ended with status 0.
double timedRun(const char* program, const char* argument) {
  char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  const bool ended = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return ended ? took.count() : -1;
}

void BM_LibraryStartAndStopBesideICU(benchmark::State& state) {
  const std::string appPath = std::string(STARTUP_BENCH_APP_DIR) + "/bin/startup_bench_tool";
  std::vector<double> library, anchor;
  for (auto _ : state) {
    const bool anchorFirst = anchor.size() % 2 == 1;
    const double anchorBefore = anchorFirst ? timedRun(STARTUP_BENCH_ICU_PROGRAM, nullptr) : 0;
    const double started = timedRun(STARTUP_BENCH_LIBRARY_PROGRAM, appPath.c_str());
    const double anchorAfter = anchorFirst ? 0 : timedRun(STARTUP_BENCH_ICU_PROGRAM, nullptr);
    if (started < 0) return state.SkipWithError("the library did not start");
    if (anchorBefore < 0 || anchorAfter < 0) return state.SkipWithError("the program linked to ICU failed");
    state.SetIterationTime(started);
    library.push_back(started);
    anchor.push_back(anchorBefore + anchorAfter);
  }
  if (library.empty()) return;
  const double libraryTime = median(library), anchorTime = median(anchor);
  state.counters["library_ms"] = libraryTime * 1e3;
  state.counters["icu_ms"] = anchorTime * 1e3;
  state.counters["ratio"] = libraryTime / anchorTime;
}
BENCHMARK(BM_LibraryStartAndStopBesideICU)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
