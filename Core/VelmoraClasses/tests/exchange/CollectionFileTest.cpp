// Collection files (CCollectionFile_7.h) over real local catalogs and the
// real local multi-catalog collection, read back through the test asset
// store: a saved collection loads again with its catalogs, items in order
// and settings; an older file gets its layouts from its geometry;
// catalogs that cannot be opened are left out with their items; broken
// files are refused without handing anything out. Each case runs in a
// child process with a started library.

#include "CCollectionFile_7.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCatalogPersistence.h"
#include "CCollectionSpec.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CMultiItemCollection.h"
#include "CPrefs.h"
#include "CServer.h"
#include "CVelmora.h"
#include "ConnectionManagerRecord.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IAssetStore.h"
#include "IPack.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "assetrefs/ResolutionDoubles.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "IUserInfo.h"
#include "items/ItemSaveTestSupport.h"
#include "session/AssetStoreDoubles.h"
#include "support/PackObjects.h"
#include "support/VectorContents.h"
#include "uscTextProtection.h"

namespace {

// Expected when the header is too short or names another version.
constexpr unsigned kNotACollectionFile = 32829;
// Expected when there is nothing to read: an empty file, or one that ends right after its header.
constexpr unsigned kNoContent = 2001;
// Left behind by a load that succeeds without some of its catalogs, and the error of one whose
// catalog list is empty.
constexpr unsigned kCatalogsNotOpened = 530;
// Expected when the class named by a reference's 'ClID' cannot be made.
constexpr unsigned kClassNotMade = 32917;

// Both headers are 22 characters long and are followed directly by the record pack. The offset 22
// in recordOf and in the tests relies on that length.
constexpr char kCurrentHeader[] = "Velmora Collection 7.0";
constexpr char kOlderHeader[] = "Velmora Collection 6.0";

// {7C4D2E91-3B5A-4F68-9E07-1D2C3B4A5F60}
constexpr _GUID kUnknownClass = {0x7C4D2E91, 0x3B5A, 0x4F68, {0x9E, 0x07, 0x1D, 0x2C, 0x3B, 0x4A, 0x5F, 0x60}};

// Copies the bytes out before releasePtr ends the access to them. The explicit size keeps zero
// bytes inside the pack.
std::string bytesOf(IPack* pack) {
  unsigned size = 0;
  const unsigned char* data = nullptr;
  pack->getSize(&size);
  EXPECT_EQ(kcomSuccess, pack->getPtr(&data));
  std::string bytes(reinterpret_cast<const char*>(data), size);
  pack->releasePtr();
  return bytes;
}

// The pack in the order a big-endian host keeps it.
std::string storedBytesOf(IPack* pack) {
  // swap changes a pack in place, so it is applied to a copy and the caller's pack stays in host
  // order.
  CInterfacePtr<IPack> copy;
  EXPECT_EQ(kcomSuccess, pack->createCopy(&copy));
  EXPECT_EQ(kcomSuccess, copy->swap(1));
  return bytesOf(copy);
}

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// fails without a separate check.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a test loads it.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The record pack of a collection file, in host order.
CInterfacePtr<IPack> recordOf(const std::string& path) {
  // Skips the header. substr throws for a file shorter than 22 bytes, so this is for files that
  // were saved successfully.
  const std::string bytes = fileBytes(path).substr(22);
  CInterfacePtr<IPack> record = newRec();
  EXPECT_EQ(kcomSuccess, record->readFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()),
                                               unsigned(bytes.size())));
  // The counterpart of swap(1) in storedBytesOf: without it the long keys and arrays could not be
  // read on a little-endian host.
  EXPECT_EQ(kcomSuccess, record->swap(0));
  return record;
}

// The first call passes no buffer and just asks for the number of values, the second fills a
// vector of that size. An empty array needs no second call and gives an empty vector.
std::vector<int> longsOf(IPack* pack, unsigned key) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->getLongArray(key, nullptr, &count));
  std::vector<int> values(count);
  if (count) {
    EXPECT_EQ(kcomSuccess, pack->getLongArray(key, values.data(), &count));
  }
  return values;
}

