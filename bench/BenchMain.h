// The main of benchmarks that must end something before the process exits.

#ifndef BENCH_MAIN_H
#define BENCH_MAIN_H

#include <benchmark/benchmark.h>

// Google Benchmark's main, then `cleanUp`: for what must end while the
// main thread's thread-local objects still exist (a catalog's close uses
// them), which an exit handler is too late for.
inline int benchMainThen(int argc, char** argv, void (*cleanUp)()) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  cleanUp();
  return 0;
}

#endif  // BENCH_MAIN_H
