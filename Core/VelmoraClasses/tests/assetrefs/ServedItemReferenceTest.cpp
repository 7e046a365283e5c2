// Asset references read from the fields of an item and from a catalog's
// bytes, on a catalog served to "clerk" (a user with only the rights a test
// grants) whose records also have a binary original-reference field. The
// set "Photos" is served by the manager double over one file store (the
// native one) in a private folder; each case runs in a child process.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CAsset.h"
#include "CAssetAccessCollections.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPrefs.h"
#include "CServer.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "uStringUtils.h"
// After uStringUtils.h, whose text functions it uses.
#include "assetrefs/ResolutionWorld.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "items/AssetTestSupport.h"

namespace {

// The code takeError gives in these tests when a set may not be used or an asset may not be
// deleted.
constexpr unsigned kNotGranted = 22;
// The code of a refused getAsset on a versioned asset, whose error parameter is then
// "$TransferAssets".
constexpr unsigned kTransferRequired = 3006;
constexpr char kUseOriginalKey[] = "{23D54570-A73A-4b3d-98EC-B8F96870A547}";

// A failed step in the constructor returns early and leaves `item` null, so `item` is the one
// member to test before using the world; withServedItem does so. Members are built in the order
// they are declared, which the initialisers below depend on.
struct ServedItemWorld {
  explicit ServedItemWorld(ServedLogins& logins) : store(folder.root()) {
    AssetStoreMgrDouble& manager = managers.manager;
    manager.store = &store;
    // The local side and the remote double share one store, so both work on the files of the same
    // private folder.
    manager.remote.store = &store;
    manager.modules.add(CLSID_PosixFileStore, &files);
    manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore}};
    server = logins.open();
    // The catalog number is the one withServedItem gives withServedClient; the two have to agree.
    if (!server || !server->openCatalog(3, &catalog)) return;
    // Drops whatever error opening left pending, so that a later takeError reports only what a
    // case itself caused.
    takeError();
    CInterfacePtr<CRecordItemCollection> records;
    CRecordItem* made = nullptr;
    if (!catalog->getVelmoraSession(&session) || !catalog->newRecordItemCollection(1, &records) ||
        !records->createRecordItem(CXString(), &made))
      return;
    // The smart pointer takes a reference of its own, so the one createRecordItem handed out is
    // given back on the next line.
    item = made;
    made->Release();
  }
  // The item and the catalog go first, then the session's environments, then the session, and the
  // server is reset last. Both checks are needed because an early return in the constructor can
  // leave `session` or `server` null. The members' own destructors run after this body, `managers`
  // as the last of them.
  ~ServedItemWorld() {
    item = nullptr;
    catalog = nullptr;
    if (session) session->clearAllAppEnvs();
    session = nullptr;
    if (server) server->reset();
  }

  // The bytes of the reference of the store's file `name`, written first.
  void bytesOf(const std::string& name, CStdArray<unsigned char>* bytes) {
    CInterfacePtr<IAssetAccess> access;
    // The new access arrives with one reference and the assignment adds another; the Release below
    // leaves the smart pointer as its only holder here.
    access = TestFileAccess::create(&store, folder.writeFile(name, "data"));
    access->Release();
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<CAssetReference> reference;
    EXPECT_EQ(1, CAsset::newObject(session, session, nullptr, access, 1, &asset)) << takeError();
    EXPECT_EQ(1, CAssetReference::newObject(session, asset, 1, CXString("Photos"), &reference)) << takeError();
    EXPECT_EQ(1, reference->getCoreValue(bytes));
  }
  // Stores the reference of `name` in the item's `field`.
  void refer(const _GUID& field, const std::string& name) {
    CStdArray<unsigned char> bytes;
    bytesOf(name, &bytes);
    // The field is set on the item in memory and not saved. This is enough because referenceIn
    // reads from the same item object. A second call for the same field replaces the earlier
    // reference.
    EXPECT_EQ(1, item->setBinaryValue(field, bytes)) << takeError();
  }
  // The reference of `name` read from its bytes within the catalog.
  CInterfacePtr<CAssetReference> catalogReferenceOf(const std::string& name) {
    CStdArray<unsigned char> bytes;
    bytesOf(name, &bytes);
    CInterfacePtr<CAssetReference> reference;
    // Only the catalog is passed along with the bytes, so this reference knows no item, unlike one
    // made by referenceIn.
    EXPECT_EQ(1, CAssetReference::newObject(session, catalog, bytes, CXString("Photos"), &reference)) << takeError();
    return reference;
  }
  CInterfacePtr<CAssetReference> referenceIn(const _GUID& field, const char* setName = "") {
    CInterfacePtr<CAssetReference> reference;
    EXPECT_EQ(1, CAssetReference::newObject(session, item, field, CXString(setName), &reference)) << takeError();
    return reference;
  }
  std::vector<std::string> serverRequests() { return serverRequestsIn(managers.events); }

  // First, so that it goes after the session let go of its environments.
  ServedAssetStoreMgr managers;
  // The folder has to stay above the store, which is built from its root, and the store above
  // `files`, which keeps a pointer to it.
  TestFolder folder;
  TestAssetStore store;
  ResolvingStoreModule files{&store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""}};
  CInterfacePtr<CServer> server;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItem> item;
};