// Makes the same reference that a save puts into 'DBSP', so tests can compare with it or build
// files from it by hand.
CInterfacePtr<IPack> referenceOf(CCatalog* catalog) {
  CInterfacePtr<IPack> reference;
  EXPECT_EQ(1, CCatalogPersistence::getPersistencePack(catalog, &reference)) << takeError();
  return reference;
}

// A reference that no class of the process can open.
CInterfacePtr<IPack> unopenableReference() {
  // It is a well-formed pack, so reading it succeeds and the failure comes later, when its class
  // is to be made.
  CInterfacePtr<IPack> reference = newRec();
  reference->putPack("Orig"_4cc, newRec());
  reference->putGUID("ClID"_4cc, kUnknownClass);
  return reference;
}

// A record pack of a file: 'DBSP' with the references' bytes as given and
// 'ATCL' with the pairs.
CInterfacePtr<IPack> fileRecord(const std::vector<std::string>& references, const std::vector<int>& pairs) {
  // Each reference is appended as an opaque 'Byte' entry, so the caller decides its byte order and
  // may even pass something that is no pack. `pairs` is flat: an index into the references, then
  // an item ID. {2, 7} means item 7 of the third reference. 'RMPW', layouts and item sets are not
  // written, and a load accepts a file without them.
  CInterfacePtr<IPack> list = newList();
  for (const std::string& bytes : references)
    list->appendPtr("Byte"_4cc, reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()));
  CInterfacePtr<IPack> record = newRec();
  record->putPack("DBSP"_4cc, list);
  std::vector<int> values = pairs;
  record->putLongArray("ATCL"_4cc, values.data(), unsigned(values.size()));
  return record;
}

// Asks for the count first and then for the whole range, so the result has the items in the
// collection's order.
std::vector<tItemIdentifier> itemsOf(CMultiItemCollection* multi) {
  unsigned count = 0;
  EXPECT_EQ(1, multi->countItems(&count, nullptr));
  CStdVector<tItemIdentifier> items;
  EXPECT_EQ(1, multi->getItemIdentifiers(0, count, &items)) << takeError();
  return contentsOf(items);
}

// The IDs come from a set, so their order says nothing about the order in which the catalogs were
// added.
std::vector<int> catalogsOf(CMultiItemCollection* multi) {
  CStdSet<int> ids;
  EXPECT_EQ(1, multi->getCatalogIDs(&ids));
  std::vector<int> ordered;
  CStdSet<int>::CIterator it;
  ids.iterator(&it);
  for (int id = 0; it.next(&id);) ordered.push_back(id);
  return ordered;
}

