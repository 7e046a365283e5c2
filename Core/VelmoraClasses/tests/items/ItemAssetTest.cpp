// The asset of a record item in a real local catalog (ItemSaveTestSupport.h):
// the set its item's catalog uses, usage logged on the item, and the
// conversion in the command-line tool, which logs its usage there.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "CAsset.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "items/AssetTestSupport.h"
#include "items/ItemSaveTestSupport.h"
#include "updProductInfo.h"

namespace {

// The asset of the record item of a record collection, over a file of the
// test store, with the copying processor registered and active.
struct ItemWithAsset : SaveScope {
  ItemWithAsset() : SaveScope(1), store(folder.root()) {
    managers.manager.store = &store;
    managers.manager.modules.add(kCopyProcessorID, &copier);
    managers.manager.activeModules = {{kCopyProcessorID, kASMAssetProcessor}};
    addEngineField(engineTable(client), g_fidAssetLastUsageDate, tFieldType{4u, CXString()});
    CInterfacePtr<CItemCollection> collection = newCollection("AssetRecords", true);
    CRecordItemCollection* const records =
        dynamic_cast<CRecordItemCollection*>(static_cast<CItemCollection*>(collection));
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<IAssetAccess> access;
    if (!records || !records->getRecordItemByID(ids[0], &item) || !catalog->getVelmoraSession(&session)) return;
    access = TestFileAccess::create(&store, folder.writeFile("photo.tif", "tiff"));
    access->Release();
    CAsset::newObject(item, session, item, access, 1, &asset);
  }

  int loggedUsages() { return collectionClient->calls("logUsage"); }

  TestFolder folder;
  TestAssetStore store;
  TestStoreModule copier{&store, TestStoreModule::kCopyProcessor, "Copier"};
  CInterfacePtr<CRecordItem> item;
  CInterfacePtr<CAsset> asset;
};

TEST(ItemAsset, TheItemsCatalogChoosesTheSetAndUsageIsLoggedOnTheItem) {
  inChildProcess([] {
    ItemWithAsset scope;
    ASSERT_TRUE(scope.asset);
    CInterfacePtr<CAppEnv> env;
    CXString name;
    ASSERT_EQ(1, scope.asset->getAppEnv(&env)) << takeError();
    ASSERT_EQ(1, env->getAssetHandlingSet(&name));
    EXPECT_EQ("Standard", utf8Of(name)) << "the default set of the item's catalog";

    const int before = scope.loggedUsages();
    CXString text("copied");
    EXPECT_EQ(1, scope.asset->logUsage(kAssetUsageCopied, &text));
    EXPECT_EQ(before + 1, scope.loggedUsages());
    scope.asset->close();
    EXPECT_EQ(1, scope.asset->logUsage(kAssetUsageCopied, &text));
    EXPECT_EQ(before + 1, scope.loggedUsages()) << "after close the asset has no item";
  });
}

TEST(ItemAsset, AConversionInTheToolLogsItsUsageOnTheSource) {
  inChildProcess([] {
    ItemWithAsset scope;
    ASSERT_TRUE(scope.asset);
    tProductInfo tool = {};
    std::strcpy(tool.productName, "VelmoraTool");
    tool.productKind = kupdKindDesktopClient;
    ASSERT_EQ(1, updSetInfo(&tool));
    scope.copier.answersConvert2 = true;
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, scope.asset->getVelmoraSession(&session));
    CInterfacePtr<IAssetAccess> folderAccess;
    folderAccess = TestFileAccess::create(&scope.store, scope.folder.makeFolder("out"));
    folderAccess->Release();
    CInterfacePtr<CAsset> out;
    ASSERT_EQ(1, CAsset::newObject(session, session, nullptr, folderAccess, 1, &out));

    const int before = scope.loggedUsages();
    CInterfacePtr<CAsset> converted;
    ASSERT_EQ(1, scope.asset->convert(out, kCopyProcessorID, CXString("q=1"), &converted)) << takeError();
    EXPECT_EQ(before + 1, scope.loggedUsages());
    EXPECT_TRUE(std::filesystem::exists(scope.folder.path("out/photo.tif.converted")));
  });
}

}  // namespace