// Runs `body` on a new record item of the served catalog, "clerk" granted
// the rights named.
void withServedItem(const std::set<std::string>& granted, const std::function<void(ServedItemWorld&)>& body) {
  // Everything the login depends on is set before the world is built, because its constructor logs
  // in and opens the catalog: the set tree, the one usable set "Photos", the rights, and the extra
  // binary field in the engine's table.
  withServedClient(3, [&](ServedLogins& logins, CatalogClientDouble& served) {
    logins.root.options.tree = photosSetTree();
    logins.root.context.sets = {"Photos"};
    logins.root.context.granted = granted;
    // Added for every case, since the world creates a record and refer() writes its fields. An
    // empty `granted` therefore still means a user with these two rights.
    logins.root.context.granted.insert({"$CreateItem", "$ModifyItem"});
    addEngineField(engineTable(served.real), g_fidOriginalAssetReference, tFieldType{kFieldTypeBinary, CXString()});
    ServedItemWorld world(logins);
    // A failure leaves only this lambda, so the body never runs on a half-built world.
    ASSERT_TRUE(world.item);
    body(world);
  });
}

// "<label>:<location>;" of each part, levels in order.
std::string partsOf(CAssetReference* reference) {
  // Stays 0 if the count fails, which gives an empty string. A file "/r/photo.tif" in a store with
  // root "/r" is kept as "photo.tif", so its single level reads "Files:photo.tif;".
  unsigned parts = 0;
  std::string described;
  reference->countParts(&parts);
  for (unsigned index = 0; index < parts; ++index) {
    CInterfacePtr<CAssetReferencePart> part;
    CXString name, location;
    reference->getPart(index, &part);
    part->getName(&name);
    part->getDisplayString(&location);
    described += utf8Of(name) + ":" + utf8Of(location) + ";";
  }
  return described;
}

TEST(ServedItemReference, EachFieldAndTheCatalogsBytesGiveTheirOwnReferenceWithinASetTheUserMayUse) {
  withServedItem({}, [](ServedItemWorld& world) {
    world.refer(g_fidAssetReference, "photo.tif");
    world.refer(g_fidOriginalAssetReference, "original.tif");
    CInterfacePtr<CAssetReference> main = world.referenceIn(g_fidAssetReference);
    CInterfacePtr<CAssetReference> original = world.referenceIn(g_fidOriginalAssetReference, "Photos");
    ASSERT_TRUE(main && original);
    EXPECT_EQ("Files:photo.tif;", partsOf(main)) << "the set the catalog uses, named by none";
    EXPECT_EQ("Files:original.tif;", partsOf(original));
    CInterfacePtr<CObjectHeap> parent;
    ASSERT_EQ(1, original->getParent(&parent));
    // Both sides are cast to the same base class, so that the comparison is one of object
    // identity: the parent is the very item the field was read from.
    EXPECT_EQ(static_cast<CObjectHeap*>(static_cast<CItem*>(world.item)), static_cast<CObjectHeap*>(parent));

    CInterfacePtr<CAssetReference> fromBytes = world.catalogReferenceOf("page.tif");
    ASSERT_TRUE(fromBytes);
    EXPECT_EQ("Files:page.tif;", partsOf(fromBytes));

    CInterfacePtr<CAssetReference> refused;
    // "Press" is not among the sets of the user's context, so the call fails, names the set in the
    // error and leaves the pointer null.
    EXPECT_EQ(0, CAssetReference::newObject(world.session, world.item, g_fidAssetReference, CXString("Press"),
                                            &refused));
    // Read before takeError, which clears the pending error.
    EXPECT_EQ("Press", pendingErrorParam());
    EXPECT_EQ(kNotGranted, takeError());
    EXPECT_EQ(nullptr, static_cast<CAssetReference*>(refused));
  });
}

