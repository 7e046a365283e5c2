// Streaming addresses of items of a real local catalog, as the built video
// store plug-in reads them from the items' stored asset references: a shot
// reference the store made of a shot (the video store tests' shot double)
// sits in the reference as the level inside a real file; the store answers
// directly and through the class library's native module of the store.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "CAssetReference.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CNativeModule.h"
#include "CStdArray.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IDataStream.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "IVideoAssetStore.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "VideoShotDouble.h"
#include "assetrefs/ActionsWorld.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace {

constexpr char kServer[] = "media.example";
constexpr unsigned kPort = 554;
constexpr char kShotURL[] =
    "rtsp://media.example:554/clips/Holiday?start=00:00:10.0&end=00:00:20.0&duration=00:00:10.0";

// The store's own bytes of `reference`, as it saves them.
void saveBytes(IAssetRef* reference, CStdArray<unsigned char>* bytes) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_EQ(kcomSuccess, reference->saveToStream(stream));
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  ASSERT_TRUE(bytes->initialize(unsigned(size)));
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  if (size) {
    EXPECT_EQ(kcomSuccess, stream->read(bytes->elements, unsigned(size)));
  }
}

// The actions world with the built video store installed, and a local
// catalog whose records the cases make.
struct VideoCatalogWorld {
  explicit VideoCatalogWorld(ActionsWorld& world)
      : world(world), client(catalogs.create()), catalog(localCatalog(client)) {
    const osFileSpec plugIn(VIDEO_STORE_MODULE);
    EXPECT_EQ(1, comregRegisterModule(&plugIn)) << takeError();
    // The environments made from now on know the store.
    world.env = nullptr;
    world.session->clearAllAppEnvs();
    EXPECT_EQ(1, world.session->getDefaultDefaultAppEnv(&world.env)) << takeError();
    CInterfacePtr<IPlugInModule> module;
    EXPECT_EQ(kcomSuccess, world.env->assetStoreMgr->getModule(CLSID_VideoAssetStore, &module)) << takeError();
    if (module) {
      module->QueryInterface(IID_IAssetStoreInAsset, reinterpret_cast<void**>(&inAsset));
      module->QueryInterface(IID_IVideoAssetStore, reinterpret_cast<void**>(&store));
    }
    EXPECT_TRUE(inAsset && store);
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &records)) << takeError();
  }

  // The reference of the file `file` of the world's folder, with `shot`'s
  // reference, made by the store, as the level inside it when given.
  CInterfacePtr<CAssetReference> reference(const char* file, IAssetAccess* shot = nullptr) {
    CInterfacePtr<CAssetReference> ofFile, made;
    CInterfacePtr<IPack> levels;
    EXPECT_EQ(1, CAssetReference::newObject(world.session, world.asset(file), 1, CXString(), &ofFile)) << takeError();
    EXPECT_EQ(1, ofFile->getAsPack(&levels)) << takeError();
    if (!levels) return made;
    if (shot) {
      CInterfacePtr<IAssetRef> shotReference;
      CInterfacePtr<IAssetAccess> host;
      EXPECT_EQ(kcomSuccess, inAsset->createAssetRef(shot, &shotReference, &host)) << takeError();
      if (!shotReference) return made;
      CStdArray<unsigned char> bytes;
      saveBytes(shotReference, &bytes);
      CInterfacePtr<IPack> level;
      EXPECT_EQ(kcomSuccess, createRecPackInstance(&level));
      level->putLong("Levl"_4cc, 1);
      level->putGUID("ClID"_4cc, CLSID_VideoAssetStore);
      level->putByteArray("Data"_4cc, bytes.elements, bytes.count);
      EXPECT_EQ(kcomSuccess, levels->appendPack(level));
    }
    EXPECT_EQ(1, CAssetReference::newObject(world.session, levels, CXString(), &made)) << takeError();
    return made;
  }

  // A saved record with the names given (null: none) and `reference`
  // (null: none), read back from the catalog.
  CInterfacePtr<CItem> item(CAssetReference* reference, const char* assetName = nullptr,
                            const char* recordName = nullptr) {
    CInterfacePtr<CItem> made, stored;
    EXPECT_EQ(1, records->createItem(CXString(), &made)) << takeError();
    if (!made) return stored;
    for (auto [field, text] : {std::pair{g_fidAssetName, assetName}, std::pair{g_fidRecordName, recordName}}) {
      EXPECT_EQ(1, text ? made->setStringValue(field, CXString(text)) : made->clearValue(field)) << takeError();
    }
    if (reference) {
      EXPECT_EQ(1, made->setAssetReferenceValue(g_fidAssetReference, reference)) << takeError();
    }
    EXPECT_EQ(1, made->save()) << takeError();
    int catalogID = 0, itemID = 0;
    EXPECT_EQ(1, made->getID(&catalogID, &itemID)) << takeError();
    EXPECT_EQ(1, records->getItemByID(itemID, &stored)) << takeError();
    return stored;
  }

  // The store's answer for `item` on the server's path `path`.
  tResultCode url(CItem* item, std::string* out, const char* path = "clips") {
    CXString made;
    const tResultCode result = store->getStreamingServerURL(item, CXString(kServer), kPort, CXString(path), 0, &made);
    *out = made.getUTF8String();
    return result;
  }

  ActionsWorld& world;
  LocalCatalogs catalogs;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CItemCollection> records;
  CInterfacePtr<IAssetStoreInAsset> inAsset;
  CInterfacePtr<IVideoAssetStore> store;
};

