// The built TAR store as the real asset-store manager of the built
// components module loads it, in a child process that starts the class
// library over preferences with an asset-handling set whose storage list
// names the TAR store. The manager opens a TAR file's parser through the
// store, over its own buffered wrapper of the file, and a file that is no
// archive has no parser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "ITarAssetAccess.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "ZipTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "session/SessionTestSupport.h"

namespace tar_store_manager_test {

CInterfacePtr<IPack> storageSet(const char* name, const _GUID& store) {
  CInterfacePtr<IPack> modules, entry, set;
  EXPECT_EQ(kcomSuccess, createPackInstance(&modules));
  EXPECT_EQ(kcomSuccess, modules->initList());
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&entry));
  EXPECT_EQ(kcomSuccess, entry->putString("UID "_4cc, CXString(store)));
  EXPECT_EQ(kcomSuccess, entry->putLong("APMA"_4cc, 1));
  EXPECT_EQ(kcomSuccess, modules->appendPack(entry));
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&set));
  EXPECT_EQ(kcomSuccess, set->putString("SNam"_4cc, CXString(name)));
  EXPECT_EQ(kcomSuccess, set->putPack("AAAS"_4cc, modules));
  return set;
}

CInterfacePtr<IPack> preferencesTree() {
  CInterfacePtr<IPack> sets, root;
  EXPECT_EQ(kcomSuccess, createPackInstance(&sets));
  EXPECT_EQ(kcomSuccess, sets->initList());
  EXPECT_EQ(kcomSuccess, sets->appendPack(storageSet("Archives", CLSID_TarStore)));
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&root));
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/SSET/AHST"), sets));
  return root;
}

void registerModule(const char* path) {
  const osFileSpec module(path);
  EXPECT_EQ(1, comregRegisterModule(&module)) << path;
}

// The library started over the set, with the real manager, the POSIX
// file store and the TAR store registered.
struct ManagerWorld {
  ManagerWorld() {
    library.localOptions.tree = preferencesTree();
    // The registry keeps a class's first module: the components module
    // registered its manager at the start and serves it again.
    const osFileSpec components(VELMORACOMPONENTS_MODULE_PATH);
    EXPECT_EQ(1, comregRegisterModule(&components));
    EXPECT_EQ(1, comregUnregister(&CLSID_CAssetStoreMgr));
    EXPECT_EQ(1, comregRegister(&components, &CLSID_CAssetStoreMgr, nullptr, nullptr, 0, nullptr));
    registerModule(POSIX_FILE_STORE_MODULE);
    registerModule(TAR_STORE_MODULE);
    EXPECT_EQ(1, xStringInit());
    EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session)) << takeError();
  }
  ~ManagerWorld() {
    if (session) session->clearAllAppEnvs();
    session = nullptr;
    CVelmoraSession::releaseLocalVelmoraSession();
    xStringExit();
  }
  CInterfacePtr<IAssetStoreMgr> manager(const char* set) {
    CInterfacePtr<CAppEnv> env;
    EXPECT_EQ(1, session->createAppEnv(CXString(set), 0, &env)) << set << " " << takeError();
    CInterfacePtr<IAssetStoreMgr> made;
    if (env) made = env->assetStoreMgr;
    return made;
  }
  CInterfacePtr<IAssetAccess> file(IAssetStoreMgr* manager, const std::string& name) {
    osFileSpec path(CXString(folder.path(name).c_str()));
    CInterfacePtr<IAssetAccess> access;
    EXPECT_EQ(kcomSuccess, manager->createNativeFileAssetAccess(&path, &access)) << takeError();
    return access;
  }

  StartedLibrary library;
  TestFolder folder;
  CInterfacePtr<CVelmoraSession> session;
};

std::string pathOf(IAssetAccess* entry) {
  CInterfacePtr<ITarAssetAccess> tar;
  char path[1024] = {};
  if (entry->QueryInterface(IID_ITarAssetAccess, reinterpret_cast<void**>(&tar)) != kcomSuccess ||
      tar->getPathname(path, sizeof path) != kcomSuccess) {
    return "<no path>";
  }
  return path;
}

TEST(TarStoreManager, ListsAnArchiveThroughTheStore) {
  inChildProcess([] {
    ManagerWorld world;
    ASSERT_TRUE(world.session);
    ASSERT_TRUE(runIn(world.folder, "mkdir -p docs && printf 'alpha member' > docs/a.txt && printf b > b.txt && "
                                    "tar -cf pack.tar docs b.txt && head -c 4000 /dev/zero | tr '\\0' x > plain.txt"));
    const CInterfacePtr<IAssetStoreMgr> manager = world.manager("Archives");
    ASSERT_TRUE(manager);
    int has = -1;
    EXPECT_EQ(kcomSuccess, manager->hasAssetParser(world.file(manager, "plain.txt"), &has));
    EXPECT_EQ(0, has);
    const CInterfacePtr<IAssetAccess> archive = world.file(manager, "pack.tar");
    EXPECT_EQ(kcomSuccess, manager->hasAssetParser(archive, &has));
    EXPECT_EQ(1, has);
    CInterfacePtr<IAssetParser> parser;
    ASSERT_EQ(kcomSuccess, manager->openAssetParser(archive, &parser)) << takeError();
    std::vector<std::string> paths;
    std::string firstData;
    CInterfacePtr<IAssetAccess> entry;
    _GUID relation;
    while (parser->getNextRelatedAsset(&entry, &relation) == kcomSuccess) {
      paths.push_back(pathOf(entry));
      CInterfacePtr<IDataStream> data;
      if (firstData.empty() && entry->getDataStream(0, &data) == kcomSuccess) firstData = streamBytes(data);
      entry = nullptr;
    }
    EXPECT_EQ((std::vector<std::string>{"docs/a.txt", "b.txt"}), paths);
    EXPECT_EQ("alpha member", firstData);
  });
}

}  // namespace tar_store_manager_test
