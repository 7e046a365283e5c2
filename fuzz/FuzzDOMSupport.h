// What the fuzz targets that build DOM documents share: the component
// framework started with the base library's stand-in DOM
// (XML_FUZZER_DOM_MODULE) as the DOM component, and the check of a promise.

#ifndef FUZZ_DOM_SUPPORT_H
#define FUZZ_DOM_SUPPORT_H

#include <cstdlib>

#include "COrvanCOM.h"
#include "IDOMDocument.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

// Ends the run as a crash when a promise does not hold.
inline void check(bool promise) {
  if (!promise) std::abort();
}

// Starts the framework with the stand-in DOM registered and errors silenced;
// for a function-local static, so that it runs once.
inline bool startFrameworkWithFuzzDOM() {
  check(comInit() == 1);
  const osFileSpec module(XML_FUZZER_DOM_MODULE);
  check(comregRegister(&module, &CLSID_CDOMImplementation, nullptr, nullptr, 0, nullptr) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

#endif  // FUZZ_DOM_SUPPORT_H
