// Process start-up: a fresh process that starts and stops the base library
// (startup_library: OrvanLib_init and OrvanLib_exit in the application
// folder of this build) beside a fresh process of an empty program linked
// to ICU alone (startup_icu). Both are started with posix_spawn and waited
// for, so each figure holds the system's own cost of a process as well.
//
// Run a Release build:
//   build/release-bench/bench/startup_bench

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "TestPaths.h"

extern char** environ;

namespace {

// Runs the program with its arguments and waits for it; false unless it
// ended with status 0.
bool run(const char* program, const char* argument) {
  char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_LibraryStartAndStop(benchmark::State& state) {
  const std::string appPath = STARTUP_BENCH_APP_DIR "/bin/startup_bench_tool";
  for (auto _ : state) {
    if (!run(STARTUP_BENCH_LIBRARY_PROGRAM, appPath.c_str())) return state.SkipWithError("the library did not start");
  }
}
BENCHMARK(BM_LibraryStartAndStop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyProgramLinkedToICU(benchmark::State& state) {
  for (auto _ : state) {
    if (!run(STARTUP_BENCH_ICU_PROGRAM, nullptr)) return state.SkipWithError("the program failed");
  }
}
BENCHMARK(BM_EmptyProgramLinkedToICU)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