// Two local catalogs of records, the first with 3 records, the second with
// 4; the file store of the test asset store serves the catalogs' folder.
struct CollectionFileScope : SaveScope {
  // The members are initialized in the order of their declaration, and each uses the one before:
  // the client makes the catalog, and both are needed to add its 4 records. The body then
  // registers the file store as the active asset store, so that the catalog references in a
  // collection file can be resolved and opened again.
  CollectionFileScope()
      : SaveScope(3),
        secondClient(catalogs.create("Second.vkf")),
        secondCatalog(localCatalog(secondClient)),
        secondIDs(addNamedRecords(secondCatalog, secondClient, 4)),
        store(catalogs.folder.root()) {
    AssetStoreMgrDouble& manager = managers.manager;
    manager.store = &store;
    manager.modules.add(CLSID_PosixFileStore, &files);
    manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore}};
    EXPECT_EQ(1, catalog->getID(&firstID));
    EXPECT_EQ(1, secondCatalog->getID(&secondID));
  }
  // Runs before the members and the base are destroyed, so the collections are reset while their
  // catalogs and the store still exist.
  ~CollectionFileScope() {
    for (CMultiItemCollection* multi : made) multi->reset();
  }

  // A new collection over `members`, holding `items` in that order; the
  // scope keeps it.
  CMultiItemCollection* collectionOf(const std::vector<CCatalog*>& members,
                                                   const std::vector<tItemIdentifier>& items = {}) {
    // Builds the collection in the order its parts depend on: first the members, then the sorting,
    // then the items, which name catalogs that must already be members.
    CInterfacePtr<CMultiItemCollection> multi;
    EXPECT_EQ(1, CLocalCatalogs::getInstance()->createMultiItemCollection(CXString("AssetRecords"), &multi))
        << takeError();
    for (CCatalog* member : members) {
      CInterfacePtr<CItemCollection> records;
      EXPECT_EQ(1, member->newItemCollection(CXString("AssetRecords"), 0, &records)) << takeError();
      EXPECT_EQ(1, multi->addItemCollection(records)) << takeError();
    }
    CStdVector<tItemIdentifier> added;
    for (const tItemIdentifier& item : items) added.add(item);
    // Free sorting comes before the items are added, so that they stay in the order given. The
    // tests compare item lists in order, and a sorted collection could rearrange them.
    EXPECT_EQ(1, multi->setFreesorted());
    if (!items.empty()) {
      EXPECT_EQ(1, multi->addItems(added, nullptr)) << takeError();
    }
    // The scope's copy holds a reference of its own, so the raw pointer returned stays valid until
    // the scope ends, even when `made` grows.
    made.push_back(multi);
    return multi;
  }
  std::string path(const char* name) const { return catalogs.folder.path(name); }

  // Loads `name` into `*multi` (made when null) and `settings`.
  int load(const char* name, CCollectionSpec* settings, CMultiItemCollection** multi,
           tCollectionFileCatalogCallback callback = nullptr) {
    CServer* server = nullptr;
    // Has to be noted before the call, which may write a new collection into `*multi`; afterwards
    // the two cases could not be told apart.
    const bool given = *multi != nullptr;
    const int loaded = CCollectionFile_7::loadUnicode(CXString(path(name).c_str()), settings, callback, nullptr, multi,
                                                      &server);
    EXPECT_EQ(nullptr, server) << "every catalog is local";
    // A collection that the caller passed in is not added, as collectionOf keeps it already. After
    // a failure without one `*multi` is still null and there is nothing to keep.
    if (!given && *multi) {
      // An empty pointer is added first and then filled through its address, so the reference from
      // the load is taken over without counting another.
      made.emplace_back();
      *&made.back() = *multi;  // takes the reference handed out
    }
    return loaded;
  }

  // Keep the order of these members: the constructor's initializers for the catalog, the IDs and
  // the store rely on it.
  CInterfacePtr<IDatabaseClient> secondClient;
  CInterfacePtr<CCatalog> secondCatalog;
  std::vector<int> secondIDs;
  TestAssetStore store;
  // Holds the address of `store`, so it is declared after it and destroyed before it.
  ResolvingStoreModule files{
      &store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""}, true};
  int firstID = 0;
  int secondID = 0;
  // Declared last and therefore destroyed first, before the store and the second catalog that the
  // collections refer to.
  std::vector<CInterfacePtr<CMultiItemCollection>> made;
};

