// The served asset-store manager of the environment doubles and the
// session over it (AppEnvDoubles.h).

#include "session/AppEnvDoubles.h"

#include <gtest/gtest.h>

#include "AssetStoreMgrSource.h"
#include "COrvanCOM.h"
#include "comRegistry.h"

ServedAssetStoreMgr::ServedAssetStoreMgr() {
  registerDouble("AssetStoreMgrServer", CLSID_AssetStoreMgrSource);
  // In place of the components module's manager, which the registry keeps
  // once the module is registered for the local catalogs.
  EXPECT_EQ(1, comregUnregister(&CLSID_CAssetStoreMgr));
  registerDouble("AssetStoreMgrServer", CLSID_CAssetStoreMgr);
  COrvanCOM* const framework = comGetFramework();
  EXPECT_TRUE(framework && framework->CoCreateInstance(CLSID_AssetStoreMgrSource, IID_IAssetStoreMgrSource,
                                                       reinterpret_cast<void**>(&m_source)) == kcomSuccess);
  if (m_source) m_source->serve(static_cast<IAssetStoreMgr*>(&manager));
}

ServedAssetStoreMgr::~ServedAssetStoreMgr() {
  if (!m_source) return;
  m_source->serve(nullptr);
  m_source->Release();
  EXPECT_EQ(0u, manager.held()) << "every environment let go of its manager";
}

SessionWithEnvironments::SessionWithEnvironments(IPack* tree) {
  server.options.tree = tree;
  session = remoteSession(&userInfo, &server);
}

SessionWithEnvironments::~SessionWithEnvironments() {
  if (session) session->clearAllAppEnvs();
}
