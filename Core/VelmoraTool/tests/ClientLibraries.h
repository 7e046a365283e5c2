// The libraries as a client program starts them, free of the test
// framework so that benchmarks use it too: in a child process, since the
// class library starts once per process.

#ifndef VELMORA_TOOL_TESTS_CLIENT_LIBRARIES_H
#define VELMORA_TOOL_TESTS_CLIENT_LIBRARIES_H

#include <string>

#include "COrvanCOM.h"
#include "CVelmora.h"
#include "OrvanLib.h"
#include "comRegistry.h"
#include "updProductInfo.h"

// Starts the libraries from the application folder `appFolder` (its
// modules and plug-ins): a served installation's copy, never the build's
// folder, since a client pins the certificate of each server it reaches in
// its folder's known servers, and another run's server may have had the
// same port under another certificate. Whether they are up; the error of a
// failed start stays the thread's.
inline bool startClientLibraries(const std::string& appFolder) {
  tProductInfo info{};
  info.productKind = kupdKindDesktopClient;
  info.isAnyClient = 1;
  updSetInfo(&info);
  if (OrvanLib_init((appFolder + "/bin/VelmoraToolWorkerTests").c_str()) != 1 || comInit() <= 0) return false;
  comregRegisterModules();
  return CVelmora::initModule() == 1;
}

inline void stopClientLibraries() {
  CVelmora::exitModule();
  comExit();
  OrvanLib_exit();
}

#endif  // VELMORA_TOOL_TESTS_CLIENT_LIBRARIES_H