TEST(CollectionFile, ASavedCollectionLoadsBackWithItsCatalogsItemsAndSettings) {
  inChildProcess([] {
    CollectionFileScope scope;
    // The expected indexes below depend on this: references are written by ascending catalog ID,
    // which makes the first catalog 0 and the second 1.
    ASSERT_LT(scope.firstID, scope.secondID);
    // The catalogs alternate and the item IDs are out of order, so a load that groups by catalog
    // or sorts by ID would be noticed.
    const std::vector<tItemIdentifier> items = {{scope.secondID, scope.secondIDs[2]},
                                                {scope.firstID, scope.ids[1]},
                                                {scope.secondID, scope.secondIDs[0]},
                                                {scope.firstID, scope.ids[2]}};
    // Added second catalog first: the file still names catalogs by ID.
    CMultiItemCollection* const saved = scope.collectionOf({scope.secondCatalog, scope.catalog}, items);
    CCollectionSpec settings;
    // The second layout is left unset on purpose, to show further down that an absent layout loads
    // as null.
    settings.m_firstLayout = newRec();
    settings.m_firstLayout->putLong("Test"_4cc, 7);
    // Allocated with new and not deleted here: once put into the settings, the set is theirs.
    auto* const set = new CStdSet<int>;
    set->add(scope.secondIDs[3]);
    settings.m_itemSets.put(scope.secondID, set);
    ASSERT_EQ(1, CCollectionFile_7::saveUnicode(&settings, saved, CXString(scope.path("Trip.vcol").c_str())))
        << takeError();

    EXPECT_EQ(kCurrentHeader, fileBytes(scope.path("Trip.vcol")).substr(0, 22));
    const CInterfacePtr<IPack> record = recordOf(scope.path("Trip.vcol"));
    // With one layout and one item set, 'ReLa' and 'EXCT' appear between the items and the
    // password flag. Settings that are absent leave no key behind.
    EXPECT_EQ((std::vector<std::string>{"DBSP", "ATCL", "ReLa", "EXCT", "RMPW"}), keyNamesOf(record));
    CInterfacePtr<IPack> references;
    ASSERT_EQ(kcomSuccess, record->getPack("DBSP"_4cc, &references));
    unsigned count = 0;
    references->countItems(&count);
    ASSERT_EQ(2u, count);
    const std::string expected = bytesOf(referenceOf(scope.catalog));
    // Called twice: without a buffer to learn the size, then with a string of that size to receive
    // the bytes.
    unsigned type = 0, size = 0;
    ASSERT_EQ(kcomSuccess, references->getIndPtr(0, &type, nullptr, &size));
    std::string first(size, '\0');
    ASSERT_EQ(kcomSuccess, references->getIndPtr(0, &type, reinterpret_cast<unsigned char*>(first.data()), &size));
    EXPECT_EQ("Byte"_4cc, type);
    EXPECT_EQ(expected, first) << "the lower catalog ID comes first, as this host keeps it";
    // Each item becomes the index of its catalog in 'DBSP' and its own ID. The first item,
    // secondIDs[2] of the second catalog, is written as 1, secondIDs[2]; the next, of the first
    // catalog, as 0, ids[1].
    EXPECT_EQ((std::vector<int>{1, scope.secondIDs[2], 0, scope.ids[1], 1, scope.secondIDs[0], 0, scope.ids[2]}),
              longsOf(record, "ATCL"_4cc));
    // Item sets use the same indexes: the set stored under secondID is written with 1.
    EXPECT_EQ((std::vector<int>{1, scope.secondIDs[3]}), longsOf(record, "EXCT"_4cc));

    CCollectionSpec loadedSettings;
    CMultiItemCollection* loaded = nullptr;
    ASSERT_EQ(1, scope.load("Trip.vcol", &loadedSettings, &loaded)) << takeError();
    ASSERT_NE(nullptr, loaded);
    // A return of 1 is not enough, since a load that leaves catalogs out also returns 1. No error
    // means that both were opened.
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ((std::vector<int>{scope.firstID, scope.secondID}), catalogsOf(loaded));
    EXPECT_EQ(items, itemsOf(loaded));
    ASSERT_TRUE(loadedSettings.m_firstLayout);
    EXPECT_EQ(bytesOf(settings.m_firstLayout), bytesOf(loadedSettings.m_firstLayout));
    EXPECT_FALSE(loadedSettings.m_secondLayout);
    CStdSet<int>* loadedSet = nullptr;
    // The index 1 in the file has been turned back into the ID of the catalog it stands for.
    ASSERT_EQ(1, loadedSettings.m_itemSets.get(scope.secondID, &loadedSet));
    EXPECT_EQ(1, loadedSet->contains(scope.secondIDs[3]));
  });
}

// Null is a valid argument for the settings of a save and means that there are none to write.
TEST(CollectionFile, AnEmptyCollectionWithoutSettingsLoadsBackEmpty) {
  inChildProcess([] {
    CollectionFileScope scope;
    CMultiItemCollection* const saved = scope.collectionOf({scope.catalog});
    ASSERT_EQ(1, CCollectionFile_7::saveUnicode(nullptr, saved, CXString(scope.path("Empty.vcol").c_str())))
        << takeError();
    const CInterfacePtr<IPack> record = recordOf(scope.path("Empty.vcol"));
    EXPECT_EQ((std::vector<std::string>{"DBSP", "ATCL", "RMPW"}), keyNamesOf(record));
    // 'ATCL' is written even without items, as an array of size 0. `size` starts at 1 so that a
    // call that does not set it fails the test.
    unsigned type = 0, size = 1;
    record->getItemInfo("ATCL"_4cc, &type, &size);
    EXPECT_EQ(0u, size);

    CCollectionSpec settings;
    CMultiItemCollection* loaded = nullptr;
    ASSERT_EQ(1, scope.load("Empty.vcol", &settings, &loaded)) << takeError();
    EXPECT_EQ((std::vector<int>{scope.firstID}), catalogsOf(loaded));
    EXPECT_TRUE(itemsOf(loaded).empty());
  });
}

