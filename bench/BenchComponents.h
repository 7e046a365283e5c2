// The component framework for benchmarks that need the objects of the built
// OrvanComponents (packs, streams, file references): started once per
// process with that one module registered.

#ifndef BENCH_COMPONENTS_H
#define BENCH_COMPONENTS_H

#include "COrvanCOM.h"
#include "comRegistry.h"
#include "osFileSpec.h"

// Starts the framework on the first call, registering the module at
// `componentsModule`; false, every time, when it did not start.
inline bool benchComponentsStarted(const char* componentsModule) {
  static const bool ok = [componentsModule] {
    const osFileSpec module(componentsModule);
    return comInit() == 1 && comregRegisterModule(&module) == 1;
  }();
  return ok;
}

#endif  // BENCH_COMPONENTS_H
