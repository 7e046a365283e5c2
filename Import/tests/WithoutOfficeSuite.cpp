// Compiled into the tests that describe plug-ins where the office suite is
// not installed, whatever this machine has (PptStoreTests, RtfImportTests):
// before any test runs, the office service (of the plug-ins and of units
// compiled into the test) is pointed at the built worker and at a suite
// program that does not exist, so that it answers every call with the
// message of a missing suite. Their neighbours PptOfficeTests and
// RtfOfficeTests run the same plug-ins over the installed suite.

#include <stdlib.h>

#include "TestPaths.h"

namespace {

const bool g_suiteMissing = [] {
  setenv("VELMORA_OFFICE_WORKER", OFFICE_WORKER, 1);
  setenv("VELMORA_OFFICE_PROGRAM", "velmora-no-office-suite", 1);
  return true;
}();

}  // namespace
