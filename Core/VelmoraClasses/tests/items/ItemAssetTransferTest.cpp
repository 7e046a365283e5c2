// Copy, move, rename and conversion of the asset of a record item in a real
// local catalog (ItemSaveTestSupport.h) whose asset reference names a file
// of the test store, resolved through a file store that the manager double
// serves; the XMP bridge gives the asset's side-car "<name>.xmp", and the
// copying processor "Scaler" converts.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CActionManager.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CStdPtrVector.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "IDatabaseClient.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "uStringUtils.h"
#include "updProductInfo.h"
// After uStringUtils.h, whose text functions it uses.
#include "assetrefs/ResolutionDoubles.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "items/AssetTestSupport.h"
#include "items/ItemSaveTestSupport.h"
#include "items/ProcessorConversion.h"
#include "session/AssetStoreDoubles.h"
#include "support/PackObjects.h"

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A local catalog of `records` records, each pointing at its own file of
// the store ("photo.tif", then "photo1.tif", ...) with a side-car beside
// the first; the folder "out" is the destination.
struct FileItems : SaveScope {
  explicit FileItems(int records = 1) : SaveScope(records), store(folder.root()) {
    addEngineField(engineTable(client), g_fidAssetLastUsageDate, tFieldType{4u, CXString()});
    AssetStoreMgrDouble& manager = managers.manager;
    manager.store = &store;
    // The refresh after a move or rename lets the store describe the asset.
    manager.readInformation = [](IAssetAccess*, IAssetInformation*) { return kcomSuccess; };
    manager.modules.add(CLSID_PosixFileStore, &files);
    manager.modules.add(CLSID_XmpSidecarBridge, &xmpBridge);
    manager.modules.add(kCopyProcessorID, &scaler);
    manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore},
                             {CLSID_XmpSidecarBridge, kASMMetadataBridge},
                             {kCopyProcessorID, kASMAssetProcessor}};
    collection = newCollection();
    if (!collection || !catalog->getVelmoraSession(&session) ||
        !session->getAppEnv(CXString(), catalog, 0, 0, &setName, nullptr))
      return;
    folder.writeFile("photo.tif.xmp", "xmp");
    folder.makeFolder("out");
    for (int i = 0; i < records; i++) {
      const std::string name = i ? "photo" + std::to_string(i) + ".tif" : "photo.tif";
      folder.writeFile(name, "tiff");
      CInterfacePtr<CItem> made = storedItem(collection, ids[i]);
      if (!made || !pointAt(made, name)) return;
      items.push_back(made);
    }
    item = items[0];
    destination = assetAt("out");
  }

  CInterfacePtr<CAsset> assetAt(const std::string& name) { return newStoreAsset(session, &store, folder.path(name)); }
  bool pointAt(CItem* target, const std::string& name) {
    CInterfacePtr<CAsset> asset = assetAt(name);
    CInterfacePtr<CAssetReference> reference;
    return asset && CAssetReference::newObject(session, asset, 1, setName, &reference) &&
           target->setAssetReferenceValue(g_fidAssetReference, reference) && target->save();
  }
  // The path below the folder that the item's asset reference names.
  std::string referencedPath(CItem* target) {
    CInterfacePtr<CAssetReference> reference;
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> access;
    if (!target->getAssetReferenceValue(g_fidAssetReference, &reference) || !reference->getAsset(0, &asset) ||
        !asset->checkConsistency(nullptr, &access))
      return "unresolved";
    return static_cast<TestFileAccess*>(static_cast<IAssetAccess*>(access))->relativePath();
  }
  CInterfacePtr<CItem> reread(int index = 0) { return storedItem(collection, ids[index]); }
  int usages() { return collectionClient->calls("logUsage"); }
  int updates() { return tableClient->calls("updateRecord"); }
  bool exists(const std::string& name) { return fs::exists(folder.path(name)); }
  std::vector<std::string> events(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& event : store.events())
      if (event.rfind(prefix, 0) == 0) found.push_back(event);
    return found;
  }
  // The catalog's central asset location mode, as the properties set it.
  void setLocationMode(int mode) {
    CInterfacePtr<IPack> properties = newRec();
    properties->putLong("CALS"_4cc, mode);
    ASSERT_EQ(kcomSuccess, client->setProperties(1, properties));
  }

  TestFolder folder;
  TestAssetStore store;
  ResolvingStoreModule files{
      &store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""}, true};
  TestStoreModule xmpBridge{&store, TestStoreModule::kXmpBridge, "XMP"};
  TestStoreModule scaler{&store, TestStoreModule::kCopyProcessor, "Scaler"};
  CInterfacePtr<CVelmoraSession> session;
  CXString setName;
  CInterfacePtr<CItemCollection> collection;
  std::vector<CInterfacePtr<CItem>> items;
  CInterfacePtr<CItem> item;
  CInterfacePtr<CAsset> destination;
};

