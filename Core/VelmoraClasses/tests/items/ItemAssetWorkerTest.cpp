// Where an item's conversion and asset action run: a record of a served
// catalog converts in a worker of the library's pool (here the scripted
// worker program of the tests, which answers the result's path), and an
// asset action runs on a collection of the item alone, in this process for
// a local session and inside the command-line tool. Each case runs in a
// child process of its own.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "CActionManager.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCatalogerManager.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPrefs.h"
#include "CServer.h"
#include "CStdPtrVector.h"
#include "CVelmora.h"
#include "CatalogerProtocol.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "uStringUtils.h"
// After uStringUtils.h, whose text functions it uses.
#include "assetrefs/ActionsWorld.h"
#include "assetrefs/ResolutionDoubles.h"
#include "cataloging/IPCTestSupport.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "items/AssetTestSupport.h"
#include "items/ItemSaveTestSupport.h"
#include "session/AppEnvDoubles.h"
#include "session/AssetStoreDoubles.h"
#include "support/PackObjects.h"
#include "updProductInfo.h"

namespace {

// A class ID of the URL resources' store, which no module of the system
// has.
constexpr _GUID kLinkStoreID = {0x7E4D2C1B, 0x0A93, 0x4F85, {0xB6, 0x27, 0x18, 0x09, 0xFA, 0xEB, 0xDC, 0xCD}};

// The action manager's error for an action that the set does not define.
constexpr unsigned kUnknownAction = 33087;

// The worker's answer to a conversion: its acknowledgement, the result's
// path (none for "") as progress text, then the end.
std::string conversionScript(const std::string& result) {
  const std::string progress = result.empty() ? "" : " text:" + std::to_string(kProgressing) + ":" + result;
  return "alive 0; ack" + progress + " frame:" + std::to_string(kFinished);
}

// A record of the served catalog 5 of the clerk, whose default set "Gamma"
// the clerk may use, with the library's pool over the scripted worker,
// which answers every conversion with `result` below the folder (none for
// ""), or runs `workerScript` when one is given; the file and URL stores
// are registered.
struct ServedItem {
  ServedItem(ServedLogins& logins, CatalogClientDouble& served, const char* result,
             const char* workerScript = nullptr)
      : script(workerScript ? workerScript : conversionScript(*result ? folder.path(result) : "").c_str()) {
    CInterfacePtr<IPack> set = newRec();
    set->putString("SNam"_4cc, CXString("Gamma"));
    set->putLong("IDEF"_4cc, 1);
    logins.root.options.tree = sharedSets("AHST"_4cc, {set});
    logins.root.context.sets.insert("Gamma");
    managers.manager.remoteStores = newList();
    managers.manager.store = &store;
    managers.manager.modules.add(CLSID_PosixFileStore, &files);
    managers.manager.modules.add(kLinkStoreID, &links);
    setProduct("ItemAssetWorkerTest");
    const char* key = nullptr;
    EXPECT_TRUE(CPrefs::getConfigInfo("VelmoraToolCheckInterval", &key, nullptr, nullptr));
    EXPECT_EQ(1, CPrefs().setPrefInteger(key, 0));
    EXPECT_EQ(1, CVelmora::g_catalogerManager.initialize(kTestWorkerTool, nullptr)) << takeError();
    server = logins.open();
    if (!server) return;
    EXPECT_EQ(1, server->openCatalog(5, &catalog)) << takeError();
    takeError();
    if (!catalog || !catalog->getVelmoraSession(&session)) return;
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &collection)) << takeError();
    uerResetError();
    const std::vector<int> ids = addNamedRecords(catalog, served.real, 1);
    if (collection) {
      EXPECT_EQ(1, collection->getItemByID(ids.at(0), &item)) << takeError();
    }
    folder.makeFolder("out");
    destination = newStoreAsset(session, &store, folder.path("out"));
  }
  ~ServedItem() {
    EXPECT_EQ(1, CVelmora::g_catalogerManager.close());
    item = nullptr;
    destination = nullptr;
    collection = nullptr;
    catalog = nullptr;
    if (session) session->clearAllAppEnvs();
    session = nullptr;
    if (server) server->reset();
    EXPECT_TRUE(reapLostChildren());
  }

  // The test store's access to the folder's file `name`.
  CInterfacePtr<IAssetAccess> fileAccess(const std::string& name) {
    CInterfacePtr<IAssetAccess> access;
    access = TestFileAccess::create(&store, folder.path(name));
    access->Release();
    return access;
  }
  // Makes `access` the record's asset, in the set "Gamma", and saves it.
  void referTo(IAssetAccess* access) {
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<CAssetReference> reference;
    ASSERT_EQ(1, CAsset::newObject(session, session, nullptr, access, 1, &asset));
    ASSERT_EQ(1, CAssetReference::newObject(session, asset, 1, CXString("Gamma"), &reference)) << takeError();
    ASSERT_EQ(1, item->setAssetReferenceValue(g_fidAssetReference, reference)) << takeError();
    ASSERT_EQ(1, item->save()) << takeError();
  }

  ServedAssetStoreMgr managers;
  TestFolder folder;
  TestAssetStore store{folder.root()};
  // Registered, and active where a test says so.
  ResolvingStoreModule files{
      &store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""}, true};
  ResolvingStoreModule links{&store, ResolvingStoreModule::kLinks, {"Links", kLinkStoreID, false, {}, nullptr, ""}};
  const tWorkerScript script;
  CInterfacePtr<CServer> server;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CItem> item;
  CInterfacePtr<CAsset> destination;
};

