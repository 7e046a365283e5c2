// Start-up and shut-down of the tool (VelmoraToolMain.h).

#include "VelmoraToolMain.h"

#include <libgen.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CCataloger.h"
#include "COrvanCOM.h"
#include "CQuickTimeUtils.h"
#include "CVelmora.h"
#include "CommandLine.h"
#include "InternalMain.h"
#include "OrvanLib.h"
#include "OrvanModule.h"
#include "ToolApplication.h"
#include "comRegistry.h"
#include "uerErrors.h"
#include "uiuLanguage.h"
#include "updProductInfo.h"

const char* g_pszAppPath = nullptr;
int g_bQuickTimeInstalled = 0;

namespace {

int librariesStarted(const char* programPath) {
  return OrvanLib_init(programPath) && DllInitModule(programPath) && VelmoraClasses_init();
}

void setProductInformation() {
  tProductInfo info{};
  std::strncpy(info.productName, "VelmoraTool", sizeof info.productName - 1);
  info.productKind = kupdKindDesktopClient;
  info.isAnyClient = 1;
  info.isServer = 0;
  info.hasUI = 0;
  updSetInfo(&info);
}

// Hands the command line to the command thread and starts it.
int startCommandThread(const CListOf<char*>& positional) {
  // Lives until the process ends, which the thread itself brings about.
  static CInternalMain* command = new CInternalMain;
  for (u32 i = 0; i < positional.count; ++i)
    if (!command->addPositional(positional.elements[i])) return 0;
  return command->start();
}

// An interrupt or a termination asks the runs to stop as a user's cancel
// does, so that the tool still prints what it did and what it did not
// reach; a second one ends the tool at once.
void onInterrupt(int) { CCataloger::interruptRuns(); }

void stopRunsOnInterrupt() {
  struct sigaction action = {};
  action.sa_handler = onInterrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Says why the libraries did not start, where a file of the installation
// that every start reads is the cause (as it is for a user other than the
// installation's owner), instead of leaving the user with the usage text.
void explainStartFailure(const char* programPath) {
  char resolved[PATH_MAX];
  if (!realpath(programPath, resolved)) {
    std::fprintf(stderr, "Error: VelmoraTool could not start: %s: %s\n", programPath, std::strerror(errno));
    return;
  }
  const std::string folder = std::string(dirname(resolved)) + "/..";
  for (const char* needed : {"/var/registry", "/conf", "/lib"}) {
    const std::string path = folder + needed;
    if (access(path.c_str(), R_OK) != 0) {
      std::fprintf(stderr, "Error: VelmoraTool could not start: %s: %s (the tool runs as the user who owns the installation)\n",
                   path.c_str(), std::strerror(errno));
      return;
    }
  }
  std::fprintf(stderr, "Error: VelmoraTool could not start its libraries\n");
}

// Leaves before the command thread runs: stops the base library, started
// or not, so that nothing it holds outlives it.
int endEarly(int status) {
  OrvanLib_exit();
  return status;
}

}  // namespace

int startLibraries(const char* programPath) {
  int started = 0;
  {
    const CuerSilentScope silent;
    started = librariesStarted(programPath);
  }
  uiuSetModuleDefaultLanguage(0);
  uiuInvalidateModuleDefaultLanguage();
  CVelmora::g_LanguageID = uiuGetModuleDefaultLanguage();
  return started;
}

int initApp() {
  setProductInformation();
  g_bQuickTimeInstalled = CQuickTimeUtils::beginQuickTime();
  const int framework = comInit();
  // The registry file keeps the mode the store gave it (owner only): it
  // holds the administrator's password digest.
  int started = 0;
  {
    const CuerSilentScope silent;
    started = framework > 0 && librariesStarted(g_pszAppPath);
  }
  if (!started) return 0;
  comregRegisterModules();
  return 1;
}

void exitApp() {
  comExit();
  if (g_bQuickTimeInstalled) CQuickTimeUtils::endQuickTime();
}

int toolMain(int argc, char** argv) {
  if (argc < 1 || !argv[0]) {
    printHelp();
    return -1;
  }
  g_pszAppPath = argv[0];
  CListOf<char*> positional;
  const int started = startLibraries(g_pszAppPath);
  if (!started) {
    explainStartFailure(g_pszAppPath);
    return endEarly(-1);
  }
  const int valid = parseCommandLine(argc, argv, &positional);
  if (g_bHelpAsked) {
    printHelp(stdout);
    return endEarly(0);
  }
  if (!valid || !checkArguments(positional)) {
    printHelp();
    return endEarly(g_bUnknownOption ? kToolUnknownOptionStatus : -1);
  }
  stopRunsOnInterrupt();
  if (!initApp() || !startCommandThread(positional)) {
    exitApp();
    return endEarly(-1);
  }
  CToolApplication::run();
}
