// The served asset-store manager of the environment doubles and the
// session over it (AppEnvDoubles.h).

#include "session/AppEnvDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "AssetStoreMgrSource.h"

#include "COrvanCOM.h"
#include "IDataStream.h"
#include "comRegistry.h"
#include "osFileSpec.h"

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

tResultCode AssetStoreMgrDouble::getActiveModule(const _GUID& id, tASMModuleType type, IPlugInModule** module) {
  int active = 0;
  *module = nullptr;
  if (isModuleActive(id, type, &active) != kcomSuccess || !active) return kcomFailure;
  return modules.give(id, module);
}

tResultCode AssetStoreMgrDouble::createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) {
  *access = nullptr;
  const char* const text = path->getCharBuf();
  // As a native store, any name inside an existing folder.
  if (!store || !text || !std::filesystem::is_directory(std::filesystem::path(text).parent_path())) return kcomFailure;
  *access = TestFileAccess::create(store, text);
  return kcomSuccess;
}

namespace {

// The path of a new temporary asset named `name` (or "untitled").
std::string temporaryPath(TestAssetStore* store, unsigned short** name) {
  const std::string folder = store->root + "/temp";
  std::filesystem::create_directories(folder);
  const CXString text = name && *name ? CXString(*name) : CXString("untitled");
  return folder + "/" + text.getCharBuf();
}

}  // namespace

tResultCode AssetStoreMgrDouble::createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream*,
                                                               unsigned short**, unsigned short**, unsigned short**,
                                                               unsigned int*, unsigned int*, IAssetAccess** access) {
  *access = nullptr;
  if (!store) return kcomNotImplemented;
  std::string bytes;
  u64 size = 0;
  if (data && (data->getSize(&size) != kcomSuccess || data->setPos(0) != kcomSuccess)) return kcomFailure;
  bytes.resize(size);
  if (size && data->read(bytes.data(), size) != kcomSuccess) return kcomFailure;
  const std::string path = temporaryPath(store, name);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  *access = TestFileAccess::create(store, path);
  return kcomSuccess;
}

tResultCode AssetStoreMgrDouble::createTempContainerAssetAccess(unsigned short** name, unsigned int*, unsigned int*,
                                                                IAssetAccess** access) {
  *access = nullptr;
  if (!store) return kcomNotImplemented;
  const std::string path = temporaryPath(store, name);
  std::filesystem::create_directories(path);
  *access = TestFileAccess::create(store, path);
  return kcomSuccess;
}
