// The root proxy as the connection manager makes it: by class ID from the
// built module, answering the interfaces a session and the transport ask
// of it.

#include <gtest/gtest.h>

#include "COrvanCOM.h"
#include "IMessageSink.h"
#include "IServerDatabases.h"
#include "IServerInfo.h"
#include "TestErrors.h"
#include "intf_IUpdateSource.h"
#include "tables/LocalCatalogTestSupport.h"

namespace {

class DBManagerClientClassTest : public LocalCatalogTest {};

TEST_F(DBManagerClientClassTest, TheRootProxyComesByClassIDAndNeedsATargetToBind) {
  CInterfacePtr<IMessageClient> client;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CDBManagerClient, IID_IMessageClient,
                                                             reinterpret_cast<void**>(&client)));
  for (const _GUID& iid : {IID_IServerDatabases, IID_IServerInfo, IID_IUpdateSource, IID_IMessageSink}) {
    CInterfacePtr<IUnknown> part;
    EXPECT_EQ(kcomSuccess, client->QueryInterface(iid, reinterpret_cast<void**>(&part)));
  }
  EXPECT_NE(kcomSuccess, client->init(nullptr));
  EXPECT_EQ(9u, takeError());
}

}  // namespace