TEST(CollectionFile, TheRememberPasswordPreferenceIsWrittenAsItStands) {
  inChildProcess([] {
    CollectionFileScope scope;
    CMultiItemCollection* const saved = scope.collectionOf({scope.catalog});
    // The preferences of a product live in the test's own registry.
    setProduct("Velmora");
    // The same file is saved over in the second round, so this also shows that a save replaces an
    // existing file.
    for (int remember : {0, 1}) {
      ASSERT_EQ(1, CPrefs().setPrefBool("RememberPassword", remember));
      ASSERT_EQ(1, CCollectionFile_7::saveUnicode(nullptr, saved, CXString(scope.path("Trip.vcol").c_str())))
          << takeError();
      // -1 is neither of the two values, so a key that is absent fails in both rounds.
      int stored = -1;
      recordOf(scope.path("Trip.vcol"))->getLong("RMPW"_4cc, &stored);
      EXPECT_EQ(remember, stored);
    }
  });
}

const std::map<std::string, std::string> kHosts = {{"server.example", "192.0.2.7"}};

// The connection manager finds the addresses of `hosts` (none: it finds
// none).
void resolveHosts(const std::map<std::string, std::string>* hosts) {
  // Reaches the recording manager through the library's global pointer. ASSERT stops here when the
  // interface is not available, before the null pointer would be used.
  CInterfacePtr<IConnectionManagerRecord> manager;
  ASSERT_EQ(kcomSuccess, CVelmora::g_pIConnectionManager->QueryInterface(IID_IConnectionManagerRecord,
                                                                         reinterpret_cast<void**>(&manager)));
  manager->resolveHosts(hosts);
}

// A served catalog whose user remembers the password: its reference keeps
// 'Pass' in the file only while the preference says so.
TEST(CollectionFile, StoredPasswordsStayOnlyWhenPasswordsAreRemembered) {
  // Both rounds use a user who remembers the password, so the preference is the one thing that
  // differs. With 0 the reference in the file must not have 'Pass', with 1 it must.
  for (const int remember : {0, 1}) {
    withServedCatalog([](ServedLogins&, CatalogClientDouble&) { resolveHosts(&kHosts); },
                      [remember](ServedLogins&, CCatalog* catalog, CatalogClientDouble&) {
                        const TestFolder folder;
                        // The installation key that protects the password, in the test's folder.
                        CPrefs().setPrefString(kprefInstallationKeyFileKey, folder.path("installation.key").c_str(), 1);
                        setProduct("Velmora");
                        ASSERT_EQ(1, CPrefs().setPrefBool("RememberPassword", remember));
                        // Clears what setting up the preferences may have left, so that an error
                        // printed below comes from the steps that follow.
                        uerResetError();
                        CInterfacePtr<CVelmoraSession> session;
                        CInterfacePtr<IUserInfo> user;
                        ASSERT_EQ(1, catalog->getVelmoraSession(&session));
                        ASSERT_EQ(1, session->getIUserInfo(&user));
                        user->setRememberPassword(1);
                        CInterfacePtr<CItemCollection> member;
                        CInterfacePtr<CMultiItemCollection> multi;
                        ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 0, &member)) << takeError();
                        // The catalog is a served one, so the collection is made over the
                        // component double and not by the local catalogs.
                        ASSERT_EQ(1, CMultiItemCollection::newObject(CXString("AssetRecords"),
                                                                     SuperCollectionClientDouble::make(), &multi));
                        ASSERT_EQ(1, multi->addItemCollection(member)) << takeError();
                        const std::string path = folder.path("Served.vcol");
                        ASSERT_EQ(1, CCollectionFile_7::saveUnicode(nullptr, multi, CXString(path.c_str())))
                            << takeError();
                        multi->reset();
                        CInterfacePtr<IPack> references;
                        ASSERT_EQ(kcomSuccess, recordOf(path)->getPack("DBSP"_4cc, &references));
                        unsigned type = 0, size = 0;
                        ASSERT_EQ(kcomSuccess, references->getIndPtr(0, &type, nullptr, &size));
                        std::string bytes(size, '\0');
                        references->getIndPtr(0, &type, reinterpret_cast<unsigned char*>(bytes.data()), &size);
                        // The reference is an opaque entry, which the swap of the record around it
                        // does not touch. It is already in host order and is read without a swap
                        // of its own.
                        CInterfacePtr<IPack> reference = newRec();
                        ASSERT_EQ(kcomSuccess, reference->readFromBuffer(
                                                   reinterpret_cast<const unsigned char*>(bytes.data()), size));
                        int hasPassword = -1;
                        reference->hasKey("Pass"_4cc, &hasPassword);
                        EXPECT_EQ(remember, hasPassword);
                        // The login name stays in both rounds, so what the preference removes is
                        // the password and not the whole login. The variable is reused for this
                        // second key.
                        reference->hasKey("Logi"_4cc, &hasPassword);
                        EXPECT_EQ(1, hasPassword);
                        resolveHosts(nullptr);
                      });
  }
}