// The paths below the folder of the assets in the list.
std::vector<std::string> pathsOf(const CStdPtrVector<CAsset*>& assets) {
  std::vector<std::string> paths;
  for (unsigned i = 0; i < assets.size(); i++) {
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> access;
    EXPECT_TRUE(assets.get(i, &asset) && asset->checkConsistency(nullptr, &access));
    paths.push_back(access ? static_cast<TestFileAccess*>(static_cast<IAssetAccess*>(access))->relativePath() : "");
  }
  return paths;
}

// ---- Copy

TEST(ItemAssetCopy, TheAssetThenItsSideCarsAreCopiedAndTheItemStaysAsItWas) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item && scope.destination);
    const int updates = scope.updates(), usages = scope.usages();
    CStdPtrVector<CAsset*> copies;
    ASSERT_EQ(1, scope.item->copyAsset(scope.destination, &copies)) << takeError();
    EXPECT_EQ((std::vector<std::string>{"out/photo.tif", "out/photo.tif.xmp"}), pathsOf(copies));
    EXPECT_EQ("tiff", contentsOf(scope.folder.path("out/photo.tif")));
    EXPECT_TRUE(scope.exists("photo.tif") && scope.exists("photo.tif.xmp")) << "the source stays";
    EXPECT_EQ("photo.tif", scope.referencedPath(scope.item));
    EXPECT_EQ(updates, scope.updates()) << "the item is not saved";
    EXPECT_EQ(usages, scope.usages()) << "a copy logs no usage";

    fs::remove(scope.folder.path("photo.tif.xmp"));
    fs::remove(scope.folder.path("out/photo.tif"));
    ASSERT_EQ(1, scope.item->copyAsset(scope.destination, &copies)) << takeError();
    EXPECT_EQ((std::vector<std::string>{"out/photo.tif"}), pathsOf(copies)) << "the list is emptied first";
  });
}

TEST(ItemAssetCopy, AFailedCopyCreatesNothing) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item && scope.destination);
    scope.store.switches.copies = false;
    CStdPtrVector<CAsset*> copies;
    EXPECT_EQ(0, scope.item->copyAsset(scope.destination, &copies));
    takeError();
    EXPECT_EQ(0u, copies.size());
    EXPECT_FALSE(scope.exists("out/photo.tif")) << "the new asset is deleted again";
  });
}

// ---- Move

TEST(ItemAssetMove, TheAssetAndItsSideCarsMoveAndTheItemFollowsSavedWithUsage) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item && scope.destination);
    const int updates = scope.updates(), usages = scope.usages();
    CStdPtrVector<CAsset*> moved;
    ASSERT_EQ(1, scope.item->moveAsset(scope.destination, &moved)) << takeError();
    EXPECT_EQ((std::vector<std::string>{"out/photo.tif", "out/photo.tif.xmp"}), pathsOf(moved));
    EXPECT_FALSE(scope.exists("photo.tif"));
    EXPECT_FALSE(scope.exists("photo.tif.xmp")) << "the old side-car is deleted";
    EXPECT_EQ("tiff", contentsOf(scope.folder.path("out/photo.tif")));
    EXPECT_EQ("xmp", contentsOf(scope.folder.path("out/photo.tif.xmp")));
    EXPECT_LT(updates, scope.updates());
    EXPECT_EQ("out/photo.tif", scope.referencedPath(scope.reread())) << "the saved record names the new place";
    EXPECT_EQ(usages + 2, scope.usages()) << "the refresh's and the move's";
  });
}

TEST(ItemAssetMove, AnExclusiveCentralLocationRefusesTheMoveBeforeAnyStoreCall) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item && scope.destination);
    ASSERT_NO_FATAL_FAILURE(scope.setLocationMode(3));
    const int updates = scope.updates();
    CStdPtrVector<CAsset*> moved;
    EXPECT_EQ(0, scope.item->moveAsset(scope.destination, &moved));
    EXPECT_EQ(46070u, takeError());
    EXPECT_TRUE(scope.store.events().empty());
    EXPECT_TRUE(scope.exists("photo.tif") && scope.exists("photo.tif.xmp"));
    EXPECT_FALSE(scope.exists("out/photo.tif"));
    EXPECT_EQ(updates, scope.updates());

    ASSERT_NO_FATAL_FAILURE(scope.setLocationMode(1));
    EXPECT_EQ(1, scope.item->moveAsset(scope.destination, &moved)) << "a shared location lets it move" << takeError();
  });
}

