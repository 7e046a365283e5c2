// The built TAR store as the real asset-store manager of the built
// components module loads it, in a child process that starts the class
// library over preferences with an asset-handling set whose storage list
// names the TAR store. The manager opens a TAR file's parser through the
// store, over its own buffered wrapper of the file, and a file that is no
// archive has no parser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "ITarAssetAccess.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "ZipTestSupport.h"
#include "session/StoreManagerWorld.h"

namespace tar_store_manager_test {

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
    StoreManagerWorld world({{"Archives", CLSID_TarStore}}, {POSIX_FILE_STORE_MODULE, TAR_STORE_MODULE});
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
