// The served asset-store manager of the environment doubles and the
// session over it (AppEnvDoubles.h).

#include "session/AppEnvDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AssetStoreMgrSource.h"

#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IDataStream.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

// Registers the same test module under two class IDs, its own source interface and the manager's.
// Failures are only recorded by EXPECT, so construction goes on and m_source can stay null, which
// is why later uses check it.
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

// The manager is withdrawn from the source before the source is released, and only then is its
// count checked: a reference still held here would outlive the member `manager`. Without a source
// nothing was served, so the check is skipped.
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

// This body runs before any member is destroyed, so the environments drop their manager while
// `managers` still exists and its held() check can pass.
SessionWithEnvironments::~SessionWithEnvironments() {
  if (session) session->clearAllAppEnvs();
}

// The role only decides whether the module is active; the object comes from the one shelf for all
// roles. An inactive module fails without an error being recorded, while an active one missing
// from the shelf records "not found" in give().
tResultCode AssetStoreMgrDouble::getActiveModule(const _GUID& id, tASMModuleType type, IPlugInModule** module) {
  int active = 0;
  *module = nullptr;
  if (isModuleActive(id, type, &active) != kcomSuccess || !active) return kcomFailure;
  return modules.give(id, module);
}

tResultCode AssetStoreMgrDouble::createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) {
  *access = nullptr;
  const char* const text = path->getCharBuf();
  // Recorded before any check, so refused paths are listed too, a null text as "".
  nativePaths.push_back(text ? text : "");
  // As a native store, any name inside an existing folder.
  if (!store || !text || !std::filesystem::is_directory(std::filesystem::path(text).parent_path())) return kcomFailure;
  *access = TestFileAccess::create(store, text);
  return kcomSuccess;
}

namespace {

// The path of a new temporary asset named `name` (or "untitled").
std::string temporaryPath(TestAssetStore* store, unsigned short** name) {
  // Names are not made unique: a second asset of the same name gets the same path, and
  // createTempAssetAccessFromData then overwrites the first one's bytes.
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
  // The stream may arrive already read, so it is rewound. Null data is accepted and gives an empty
  // file.
  if (data && (data->getSize(&size) != kcomSuccess || data->setPos(0) != kcomSuccess)) return kcomFailure;
  bytes.resize(size);
  if (size && data->read(bytes.data(), size) != kcomSuccess) return kcomFailure;
  const std::string path = temporaryPath(store, name);
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the access is created.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  *access = TestFileAccess::create(store, path);
  return kcomSuccess;
}

tResultCode AssetStoreMgrDouble::createTempContainerAssetAccess(unsigned short** name, unsigned int*, unsigned int*,
                                                                IAssetAccess** access) {
  *access = nullptr;
  if (!store) return kcomNotImplemented;
  const std::string path = temporaryPath(store, name);
  // A container is a real folder, which is what openAssetParser requires of a container.
  std::filesystem::create_directories(path);
  *access = TestFileAccess::create(store, path);
  return kcomSuccess;
}

namespace {

// The store's files of a folder, each reported as contained after the
// folder itself, related in another way.
class FolderParserDouble : public CTestCounted<IAssetParser> {
 public:
  FolderParserDouble(TestAssetStore* store, const std::string& folder) : CTestCounted(IID_IAssetParser), m_store(store) {
    // The listing is taken once, so files added later are not reported. It is sorted because
    // directory iteration has no specified order.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) m_files.push_back(entry.path().string());
    std::sort(m_files.begin(), m_files.end());
    m_folder = folder;
  }

  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override {
    *asset = nullptr;
    // Each file takes two steps, the folder on even ones and the file on odd ones. With files a
    // and b the answers are folder, a, folder, b, and then 1 for the end; an empty folder ends at
    // once.
    if (m_next >= 2 * m_files.size()) return 1;
    const bool contained = m_next % 2 == 1;
    *asset = TestFileAccess::create(m_store, contained ? m_files[m_next / 2] : m_folder);
    *relation = contained ? ID_AssetRelationContains : kOtherRelation;
    ++m_next;
    return kcomSuccess;
  }

 private:
  static constexpr _GUID kOtherRelation = {0x1E2D3C4B, 0x5A69, 0x4788, {0x97, 0xA6, 0xB5, 0xC4, 0xD3, 0xE2, 0xF1, 0x00}};
  // The parser is created with new and owns itself, going with its last reference.
  void released(u32 count) override {
    if (!count) delete this;
  }
  TestAssetStore* const m_store;
  std::string m_folder;
  std::vector<std::string> m_files;
  size_t m_next = 0;
};

}  // namespace

tResultCode AssetStoreMgrDouble::moduleSupportsVersioning(const _GUID& id, int* supports, int* depends) {
  const auto found = versioning.find(keyOf(id));
  // A class ID that is not listed fails and leaves both outputs untouched.
  if (found == versioning.end()) return kcomFailure;
  *supports = found->second.first;
  *depends = found->second.second;
  return kcomSuccess;
}

tResultCode AssetStoreMgrDouble::openAssetParser(IAssetAccess* container, IAssetParser** parser) {
  *parser = nullptr;
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* units = nullptr;
  if (!store || container->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->getPathname(&units) != kcomSuccess)
    return kcomFailure;
  const std::string folder = CXString(units).getUTF8String();
  // The path units belong to the caller and are freed once copied into `folder`, ahead of the
  // return below.
  uStringDispose(units);
  if (!std::filesystem::is_directory(folder)) return kcomFailure;
  *parser = new FolderParserDouble(store, folder);
  return kcomSuccess;
}

tResultCode RemoteModuleDouble::getRemoteAssetAccess(IPack* reference, IAssetAccess** access) {
  *access = nullptr;
  CInterfacePtr<IPack> first;
  u32 type = 0, size = 0;
  std::string bytes;
  // Only the first record is read. If it or its "Data" is missing, the event is still logged, with
  // no bytes after "server ".
  if (reference->getIndPack(0, &first) == kcomSuccess && first->getItemInfo("Data"_4cc, &type, &size) == kcomSuccess) {
    bytes.resize(size);
    first->getByteArray("Data"_4cc, reinterpret_cast<unsigned char*>(bytes.data()), &size);
  }
  m_events->push_back("server " + bytes);
  if (servedFile.empty() || !store) return kcomFailure;
  *access = TestServedAccess::create(store, store->root + "/" + servedFile);
  return kcomSuccess;
}