// The rights come from the item a reference was read from, else from the
// catalog whose bytes it was read from.
TEST(ServedItemReference, DeletingAndTransferringTheAssetNeedTheUsersRights) {
  for (const bool granted : {false, true}) {
    SCOPED_TRACE(granted ? "granted" : "not granted");
    withServedItem(granted ? std::set<std::string>{"$DeleteAssets", "$TransferAssets"} : std::set<std::string>{},
                   [&](ServedItemWorld& world) {
                     // Two versions make the asset a versioned one, and getAsset on it needs the
                     // transfer right.
                     world.store.addVersions("kept.tif", 2);
                     world.refer(g_fidAssetReference, "kept.tif");
                     CInterfacePtr<CAssetReference> fromItem = world.referenceIn(g_fidAssetReference);
                     CInterfacePtr<CAssetReference> fromCatalog = world.catalogReferenceOf("kept.tif");
                     ASSERT_TRUE(fromItem && fromCatalog);
                     // The list holds plain pointers; the two smart pointers above keep the
                     // references alive during the loop.
                     for (CAssetReference* reference : {fromItem.operator->(), fromCatalog.operator->()}) {
                       CInterfacePtr<CAsset> asset;
                       EXPECT_EQ(granted ? 1 : 0, reference->getAsset(0, &asset)) << "a versioned asset";
                       if (!granted) {
                         EXPECT_EQ("$TransferAssets", pendingErrorParam());
                         EXPECT_EQ(kTransferRequired, takeError());
                       }
                     }

                     // Replaces the field's reference with one to a file without versions. It
                     // resolves in both passes, so only the deletion depends on the rights.
                     world.refer(g_fidAssetReference, "photo.tif");
                     CInterfacePtr<CAssetReference> photo = world.referenceIn(g_fidAssetReference);
                     CInterfacePtr<CAsset> asset;
                     ASSERT_EQ(1, photo->getAsset(0, &asset)) << takeError();
                     EXPECT_EQ(granted ? 1 : 0, asset->deleteAsset());
                     EXPECT_EQ(granted ? 0u : kNotGranted, takeError());
                     // The file itself must be gone exactly when the deletion was allowed, not
                     // merely reported as deleted.
                     EXPECT_EQ(!granted, std::filesystem::exists(world.folder.path("photo.tif")));
                   });
  }
}

