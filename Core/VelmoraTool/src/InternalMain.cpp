// The command thread (InternalMain.h).

#include "InternalMain.h"

#include <cstdio>
#include <cstdlib>

#include "CVelmora.h"
#include "CommandLine.h"
#include "IUnknown.h"
#include "OrvanLib.h"
#include "ToolCommands.h"
#include "VelmoraToolMain.h"
#include "jniJavaHost.h"
#include "uerErrors.h"

int CInternalMain::addPositional(char* argument) { return m_positional.append(argument); }

void CInternalMain::run() {
  const int result = internalMain(m_positional);
  OrvanLib_exit();
  std::exit(result);
}

namespace {

int runCommand(const CListOf<char*>& positional) {
  switch (g_command) {
    case kToolRepair:
      return repairCatalogs(positional);
    case kToolEncrypt:
      return encryptPassword(positional);
    case kToolWorker:
      return serveParent();
    default:
      return runCatalogCommand(positional);
  }
}

}  // namespace

int internalMain(const CListOf<char*>& positional) {
  int done = 0;
  if (!checkArguments(positional)) {
    printHelp();
  } else if (CVelmora::initModule()) {
    {
      // The Java bridge is optional: a missing one changes nothing.
      const CuerSilentScope silent;
      jniLoadVelmoraJC();
    }
    done = runCommand(positional);
    CVelmora::exitModule();
  }
  exitApp();
  return done ? 0 : -1;
}
