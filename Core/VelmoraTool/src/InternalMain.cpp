// The command thread (InternalMain.h).

#include "InternalMain.h"

#include <cstdio>
#include <cstdlib>

#include "CommandLine.h"
#include "IUnknown.h"
#include "OrvanLib.h"
#include "VelmoraToolMain.h"

CInternalMain::CInternalMain(int argc, char** argv) : m_argc(argc), m_argv(argv) {}

int CInternalMain::addPositional(char* argument) { return m_positional.append(argument); }

void CInternalMain::run() {
  const int result = internalMain(m_positional);
  OrvanLib_exit();
  std::exit(result);
}

int internalMain(const CListOf<char*>& positional) {
  int result = -1;
  if (!checkArguments(positional)) {
    printHelp();
  } else {
    std::fprintf(stderr, "Error: the command is not implemented yet (0x%08X)\n", unsigned(kcomNotImplemented));
    std::fflush(stderr);
  }
  exitApp();
  return result;
}
