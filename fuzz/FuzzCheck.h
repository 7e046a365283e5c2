// The check of every fuzz target: a broken promise stops the fuzzer, which
// reports it with the input that broke it.

#ifndef VELMORA_FUZZ_FUZZ_CHECK_H
#define VELMORA_FUZZ_FUZZ_CHECK_H

#include <cstdlib>

inline void fuzzCheck(bool condition) {
  if (!condition) std::abort();
}

#endif  // VELMORA_FUZZ_FUZZ_CHECK_H