TEST(ItemAssetMove, AFailedDataMoveLeavesTheSourceAndRemovesTheCopies) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item && scope.destination);
    // The move copies and then deletes the source, which refuses.
    scope.store.undeletable.insert("photo.tif");
    const int usages = scope.usages();
    CStdPtrVector<CAsset*> moved;
    EXPECT_EQ(0, scope.item->moveAsset(scope.destination, &moved));
    takeError();
    EXPECT_EQ(0u, moved.size());
    EXPECT_TRUE(scope.exists("photo.tif") && scope.exists("photo.tif.xmp"));
    EXPECT_FALSE(scope.exists("out/photo.tif"));
    EXPECT_FALSE(scope.exists("out/photo.tif.xmp")) << "the side-car copy is removed";
    EXPECT_EQ("photo.tif", scope.referencedPath(scope.reread()));
    EXPECT_EQ(usages, scope.usages());
  });
}

// ---- Rename

TEST(ItemAssetRename, TheCurrentNameTouchesNothingAndAnEmptyNameIsRefused) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item);
    const int updates = scope.updates();
    CXString untouched("untouched");
    EXPECT_EQ(1, scope.item->renameAsset(CXString("photo.tif"), 0, &untouched)) << takeError();
    EXPECT_EQ("untouched", untouched.getUTF8String());
    EXPECT_TRUE(scope.events("rename").empty());
    EXPECT_EQ(updates, scope.updates());

    EXPECT_EQ(0, scope.item->renameAsset(CXString(), 0, &untouched));
    EXPECT_EQ("", pendingErrorParam());
    EXPECT_EQ(28u, takeError());
    EXPECT_TRUE(scope.events("rename").empty());
  });
}

TEST(ItemAssetRename, AMadeUniqueNameReachesTheCallerAndTheSavedReference) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item);
    scope.folder.writeFile("taken.tif", "other");
    CXString name;
    ASSERT_EQ(1, scope.item->renameAsset(CXString("taken.tif"), 1, &name)) << takeError();
    EXPECT_EQ("taken (1).tif", name.getUTF8String());
    EXPECT_EQ("taken (1).tif", scope.referencedPath(scope.reread()));
    EXPECT_EQ("other", contentsOf(scope.folder.path("taken.tif")));

    EXPECT_EQ(0, scope.item->renameAsset(CXString("taken.tif"), 0, nullptr)) << "without make-unique the store refuses";
    takeError();
    EXPECT_EQ("taken (1).tif", scope.referencedPath(scope.reread()));
  });
}

TEST(ItemAssetRename, AFailedSaveGivesTheAssetItsOldNameBack) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item);
    scope.tableClient->refusedUpdates.insert(scope.ids[0]);
    CXString name("untouched");
    EXPECT_EQ(0, scope.item->renameAsset(CXString("renamed.tif"), 0, &name));
    EXPECT_EQ(28u, takeError()) << "the table's refusal is the error";
    EXPECT_EQ("untouched", name.getUTF8String());
    EXPECT_TRUE(scope.exists("photo.tif"));
    EXPECT_FALSE(scope.exists("renamed.tif"));
    EXPECT_EQ((std::vector<std::string>{"rename photo.tif renamed.tif", "rename photo.tif.xmp renamed.tif.xmp",
                                        "rename renamed.tif photo.tif", "rename renamed.tif.xmp photo.tif.xmp"}),
              scope.events("rename"))
        << "the side-car follows both ways";
    scope.tableClient->refusedUpdates.clear();
    EXPECT_EQ("photo.tif", scope.referencedPath(scope.reread()));
  });
}

// A move holds the item's lock while another thread reads the item: the
// reader sees the old place or the new one, never a broken reference. A
// reference read just before the move took the lock may find its file gone
// by the time it is resolved; read again, it waits for the move to end and
// names the new place.
TEST(ItemAssetMove, AMoveWhileAnotherThreadReadsTheItem) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item && scope.destination);
    std::atomic<bool> moving{true};
    std::set<std::string> seen;
    std::thread reader([&] {
      while (moving) {
        const std::string path = scope.referencedPath(scope.item);
        seen.insert(path == "unresolved" ? scope.referencedPath(scope.item) : path);
      }
    });
    CStdPtrVector<CAsset*> moved;
    EXPECT_EQ(1, scope.item->moveAsset(scope.destination, &moved)) << takeError();
    moving = false;
    reader.join();
    seen.insert(scope.referencedPath(scope.item));
    for (const std::string& path : seen) EXPECT_TRUE(path == "photo.tif" || path == "out/photo.tif") << path;
    EXPECT_EQ("out/photo.tif", scope.referencedPath(scope.item));
  });
}