TEST(ServedItemReference, WithUseOriginalTheServerIsAskedForTheOriginalReferenceFirstAndOnce) {
  withServedItem({"$TransferAssets"}, [](ServedItemWorld& world) {
    world.managers.manager.remote.answers = true;
    world.refer(g_fidAssetReference, "photo.tif");
    world.refer(g_fidOriginalAssetReference, "original.tif");
    setProduct("Velmora");
    CInterfacePtr<CAsset> asset;
    // The preference is not set yet, so the server stays unasked although it would answer.
    ASSERT_EQ(1, world.referenceIn(g_fidAssetReference)->getAsset(1, &asset)) << takeError();
    EXPECT_TRUE(world.serverRequests().empty()) << "the local store finds the asset";

    ASSERT_EQ(1, CPrefs().setPrefBool(kUseOriginalKey, 1));
    world.managers.manager.remote.servedFile = "original.tif";
    // The reference is read from the main field, yet the request names "original.tif": the item's
    // other field supplies what the server is asked for.
    ASSERT_EQ(1, world.referenceIn(g_fidAssetReference)->getAsset(1, &asset)) << takeError();
    int served = 0;
    EXPECT_EQ(1, asset->isOfType(IID_IRemoteAssetAccess, &served));
    EXPECT_EQ(1, served);
    EXPECT_EQ((std::vector<std::string>{"server original.tif"}), world.serverRequests());

    // Now neither side can deliver: the server has no file to serve and find() fails. The count
    // goes from 1 to 2; asking again after the local failure would make it 3.
    world.managers.manager.remote.servedFile.clear();
    world.files.reachable = false;
    EXPECT_EQ(0, world.referenceIn(g_fidAssetReference)->getAsset(1, &asset));
    takeError();
    EXPECT_EQ(2u, world.serverRequests().size()) << "the local failure asks the server no second time";

    CInterfacePtr<CAsset> local;
    // Lets the store find files again while the new reference is made; it is switched off below,
    // so that only the server can supply the asset.
    world.files.reachable = true;
    CInterfacePtr<CAssetReference> unowned = world.catalogReferenceOf("page.tif");
    ASSERT_TRUE(unowned);
    // The file served is set by the test, not taken from the request, so the asset is delivered
    // although the request names "page.tif".
    world.managers.manager.remote.servedFile = "original.tif";
    world.files.reachable = false;
    EXPECT_EQ(1, unowned->getAsset(1, &local)) << takeError();
    EXPECT_EQ("server page.tif", world.serverRequests().back()) << "without an item, its own reference goes";
    EXPECT_EQ(3u, world.serverRequests().size());
  });
}

TEST(ServedItemReference, AnAccessListKeepsTheItemOfEachAccessUntilItIsRemoved) {
  withServedItem({}, [](ServedItemWorld& world) {
    CInterfacePtr<IAssetAccessCollection2> list;
    ASSERT_EQ(1, CAssetCollection2::newObject(&list));
    CInterfacePtr<IAssetAccessRecordItemMap> map;
    // The map is a second interface of the list object, so what one appends or removes the other
    // sees.
    ASSERT_EQ(kcomSuccess, list->QueryInterface(IID_IAssetAccessRecordItemMap, reinterpret_cast<void**>(&map)));
    CInterfacePtr<IAssetAccess> first, second, got;
    first = TestFileAccess::create(&world.store, world.folder.writeFile("first.tif", "1"));
    first->Release();
    second = TestFileAccess::create(&world.store, world.folder.writeFile("second.tif", "2"));
    second->Release();
    ASSERT_EQ(kcomSuccess, map->append(first, world.item));
    ASSERT_EQ(kcomSuccess, map->append(second, world.item));
    CInterfacePtr<CItem> item;
    ASSERT_EQ(kcomSuccess, map->get(1, &got, &item));
    EXPECT_EQ(static_cast<CItem*>(world.item), static_cast<CItem*>(item));
    // Cleared before each further get, so that a check cannot pass on the item an earlier call
    // left here.
    item = nullptr;
    // The second access moves from index 1 to index 0 and has to bring its item along.
    ASSERT_EQ(kcomSuccess, map->removeAt(0));
    ASSERT_EQ(kcomSuccess, map->get(0, &got, &item));
    EXPECT_EQ(second.operator->(), got.operator->());
    EXPECT_EQ(static_cast<CItem*>(world.item), static_cast<CItem*>(item)) << "the other access keeps its item";
    item = nullptr;
    // Appended through the plain list, which is given no item. The access lands at index 1, and an
    // item still remembered for it from before the removal would show up there.
    ASSERT_EQ(kcomSuccess, list->append(first));
    ASSERT_EQ(kcomSuccess, map->get(1, &got, &item));
    EXPECT_EQ(nullptr, static_cast<CItem*>(item)) << "the removed access took its item with it";
  });
}

}  // namespace