TEST(ItemAssetWorker, AServedRecordConvertsInAWorkerWhoseAnswerIsTheResult) {
  withServedClient(5, [](ServedLogins& logins, CatalogClientDouble& served) {
    ServedItem scope(logins, served, "out/converted.jpg");
    ASSERT_TRUE(scope.item && scope.destination);
    scope.folder.writeFile("out/converted.jpg", "jpeg");
    for (const _GUID& converter : {kCopyProcessorID, CLSID_ACTION_MANAGER}) {
      CInterfacePtr<CAsset> converted;
      ASSERT_EQ(1, scope.item->convertAsset(scope.destination, converter, CXString("w=10"), &converted)) << takeError();
      ASSERT_TRUE(converted);
      CXString path;
      ASSERT_EQ(1, converted->getFilePath(&path)) << takeError();
      EXPECT_EQ(scope.folder.path("out/converted.jpg"), path.getUTF8String());
    }
  });
}

TEST(ItemAssetWorker, AWorkerThatAnswersNoResultHandsOutNothing) {
  withServedClient(5, [](ServedLogins& logins, CatalogClientDouble& served) {
    ServedItem scope(logins, served, "");
    ASSERT_TRUE(scope.item && scope.destination);
    CInterfacePtr<CAsset> converted;
    EXPECT_EQ(0, scope.item->convertAsset(scope.destination, kCopyProcessorID, CXString(), &converted));
    takeError();
    EXPECT_FALSE(converted);
  });
}

// A served catalog's user needs "$TransferAssets" to copy a versioned
// asset: the resolution refuses a file with 3006, the copy a URL asset
// with 22, and nothing is created.
TEST(ItemAssetWorker, AVersionedAssetCopiesOnlyWithTheRightToTransfer) {
  for (bool url : {false, true}) {
    SCOPED_TRACE(url ? "URL" : "file");
    withServedClient(5, [url](ServedLogins& logins, CatalogClientDouble& served) {
      logins.root.context.granted = {"$ModifyItem", "$ModifyItemAssetReference"};
      ServedItem scope(logins, served, "");
      ASSERT_TRUE(scope.item && scope.destination);
      scope.managers.manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore}, {kLinkStoreID, kASMAssetStore}};
      scope.folder.writeFile("photo.tif", "tiff");
      scope.store.addVersions("photo.tif", 2);
      CInterfacePtr<IAssetAccess> access;
      if (url) {
        TestURLAccess* const link = TestURLAccess::create(&scope.store);
        access = static_cast<IAssetAccess*>(link);
        link->Release();
        ASSERT_EQ(kcomSuccess, link->setURL(CXString("http://assets.example/photo.tif")));
      } else {
        access = scope.fileAccess("photo.tif");
      }
      ASSERT_NO_FATAL_FAILURE(scope.referTo(access));

      CStdPtrVector<CAsset*> copies;
      EXPECT_EQ(0, scope.item->copyAsset(scope.destination, &copies));
      EXPECT_EQ("$TransferAssets", pendingErrorParam());
      EXPECT_EQ(url ? 22u : 3006u, takeError());
      EXPECT_TRUE(std::filesystem::is_empty(scope.folder.path("out")));

      logins.root.context.granted.insert("$TransferAssets");
      EXPECT_EQ(1, scope.item->copyAsset(scope.destination, &copies)) << takeError();
      EXPECT_TRUE(std::filesystem::exists(scope.folder.path("out/photo.tif")));
    });
  }
}