// Two items rename their own assets at once; each keeps its own.
TEST(ItemAssetRename, TwoItemsRenameFromTwoThreads) {
  inChildProcess([] {
    FileItems scope(2);
    ASSERT_EQ(2u, scope.items.size());
    int renamed[2] = {0, 0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; i++)
      threads.emplace_back([&, i] {
        for (int round = 0; round < 4; round++)
          renamed[i] += scope.items[i]->renameAsset(
              CXString(("item" + std::to_string(i) + "-" + std::to_string(round) + ".tif").c_str()), 0, nullptr);
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(4, renamed[0]);
    EXPECT_EQ(4, renamed[1]);
    EXPECT_EQ("item0-3.tif", scope.referencedPath(scope.reread(0)));
    EXPECT_EQ("item1-3.tif", scope.referencedPath(scope.reread(1)));
  });
}

// ---- Conversion

TEST(ItemAssetConversion, ALocalCatalogConvertsInProcessAndLogsTheProcessorsName) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item && scope.destination);
    scope.scaler.answersConvert2 = true;
    const int updates = scope.updates(), usages = scope.usages();
    CInterfacePtr<CAsset> converted;
    ASSERT_EQ(1, scope.item->convertAsset(scope.destination, kCopyProcessorID, CXString("w=10"), &converted))
        << takeError();
    ASSERT_TRUE(converted);
    EXPECT_EQ("w=10", scope.scaler.lastParameters);
    EXPECT_TRUE(scope.exists("out/photo.tif.converted"));
    CInterfacePtr<CObjectHeap> owner;
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, converted->getParent(&owner));
    ASSERT_EQ(1, converted->getVelmoraSession(&session));
    EXPECT_EQ(static_cast<CObjectHeap*>(static_cast<CVelmoraSession*>(session)), static_cast<CObjectHeap*>(owner))
        << "the session owns the result";
    EXPECT_EQ(usages + 1, scope.usages());
    EXPECT_EQ(updates, scope.updates()) << "the item is not saved";
    EXPECT_EQ("photo.tif", scope.referencedPath(scope.item));
  });
}

TEST(ItemAssetConversion, AProcessorThatCannotConvertIntoAContainerMakesNothing) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item && scope.destination);
    const int usages = scope.usages();
    CInterfacePtr<CAsset> converted;
    EXPECT_EQ(0, scope.item->convertAsset(scope.destination, kCopyProcessorID, CXString(), &converted));
    EXPECT_EQ(0u, takeError()) << "no error of its own";
    EXPECT_FALSE(converted);
    EXPECT_TRUE(fs::is_empty(scope.folder.path("out")));
    EXPECT_EQ(usages, scope.usages());
  });
}

// Inside the tool the action manager converts for its class ID, reading
// the parameters as its pack text; elsewhere a local catalog asks the
// manager of the set for a processor of that class ID, which it lacks.
TEST(ItemAssetConversion, TheActionManagerConvertsInsideTheToolOnly) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item && scope.destination);
    CInterfacePtr<CAsset> converted;
    EXPECT_EQ(0,
              scope.item->convertAsset(scope.destination, CLSID_ACTION_MANAGER, CXString("ANam=Archive"), &converted));
    EXPECT_NE(2u, takeError()) << "no processor of the set";
    tProductInfo tool = {};
    std::strcpy(tool.productName, "VelmoraTool");
    tool.productKind = kupdKindDesktopClient;
    ASSERT_EQ(1, updSetInfo(&tool));
    EXPECT_EQ(0,
              scope.item->convertAsset(scope.destination, CLSID_ACTION_MANAGER, CXString("ANam=Archive"), &converted));
    EXPECT_EQ(2u, takeError()) << "the action manager reads no pack from the text";
    EXPECT_FALSE(converted);
  });
}

// The usage text: the name alone, or with the parameters; none without a
// name.
TEST(ItemAssetConversion, TheUsageTextNamesTheProcessorAndItsParameters) {
  inChildProcess([] {
    FileItems scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<CAppEnv> env;
    ASSERT_EQ(1, scope.session->getAppEnv(CXString(), scope.catalog, 0, 0, nullptr, &env)) << takeError();
    struct {
      const char* parameters;
      const char* text;
    } const cases[] = {{"", "Scaler"}, {"w=10", "Scaler (w=10)"}};
    for (const auto& test : cases) {
      CXString text;
      ASSERT_EQ(1, processorUsageText(env, kCopyProcessorID, CXString(test.parameters), &text)) << takeError();
      EXPECT_EQ(test.text, text.getUTF8String());
    }
    CXString text;
    EXPECT_EQ(0, processorUsageText(env, _GUID{1, 2, 3, {}}, CXString("w=10"), &text));
    takeError();
  });
}

}  // namespace
