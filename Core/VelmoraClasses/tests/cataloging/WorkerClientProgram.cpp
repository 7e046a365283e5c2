// The worker of the worker-client tests: it starts the libraries as the
// command-line tool does, connects a CCatalogerClient to the parent with
// its "-x" and "-m" values and serves requests until the loop ends. With
// "-touch <MB>" it first allocates and touches that much memory, which its
// liveness answers then count. Exit status: 0 after a loop that returned
// 1, 1 after one that returned 0, 2 when the start failed.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CCatalogerClient.h"
#include "COrvanCOM.h"
#include "CVelmora.h"
#include "OrvanLib.h"
#include "OrvanModule.h"
#include "comRegistry.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

const char* optionValue(int argc, char** argv, const char* name) {
  for (int index = 1; index + 1 < argc; ++index) {
    if (strcmp(argv[index], name) == 0) return argv[index + 1];
  }
  return nullptr;
}

void recordProduct() {
  tProductInfo info{};
  strncpy(info.productName, "VelmoraClassesWorkerClient", sizeof info.productName - 1);
  info.productKind = kupdKindDesktopClient;
  info.isAnyClient = 1;
  updSetInfo(&info);
}

int librariesStarted(const char* programPath) {
  const CuerSilentScope silent;
  return OrvanLib_init(programPath) && DllInitModule(programPath) && VelmoraClasses_init() && comInit() > 0 &&
         comregRegisterModules() && CVelmora::initModule();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char> touched;
  if (const char* megabytes = optionValue(argc, argv, "-touch")) {
    touched.assign(size_t(atoi(megabytes)) << 20, 1);
  }
  recordProduct();
  if (!librariesStarted(argv[0])) return 2;
  int result = 0;
  {
    CCatalogerClient client;
    if (!client.initialize(optionValue(argc, argv, "-x"), optionValue(argc, argv, "-m"))) return 2;
    result = client.mainLoop();
  }
  CVelmora::exitModule();
  comExit();
  OrvanLib_exit();
  return result ? 0 : 1;
}