// The file holds just the second catalog, as index 0, while the given collection already has the
// first. Index 0 must therefore lead to secondID and not to the first member of the given
// collection. Its own item stays in front and the loaded one follows.
TEST(CollectionFile, AGivenCollectionReceivesTheFilesCatalogsAndItemsBesideItsOwn) {
  inChildProcess([] {
    CollectionFileScope scope;
    const tItemIdentifier own{scope.firstID, scope.ids[0]};
    const tItemIdentifier filed{scope.secondID, scope.secondIDs[1]};
    CMultiItemCollection* const saved = scope.collectionOf({scope.secondCatalog}, {filed});
    ASSERT_EQ(1, CCollectionFile_7::saveUnicode(nullptr, saved, CXString(scope.path("Trip.vcol").c_str())));
    CMultiItemCollection* given = scope.collectionOf({scope.catalog}, {own});
    CCollectionSpec settings;
    ASSERT_EQ(1, scope.load("Trip.vcol", &settings, &given)) << takeError();
    EXPECT_EQ((std::vector<int>{scope.firstID, scope.secondID}), catalogsOf(given));
    EXPECT_EQ((std::vector<tItemIdentifier>{own, filed}), itemsOf(given));
  });
}

TEST(CollectionFile, AnOlderFileGetsItsLayoutsFromItsWindowGeometry) {
  inChildProcess([] {
    CollectionFileScope scope;
    // The reference as a big-endian host wrote it.
    CInterfacePtr<IPack> record = fileRecord({storedBytesOf(referenceOf(scope.catalog))}, {0, scope.ids[2]});
    // One key for each window: 'POSX' belongs to the first, 'PPNW' to the second. They come back
    // as 'Left' 33 and 'Wide' 640.
    record->putLong("POSX"_4cc, 33);
    record->putLong("PPNW"_4cc, 640);
    // A layout in a 6.0 file must not be used. If it were, the first layout would hold 'Old!' and
    // no 'Left' of 33.
    CInterfacePtr<IPack> ignored = newRec();
    ignored->putLong("Old!"_4cc, 1);
    record->putPack("ReLa"_4cc, ignored);
    // The record is swapped here and the reference was swapped before it went in. Both are needed,
    // because swapping the record does not reach into its 'Byte' entries.
    writeFile(scope.path("Old.vcol"), kOlderHeader + storedBytesOf(record));

    CCollectionSpec settings;
    CMultiItemCollection* loaded = nullptr;
    ASSERT_EQ(1, scope.load("Old.vcol", &settings, &loaded)) << takeError();
    EXPECT_EQ((std::vector<tItemIdentifier>{{scope.firstID, scope.ids[2]}}), itemsOf(loaded));
    ASSERT_TRUE(settings.m_firstLayout && settings.m_secondLayout);
    int left = 0, width = 0;
    settings.m_firstLayout->getLong("Left"_4cc, &left);
    settings.m_secondLayout->getLong("Wide"_4cc, &width);
    EXPECT_EQ(33, left);
    EXPECT_EQ(640, width);
  });
}