// ---- Check-in

// Outside the tool a served record's new version is re-cataloged by a
// worker of the pool: one that acknowledges and ends makes the check-in
// succeed, one that dies fails it, while the store keeps the version and
// the record its history line. Inside the tool the re-cataloging runs in
// this process, whatever the worker would do.
TEST(ItemAssetWorker, AServedCheckInIsReCatalogedByAWorkerOutsideTheToolOnly) {
  const std::string finished = conversionScript("");
  const struct {
    const char* product;
    const char* workerScript;
    int result;
  } cases[] = {
      {"ItemAssetWorkerTest", finished.c_str(), 1},
      {"ItemAssetWorkerTest", "alive 0; die", 0},
      {"VelmoraTool", "alive 0; die", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.product) + ", worker: " + c.workerScript);
    withServedClient(5, [&c](ServedLogins& logins, CatalogClientDouble& served) {
      logins.root.context.granted = {"$ModifyItem", "$ModifyItemAssetReference", "$CheckoutAssets", "$TransferAssets"};
      for (const _GUID* field : {&g_fidCheckoutUser, &g_fidCheckoutDate, &g_fidCheckoutLocation, &g_fidHistory})
        addEngineField(engineTable(served.real), *field,
                       field == &g_fidCheckoutDate ? tFieldType{4u, CXString()} : tFieldType{});
      ServedItem scope(logins, served, "", c.workerScript);
      ASSERT_TRUE(scope.item && scope.destination);
      setProduct(c.product);
      scope.managers.manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore}};
      scope.folder.writeFile("photo.tif", "tiff");
      scope.store.addVersions("photo.tif", 2);
      ASSERT_NO_FATAL_FAILURE(scope.referTo(scope.fileAccess("photo.tif")));
      CInterfacePtr<CAsset> workingCopy;
      ASSERT_EQ(1, scope.item->checkout(scope.destination, &workingCopy)) << takeError();

      EXPECT_EQ(c.result, scope.item->checkin(CXString(), workingCopy, CXString("served"), 0, 0, nullptr, nullptr))
          << takeError();
      uerResetError();
      {
        std::lock_guard<std::mutex> guard(scope.store.lock);
        EXPECT_EQ(3u, scope.store.versionsOf(scope.folder.path("photo.tif"))->size());
      }
      int itemID = 0;
      CInterfacePtr<CItem> reread;
      ASSERT_EQ(1, scope.item->getID(nullptr, &itemID));
      ASSERT_EQ(1, scope.collection->getItemByID(itemID, &reread)) << takeError();
      CXString history;
      ASSERT_EQ(1, reread->updateValueFromCatalog(g_fidHistory) && reread->getStringValue(g_fidHistory, &history));
      EXPECT_EQ(0u, history.getUTF8String().find("3\t")) << history.getUTF8String();
    });
  }
}

// ---- Asset actions