// With the default asset-handling set, which the catalog's items are
// resolved in.
void inVideoCatalogWorld(const std::function<void(VideoCatalogWorld&)>& body) {
  OptionsDouble options;
  giveDefaultAssetHandlingSet(&options);
  inActionsWorld(
      [&](ActionsWorld& actions) {
        VideoCatalogWorld world(actions);
        ASSERT_TRUE(world.records && world.store);
        body(world);
      },
      options.tree);
}

}  // namespace

// The store's part names the shot's video and its times; the file's name
// and the item's names do not count. The video's name is one segment of
// the address, the path keeps its slashes.
TEST(VideoStreamingURL, AShotOfTheStoreGivesItsVideosNameAndTimes) {
  inVideoCatalogWorld([](VideoCatalogWorld& world) {
    const struct {
      const char* video;
      const char* path;
      std::string url;
    } cases[] = {
        {"Holiday", "clips", kShotURL},
        {"Holiday", "/clips/", kShotURL},
        {"My Holiday #2.mpg", "clips/2026",
         "rtsp://media.example:554/clips/2026/My%20Holiday%20%232.mpg"
         "?start=00:00:10.0&end=00:00:20.0&duration=00:00:10.0"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.video + std::string(" on ") + c.path);
      CVideoHostDouble host(c.video, "Holiday original");
      CVideoShotDouble shot(&host);
      CInterfacePtr<CItem> item = world.item(world.reference("holiday-copy.mpg", &shot), "Asset", "Record");
      ASSERT_TRUE(item);
      std::string url;
      EXPECT_EQ(kcomSuccess, world.url(item, &url, c.path)) << takeError();
      EXPECT_EQ(c.url, url);
    }
  });
}

// Without a part of the store the item's names are used, the asset name
// first; nothing to name it, or no reference at all, fails.
TEST(VideoStreamingURL, WithoutAShotTheItemsNamesAreUsedOrItFails) {
  inVideoCatalogWorld([](VideoCatalogWorld& world) {
    const struct {
      const char* what;
      bool referenced;
      const char* assetName;
      const char* recordName;
      tResultCode result;
      const char* url;
    } cases[] = {
        {"both names", true, "Holiday.mpg", "My record", kcomSuccess, "rtsp://media.example:554/clips/Holiday.mpg"},
        {"the record name alone", true, nullptr, "My record", kcomSuccess,
         "rtsp://media.example:554/clips/My%20record"},
        {"no names", true, nullptr, nullptr, kcomFailure, ""},
        {"no reference or name", false, nullptr, nullptr, kcomFailure, ""},
        {"a name but no reference", false, "Holiday.mpg", "My record", kcomFailure, ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<CAssetReference> reference;
      if (c.referenced) reference = world.reference("plain.mpg");
      CInterfacePtr<CItem> item = world.item(reference, c.assetName, c.recordName);
      ASSERT_TRUE(item);
      std::string url;
      EXPECT_EQ(c.result, world.url(item, &url));
      if (c.result == kcomSuccess) {
        EXPECT_EQ(c.url, url);
      }
      takeError();
    }
  });
}

// A part of the store that gives no shot times fails instead of falling
// back on the item's names.
TEST(VideoStreamingURL, AShotPartWithoutTimesFailsRatherThanUsingTheNames) {
  inVideoCatalogWorld([](VideoCatalogWorld& world) {
    CVideoHostDouble host("Holiday", "Holiday original");
    CVideoShotDouble shot(&host);
    // A shot ending before it starts has no shot string.
    shot.frames = {500, 250, 300};
    CInterfacePtr<CItem> item = world.item(world.reference("holiday-copy.mpg", &shot), "Asset", "Record");
    ASSERT_TRUE(item);
    std::string url;
    EXPECT_EQ(kcomFailure, world.url(item, &url));
    takeError();
  });
}

// The class library's native module of the store hands the item to the
// plug-in and its address back.
TEST(VideoStreamingURL, TheNativeModuleOfTheStoreGivesTheSameAddress) {
  inVideoCatalogWorld([](VideoCatalogWorld& world) {
    CVideoHostDouble host("Holiday", "Holiday original");
    CVideoShotDouble shot(&host);
    CInterfacePtr<CItem> item = world.item(world.reference("holiday-copy.mpg", &shot));
    ASSERT_TRUE(item);
    CNativeModule* module = nullptr;
    ASSERT_EQ(1, CNativeModule::newObject(CLSID_VideoAssetStore, &module)) << takeError();
    CXString url;
    EXPECT_EQ(1, module->getStreamingServerURL(item, CXString(kServer), kPort, CXString("clips"), 0, &url))
        << takeError();
    EXPECT_EQ(kShotURL, url.getUTF8String());
    CInterfacePtr<CItem> unnamed = world.item(world.reference("plain.mpg"));
    EXPECT_EQ(0, module->getStreamingServerURL(unnamed, CXString(kServer), kPort, CXString("clips"), 0, &url));
    takeError();
    module->Release();
  });
}