TEST(CollectionFile, CatalogsThatCannotBeOpenedAreLeftOutWithTheirItems) {
  inChildProcess([] {
    CollectionFileScope scope;
    // The middle reference cannot be opened. Of the pairs, 2 leads to the second catalog, 1 to the
    // unopenable one and 0 to the first, so item 5 is dropped and the other two stay in order.
    // Index 2 keeps its meaning although just two catalogs were opened: the indexes count the
    // references in the file, not the members of the collection.
    writeFile(scope.path("Trip.vcol"),
              kCurrentHeader + storedBytesOf(fileRecord({bytesOf(referenceOf(scope.catalog)),
                                                         bytesOf(unopenableReference()),
                                                         bytesOf(referenceOf(scope.secondCatalog))},
                                                        {2, scope.secondIDs[0], 1, 5, 0, scope.ids[1]})));
    CCollectionSpec settings;
    CMultiItemCollection* loaded = nullptr;
    // The load counts as successful and still leaves an error, so a caller has to look at both to
    // learn that catalogs were left out.
    ASSERT_EQ(1, scope.load("Trip.vcol", &settings, &loaded));
    EXPECT_EQ(kCatalogsNotOpened, takeError());
    EXPECT_EQ((std::vector<int>{scope.firstID, scope.secondID}), catalogsOf(loaded));
    EXPECT_EQ((std::vector<tItemIdentifier>{{scope.secondID, scope.secondIDs[0]}, {scope.firstID, scope.ids[1]}}),
              itemsOf(loaded));
  });
}

// With no catalog opened and no collection given there is nothing to hand out, so the load fails.
// The error is that of the reference itself, not the general one for catalogs left out.
TEST(CollectionFile, ALastCatalogThatCannotBeOpenedWithoutCollectionFailsWithItsOwnError) {
  inChildProcess([] {
    CollectionFileScope scope;
    writeFile(scope.path("Trip.vcol"),
              kCurrentHeader + storedBytesOf(fileRecord({bytesOf(unopenableReference())}, {0, 1})));
    CCollectionSpec settings;
    CMultiItemCollection* loaded = nullptr;
    EXPECT_EQ(0, scope.load("Trip.vcol", &settings, &loaded));
    EXPECT_EQ(kClassNotMade, takeError());
    EXPECT_EQ(nullptr, loaded);

    // An empty list has no failed reference whose error could be reported, so here the general
    // error is expected. `loaded` is still null from the first load, so this one is given no
    // collection either.
    writeFile(scope.path("None.vcol"), kCurrentHeader + storedBytesOf(fileRecord({}, {})));
    EXPECT_EQ(0, scope.load("None.vcol", &settings, &loaded));
    EXPECT_EQ(kCatalogsNotOpened, takeError());
    EXPECT_EQ(nullptr, loaded);
  });
}

TEST(CollectionFile, ItemsNamingNoCatalogOfTheFileAreNotRestored) {
  inChildProcess([] {
    CollectionFileScope scope;
    // The file has one reference, so index 1 is out of range. Unlike the items of an unopenable
    // catalog, this drops the whole list: item ids[0] with the valid index 0 is not restored
    // either. The load still succeeds, with the catalog and no items.
    writeFile(scope.path("Trip.vcol"),
              kCurrentHeader + storedBytesOf(fileRecord({bytesOf(referenceOf(scope.catalog))},
                                                        {0, scope.ids[0], 1, scope.ids[1]})));
    CCollectionSpec settings;
    CMultiItemCollection* loaded = nullptr;
    ASSERT_EQ(1, scope.load("Trip.vcol", &settings, &loaded)) << takeError();
    EXPECT_EQ((std::vector<int>{scope.firstID}), catalogsOf(loaded));
    EXPECT_TRUE(itemsOf(loaded).empty());
  });
}

// A callback that returns 0 cancels the load.
int refuseEveryCatalog(CCatalog*) { return 0; }

// The saved file is a good one and its catalog can be opened, so the callback is what makes the
// load fail.
TEST(CollectionFile, ACatalogCallbackThatCancelsFailsTheLoad) {
  inChildProcess([] {
    CollectionFileScope scope;
    CMultiItemCollection* const saved = scope.collectionOf({scope.catalog});
    ASSERT_EQ(1, CCollectionFile_7::saveUnicode(nullptr, saved, CXString(scope.path("Trip.vcol").c_str())));
    CCollectionSpec settings;
    CMultiItemCollection* loaded = nullptr;
    EXPECT_EQ(0, scope.load("Trip.vcol", &settings, &loaded, refuseEveryCatalog));
    EXPECT_EQ(nullptr, loaded);
  });
}