// A remote session's action goes to a worker, which here acknowledges and
// ends, over a collection of the server's (the component double) made for
// the item alone; the item's collection keeps what it held.
TEST(ItemAssetWorker, AServedRecordsActionGoesToAWorker) {
  withServedClient(5, [](ServedLogins& logins, CatalogClientDouble& served) {
    ServedItem scope(logins, served, "");
    ASSERT_TRUE(scope.item);
    CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
    int itemID = 0;
    scope.item->getID(nullptr, &itemID);
    component->items = {{5, itemID}};
    logins.root.superCollection = component;
    int count = 0;
    ASSERT_EQ(1, scope.collection->countItems(&count, nullptr));
    EXPECT_EQ(1, scope.item->doAssetAction(CXString("Archive"), nullptr, nullptr)) << takeError();
    EXPECT_EQ(1, component->calls("addCatalog")) << "one member, the item's catalog";
    int after = 0;
    ASSERT_EQ(1, scope.collection->countItems(&after, nullptr));
    EXPECT_EQ(count, after);
    logins.root.superCollection = nullptr;
  });
}

// Asked for its results, the action gets the assets the worker reports as
// a collection: the produced file, or none when the worker reports none.
TEST(ItemAssetWorker, AServedRecordsActionHandsOutTheAssetsTheWorkerProduced) {
  for (const char* produced : {"out/produced.jpg", ""}) {
    SCOPED_TRACE(*produced ? produced : "nothing produced");
    withServedClient(5, [&](ServedLogins& logins, CatalogClientDouble& served) {
      ServedItem scope(logins, served, produced);
      ASSERT_TRUE(scope.item);
      if (*produced) scope.folder.writeFile(produced, "jpeg");
      CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
      int itemID = 0;
      scope.item->getID(nullptr, &itemID);
      component->items = {{5, itemID}};
      logins.root.superCollection = component;
      CAssetCollection* result = nullptr;
      ASSERT_EQ(1, scope.item->doAssetAction(CXString("Archive"), nullptr, &result)) << takeError();
      ASSERT_TRUE(result);
      std::vector<std::string> paths;
      CAssetCollection::CIterator* assets = nullptr;
      ASSERT_EQ(1, result->iterator(&assets));
      while (assets->hasNext()) {
        CInterfacePtr<CAsset> asset;
        ASSERT_EQ(1, assets->next(&asset));
        CXString path;
        ASSERT_EQ(1, asset->getFilePath(&path)) << takeError();
        paths.push_back(path.getUTF8String());
      }
      assets->Release();
      result->Release();
      EXPECT_EQ(*produced ? std::vector<std::string>{scope.folder.path(produced)} : std::vector<std::string>{}, paths);
      logins.root.superCollection = nullptr;
    });
  }
}

struct LocalRecords : SaveScope {
  LocalRecords() : SaveScope(3), collection(newCollection()) {
    if (collection) item = storedItem(collection, ids[1]);
  }
  std::vector<int> idsOfCollection() {
    CStdVector<int> held;
    std::vector<int> out;
    EXPECT_EQ(1, collection->getItemIDs(0, 10, &held));
    for (unsigned i = 0; i < held.size(); i++) {
      int id = 0;
      held.get(i, &id);
      out.push_back(id);
    }
    return out;
  }

  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CItem> item;
};

// The action manager refuses an action the set does not define; the
// item's own collection keeps its items and their order, also in the
// tool.
TEST(ItemAssetWorker, ALocalActionRunsInProcessOnAFreshCollection) {
  inChildProcess([] {
    for (bool tool : {false, true}) {
      if (tool) {
        tProductInfo info = {};
        std::strcpy(info.productName, "VelmoraTool");
        info.productKind = kupdKindDesktopClient;
        ASSERT_EQ(1, updSetInfo(&info));
      }
      LocalRecords scope;
      ASSERT_TRUE(scope.item);
      const std::vector<int> before = scope.idsOfCollection();
      CAssetCollection* result = nullptr;
      EXPECT_EQ(0, scope.item->doAssetAction(CXString("Nothing"), nullptr, &result));
      EXPECT_EQ(kUnknownAction, takeError()) << "the action manager knows no such action";
      EXPECT_EQ(nullptr, result);
      EXPECT_EQ(before, scope.idsOfCollection());
    }
  });
}

}  // namespace
