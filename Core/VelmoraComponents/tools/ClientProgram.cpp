// The demonstration's client programs' start-up (ClientProgram.h).

#include "ClientProgram.h"

#include <cstdio>
#include <cstring>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CVelmora.h"
#include "IOrvanErrorInfo.h"
#include "OrvanLib.h"
#include "comRegistry.h"
#include "updProductInfo.h"

int clientProgramFailed(const char* program, const char* what) {
  CInterfacePtr<IOrvanErrorInfo> info;
  CXString text;
  unsigned number = 0;
  COrvanCOM* const framework = comGetFramework();
  if (framework && !comFailed(framework->GetErrorInfo(&info)) && info) {
    info->getErrorMessageString(&text, nullptr);
    info->getNumber(&number);
  }
  std::fprintf(stderr, "%s: could not %s%s%s", program, what, text.isEmpty() ? "" : ": ", text.getCharBuf());
  std::fprintf(stderr, number ? " (error %u)\n" : "\n", number);
  return 1;
}

int runClientProgram(const char* program, const char* productName, const char* argv0,
                     const std::function<int()>& body) {
  tProductInfo info{};
  std::strncpy(info.productName, productName, sizeof info.productName - 1);
  info.productKind = kupdKindDesktopClient;
  info.isAnyClient = 1;
  updSetInfo(&info);
  if (!OrvanLib_init(argv0)) return clientProgramFailed(program, "start the base library");
  int status = 1;
  if (comInit() <= 0) {
    status = clientProgramFailed(program, "start the component framework");
  } else {
    comregRegisterModules();
    if (CVelmora::initModule()) {
      status = body();
      CVelmora::exitModule();
    } else {
      status = clientProgramFailed(program, "start the class library");
    }
  }
  comExit();
  OrvanLib_exit();
  return status;
}
