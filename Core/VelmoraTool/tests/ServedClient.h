// The libraries as a client program starts them, for the tests that reach
// a served instance (ServedInstance.h) as a client does: in a child process
// of the test, since the class library starts once per process.

#ifndef VELMORA_TOOL_TESTS_SERVED_CLIENT_H
#define VELMORA_TOOL_TESTS_SERVED_CLIENT_H

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CServer.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "OrvanLib.h"
#include "ServedInstance.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "updProductInfo.h"

// Runs `body` in a child process while the libraries are up, started from
// the application folder `appFolder` (its modules and plug-ins).
template <class Body>
void asClient(Body body, const std::string& appFolder = VELMORA_TOOL_APP_DIR) {
  inChildProcess([&] {
    tProductInfo info{};
    info.productKind = kupdKindDesktopClient;
    info.isAnyClient = 1;
    updSetInfo(&info);
    ASSERT_EQ(1, OrvanLib_init((appFolder + "/bin/VelmoraToolWorkerTests").c_str()));
    ASSERT_LT(0, comInit());
    comregRegisterModules();
    ASSERT_EQ(1, CVelmora::initModule()) << takeError();
    body();
    CVelmora::exitModule();
    comExit();
    OrvanLib_exit();
  });
}

// The connection of the instance's administrator, from inside `asClient`;
// none, and a failure of the test, when the log-in fails.
inline CInterfacePtr<CServer> administratorConnection(const ServedInstance& instance) {
  CInterfacePtr<CServer> server;
  EXPECT_EQ(1, CServer::openConnection(CXString(instance.address().c_str()), CXString(ServedInstance::kAdministrator),
                                       CXString(ServedInstance::kPassword), nullptr, &server))
      << takeError();
  return server;
}

#endif  // VELMORA_TOOL_TESTS_SERVED_CLIENT_H