TEST(CollectionFile, BrokenFilesAreRefusedAndHandNothingOut) {
  inChildProcess([] {
    CollectionFileScope scope;
    CMultiItemCollection* const saved = scope.collectionOf({scope.catalog}, {{scope.firstID, scope.ids[0]}});
    ASSERT_EQ(1, CCollectionFile_7::saveUnicode(nullptr, saved, CXString(scope.path("Good.vcol").c_str())));
    // The bytes of a valid file, from which two of the cases are made: one with another header and
    // one with its last 9 bytes cut off.
    const std::string good = fileBytes(scope.path("Good.vcol"));
    // A readable record that has the password flag but no 'DBSP', so it gets past the pack reader
    // and fails for lack of a catalog list.
    CInterfacePtr<IPack> withoutCatalogs = newRec();
    withoutCatalogs->putLong("RMPW"_4cc, 0);
    struct tCase {
      const char* name;
      std::string bytes;
      unsigned error;  // 0: any error
    };
    // The cases run from the outside in: no bytes, 7 bytes where the header needs 22, a wrong
    // version, a header with nothing after it, bytes that are no pack, a pack that ends early, a
    // record without catalogs, and a reference that is no pack. The first four have a definite
    // error; the others fail deeper in the reading, where any error will do.
    const tCase cases[] = {
        {"empty", "", kNoContent},
        {"short", "Velmora", kNotACollectionFile},
        {"other header", "Velmora Collection 8.0" + good.substr(22), kNotACollectionFile},
        {"header alone", kCurrentHeader, kNoContent},
        {"garbage", kCurrentHeader + std::string("\x01\x02\x03\x04garbage", 11), 0},
        {"cut pack", good.substr(0, good.size() - 9), 0},
        {"no catalogs", kCurrentHeader + storedBytesOf(withoutCatalogs), 0},
        {"catalog not a pack", kCurrentHeader + storedBytesOf(fileRecord({"not a pack"}, {})), 0},
    };
    for (const tCase& c : cases) {
      writeFile(scope.path("Broken.vcol"), c.bytes);
      CCollectionSpec settings;
      // An empty layout that serves as a marker: its address is compared after the load to see
      // whether the settings were touched.
      settings.m_firstLayout = newRec();
      IPack* const layout = settings.m_firstLayout;
      CMultiItemCollection* loaded = nullptr;
      EXPECT_EQ(0, scope.load("Broken.vcol", &settings, &loaded)) << c.name;
      const unsigned error = takeError();
      if (c.error)
        EXPECT_EQ(c.error, error) << c.name;
      else
        EXPECT_NE(0u, error) << c.name;
      EXPECT_EQ(nullptr, loaded) << c.name;
      // The same pointer, not just an equal layout: a failed load must not replace settings that
      // the caller already had.
      EXPECT_EQ(layout, static_cast<IPack*>(settings.m_firstLayout)) << c.name;
      // Loading must not write to the file, even when it turns out to be unreadable.
      EXPECT_EQ(c.bytes, fileBytes(scope.path("Broken.vcol"))) << c.name;
    }
  });
}

TEST(CollectionFile, AFailedSaveLeavesTheEarlierFile) {
  inChildProcess([] {
    CollectionFileScope scope;
    CMultiItemCollection* const saved = scope.collectionOf({scope.catalog});
    // Any content will do, since the file is not loaded here but just compared byte for byte after
    // the save.
    writeFile(scope.path("Trip.vcol"), "earlier");
    CCollectionSpec settings;
    // A list of a catalog that is no member cannot be named in the file.
    settings.m_itemLists.put(scope.secondID, new CStdVector<int>);
    // The list in the settings belongs to secondID, but the collection has the first catalog
    // alone, so there is no index to write for it and the save fails as a whole rather than
    // leaving the list out.
    EXPECT_EQ(0, CCollectionFile_7::saveUnicode(&settings, saved, CXString(scope.path("Trip.vcol").c_str())));
    takeError();
    // The target must not be emptied or partly written before the save is known to succeed.
    EXPECT_EQ("earlier", fileBytes(scope.path("Trip.vcol")));
  });
}

}  // namespace
