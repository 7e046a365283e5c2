// Whole cataloging runs over containers and over a catalog that fails
// under them: MacBinary container files, which the built MacBinary store
// opens to the one file inside, cataloged with the POSIX file store into a
// real local catalog, their records linked to each other and unlinked when
// a container no longer holds a file; a ZIP file with folders, a nested
// archive and an encrypted entry, which the built ZIP store lists entry by
// entry; and a catalog that reports itself damaged once a record was
// added, which ends the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CAsset.h"
#include "CAssetCollection.h"
#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPrefs.h"
#include "CUtils.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetStore.h"
#include "IOrvanErrorInfo.h"
#include "MacBinaryTestAssets.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/AssetLinks.h"
#include "cataloging/CatalogingEventRecorder.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

namespace fs = std::filesystem;

constexpr _GUID kRun = {0x5EED0171, 0x0005, 0x0006, {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E}};

// What a record says of its asset and its links.
struct tLinkedRecord {
  std::string name;
  int dataSize = 0;
  // The password flag; -1 where the catalog has no such field.
  int passwordProtected = -1;
  // The paths of its categories, sorted, and their IDs.
  std::vector<std::string> categories;
  std::vector<int> categoryIDs;
  // The records it lies in and the records inside it, by ID, with the
  // names the links carry.
  std::map<int, std::string> containers, contained;
};

// The sets of the server: "Standard", the default, adds new assets and
// brings those already cataloged up to date.
void giveSets(OptionsDouble* options) {
  giveAssetHandlingSets(options, {{"Standard", {{"CLiA"_4cc, 0}, {"CWCT"_4cc, 1}, {"CDUP"_4cc, 1}}}});
}

// A new local catalog whose records take the stores' categories, and a
// catalog object over it or over the client `front` puts in front of it.
struct RunScope {
  typedef std::function<IDatabaseClient*(IDatabaseClient* local)> tFront;
  explicit RunScope(ActionsWorld& world, const tFront& front = nullptr)
      : world(world),
        local(catalogs.create()),
        catalog(localCatalog(front ? front(local) : static_cast<IDatabaseClient*>(local))) {
    linkRecordCategories(catalog, local);
  }

  // One run over the folder `folder` of the world, filters skipped;
  // whether it succeeded.
  int catalogFolder(const std::string& folder, EventRecorder* listener) {
    CInterfacePtr<CCustomAssetCollection> assets;
    CInterfacePtr<IOrvanErrorList> errors;
    EXPECT_EQ(1, CCustomAssetCollection::newObject(world.session, &assets)) << takeError();
    EXPECT_EQ(1, assets->add(world.asset(folder + "/")));
    return CCataloger::catalogAssets(kRun, assets, catalog, CXString(), CXString(), CXString(), kCatalogingSkipFilters,
                                     CStdSet<int>(), listener, &errors);
  }

  // Every record of the catalog by ID.
  std::map<int, tLinkedRecord> records() {
    std::map<int, tLinkedRecord> found;
    CInterfacePtr<CCataloger> cataloger;
    CInterfacePtr<CItemCollection> collection;
    CInterfacePtr<CAllCategoriesItemCollection> all;
    CStdVector<int> ids;
    int catalogID = -1, count = 0;
    unsigned tableCount = 0;
    if (!catalog->getID(&catalogID) ||
        !CCataloger::newObject(kRun, kCatalogingNewAssets, catalog, CXString(), CXString(), CXString(), 0,
                               CStdSet<int>(), nullptr, &cataloger) ||
        !cataloger->getCatalogEntryCollection(catalogID, &collection) || !collection->findAll() ||
        !collection->countItems(&count, &tableCount) || !collection->getItemIDs(0, count, &ids) ||
        !catalog->getAllCategoriesItemCollection(&all)) {
      ADD_FAILURE() << takeError();
      return found;
    }
    for (unsigned i = 0; i < ids.size(); ++i) {
      int id = 0, position = 0, valid = 0;
      CInterfacePtr<CItem> item;
      CXString name;
      tLinkedRecord record;
      if (!ids.get(i, &id) || !collection->addItemByID(id, &position, &valid) || !collection->getItemByID(id, &item) ||
          !item->getStringValue(g_fidAssetName, &name) || !item->getInt32Value(g_fidAssetDataSize, &record.dataSize)) {
        ADD_FAILURE() << takeError();
        continue;
      }
      record.name = utf8Of(name);
      if (!item->getBooleanValue(g_fidPasswordProtected, &record.passwordProtected)) record.passwordProtected = -1;
      record.categories = categoriesOf(item, all);
      record.categoryIDs = categoryIDsOf(item);
      record.containers = assetLinksOf(item, g_fidContainerAssets, ID_AssetRelationContains);
      record.contained = assetLinksOf(item, g_fidContainedAssets, ID_AssetRelationContains);
      found[id] = record;
    }
    return found;
  }

  ActionsWorld& world;
  LocalCatalogs catalogs;
  CInterfacePtr<IDatabaseClient> local;
  CInterfacePtr<CCatalog> catalog;
};

// A MacBinary container file at `path` holding the file `name`, its
// modification time moved on by `later` seconds.
void writeContainer(ActionsWorld& world, const std::string& path, const std::string& name, int later = 0) {
  tTestContainer container;
  container.name = name;
  container.data = "the data fork of " + name;
  const fs::path file = world.path(path);
  fs::create_directories(file.parent_path());
  world.folder.writeFile(path, containerBytes(container));
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(later));
}

// The world of the container runs: the MacBinary store beside the POSIX
// file store, the modules' texts, and the sets of giveSets.
void inContainersWorld(const std::function<void(ActionsWorld&)>& body) {
  OptionsDouble options;
  giveSets(&options);
  inActionsWorld(
      [&](ActionsWorld& world) {
        const osFileSpec store(MAC_BINARY_STORE_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&store)) << takeError();
        // The store's texts name the containers' category.
        ASSERT_EQ(1, xStringInit());
        body(world);
        xStringExit();
      },
      options.tree);
}

// The file events of a run without the running counts: "added box.bin".
std::vector<std::string> fileEvents(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    const size_t kind = line.find(' ');
    const std::string name = line.substr(line.find(' ', kind + 1) + 1);
    if (line.rfind("added ", 0) == 0 || line.rfind("updated ", 0) == 0) {
      found.push_back(line.substr(0, kind) + " " + name.substr(0, name.rfind(' ')));
    } else if (line.rfind("ignored ", 0) == 0 || line.rfind("failed ", 0) == 0) {
      found.push_back(line.substr(0, kind) + " " + name.substr(0, name.find(": ")));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The record of the asset named `name`; -1 when none or several have it.
int recordNamed(const std::map<int, tLinkedRecord>& records, const std::string& name) {
  int found = -1;
  for (const auto& [id, record] : records) {
    if (record.name != name) continue;
    if (found != -1) return -1;
    found = id;
  }
  return found;
}

}  // namespace

// A container and the file inside it get a record each; the file's has its
// own name and size and the container's category as the store gives them.
// After the run the file's record lies in the container's stored record,
// under its ID and name, and the container's record holds the file's.
TEST(CatalogingContainers, AContainerAndItsFileGetLinkedRecords) {
  inContainersWorld([](ActionsWorld& world) {
    writeContainer(world, "boxes/box.bin", "inner.txt");
    RunScope scope(world);
    EventRecorder listener(kRun);
    ASSERT_EQ(1, scope.catalogFolder("boxes", &listener)) << takeError();
    // A contained file's event names its container.
    EXPECT_EQ((std::vector<std::string>{"added box.bin", "added box.bin/inner.txt"}), fileEvents(listener.take()));

    const std::map<int, tLinkedRecord> records = scope.records();
    ASSERT_EQ(2u, records.size());
    const int box = recordNamed(records, "box.bin"), inner = recordNamed(records, "inner.txt");
    ASSERT_GE(box, 0);
    ASSERT_GE(inner, 0);
    EXPECT_EQ((std::map<int, std::string>{{box, "box.bin"}}), records.at(inner).containers);
    EXPECT_EQ((std::map<int, std::string>{{inner, "inner.txt"}}), records.at(box).contained);
    EXPECT_TRUE(records.at(box).containers.empty());
    EXPECT_EQ(int(std::string("the data fork of inner.txt").size()), records.at(inner).dataSize);
    EXPECT_EQ(int(fs::file_size(world.path("boxes/box.bin"))), records.at(box).dataSize);
    EXPECT_EQ(std::vector<std::string>{"$Categories:MacBinary File:box.bin"}, records.at(inner).categories);
  });
}

// Cataloged again after its file was replaced by another, the container's
// record holds the new file's record and no longer the old one's, which
// no longer names the container either.
TEST(CatalogingContainers, AFileNoLongerInItsContainerLosesItsLinks) {
  inContainersWorld([](ActionsWorld& world) {
    writeContainer(world, "boxes/box.bin", "first.txt");
    RunScope scope(world);
    EventRecorder listener(kRun);
    ASSERT_EQ(1, scope.catalogFolder("boxes", &listener)) << takeError();
    const int first = recordNamed(scope.records(), "first.txt");
    ASSERT_GE(first, 0);
    listener.take();

    writeContainer(world, "boxes/box.bin", "second.txt", 5);
    ASSERT_EQ(1, scope.catalogFolder("boxes", &listener)) << takeError();
    EXPECT_EQ((std::vector<std::string>{"added box.bin/second.txt", "updated box.bin"}), fileEvents(listener.take()));
    const std::map<int, tLinkedRecord> records = scope.records();
    ASSERT_EQ(3u, records.size());
    const int box = recordNamed(records, "box.bin"), second = recordNamed(records, "second.txt");
    ASSERT_GE(box, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ((std::map<int, std::string>{{second, "second.txt"}}), records.at(box).contained);
    EXPECT_EQ((std::map<int, std::string>{{box, "box.bin"}}), records.at(second).containers);
    EXPECT_TRUE(records.at(first).containers.empty());
  });
}

// What the run's map keeps of each stored record: a plain file's mapping
// (whatever the order of the two) has its record and name but no asset
// reference, which only an asset contained in the record's would ask for;
// the container's keeps its reference, and the file inside it is linked
// to its stored record.
TEST(CatalogingContainers, OnlyAContainersMappingKeepsItsAssetReference) {
  inContainersWorld([](ActionsWorld& world) {
    writeContainer(world, "boxes/box.bin", "inner.txt");
    for (const std::vector<std::string>& order : {std::vector<std::string>{"boxes/plain.txt", "boxes/box.bin"},
                                                  std::vector<std::string>{"boxes/box.bin", "boxes/plain.txt"}}) {
      RunScope scope(world);
      CInterfacePtr<CCataloger> cataloger;
      CInterfacePtr<CItemCollection> collection;
      int catalogID = -1;
      ASSERT_EQ(1, scope.catalog->getID(&catalogID));
      ASSERT_EQ(1, CCataloger::newObject(kRun, kCatalogingNewAssets, scope.catalog, CXString(), CXString(), CXString(),
                                         kCatalogingSkipFilters, CStdSet<int>(), nullptr, &cataloger))
          << takeError();
      ASSERT_EQ(1, cataloger->getCatalogEntryCollection(catalogID, &collection)) << takeError();
      // The threads take up the container's file; this thread catalogs
      // the two files as a thread would.
      ASSERT_EQ(1, cataloger->workManager().startWorking(cataloger)) << takeError();
      for (const std::string& path : order) {
        CInterfacePtr<IAssetAccess> access;
        ASSERT_EQ(1, world.asset(path, "plain")->checkConsistency(nullptr, &access)) << takeError();
        ASSERT_EQ(1, cataloger->catalogSingleQueueAsset(collection, access, -1, ID_AssetRelationContains, 0))
            << path << ": " << takeError();
      }
      ASSERT_EQ(1, cataloger->startItemProcessing(0)) << takeError();
      ASSERT_EQ(1, cataloger->workManager().stopWorking());
      // The threads may map the contained file between the two files of
      // this thread, so the three mappings are told apart by name.
      std::map<std::string, bool> keepsReference;
      for (int virtualID = -1000; virtualID > -1003; --virtualID) {
        int recordID = 0;
        CXString name;
        CInterfacePtr<CAssetReference> reference;
        ASSERT_EQ(1, cataloger->axrManager().getMappedItemInfo(virtualID, &recordID, &name, &reference))
            << virtualID << ": " << takeError();
        EXPECT_GT(recordID, 0) << name.getUTF8String();
        keepsReference[name.getUTF8String()] = reference != nullptr;
      }
      EXPECT_EQ((std::map<std::string, bool>{{"box.bin", true}, {"inner.txt", false}, {"plain.txt", false}}),
                keepsReference)
          << order.front();
      const std::map<int, tLinkedRecord> records = scope.records();
      const int box = recordNamed(records, "box.bin"), inner = recordNamed(records, "inner.txt");
      ASSERT_EQ(3u, records.size());
      ASSERT_GE(inner, 0);
      EXPECT_EQ((std::map<int, std::string>{{box, "box.bin"}}), records.at(inner).containers);
    }
  });
}

// ---- A ZIP file cataloged entry by entry

namespace {

// The world of the ZIP runs: the ZIP store beside the POSIX file store, and
// a default set "Standard" whose asset-storage list names the ZIP store,
// which the asset-store manager otherwise keeps off as a store.
void inZipWorld(const std::function<void(ActionsWorld&)>& body) {
  OptionsDouble options;
  giveSets(&options);
  giveAssetStorage(&options, CLSID_ZipStore, 1);
  inActionsWorld(
      [&](ActionsWorld& world) {
        const osFileSpec store(ZIP_STORE_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&store)) << takeError();
        ASSERT_EQ(1, xStringInit());
        body(world);
        xStringExit();
      },
      options.tree);
}

}  // namespace

// Every listed entry of the archive, the encrypted one and those of the
// archive inside it too, gets a record of its own with its name, size and
// the category that mirrors its folders and the archives it lies in; the
// archive file gets the category named after it.
TEST(CatalogingContainers, AZipFileIsCatalogedEntryByEntry) {
  inZipWorld([](ActionsWorld& world) {
    world.asset("zips/");
    ASSERT_EQ(0, std::system(("cd '" + world.path("zips") +
                              "' && /usr/bin/python3 -c \"import zipfile\n"
                              "i = zipfile.ZipFile('inner.zip', 'w')\ni.writestr('x/y.txt', 'inside')\ni.close()\n"
                              "z = zipfile.ZipFile('pack.zip', 'w')\n"
                              "z.writestr('docs/img/a.png', 'not a picture')\nz.writestr('top.txt', 'top')\n"
                              "z.write('inner.zip', 'sub/inner.zip')\nz.close()\n\" && rm inner.zip && "
                              "echo secret text > secret.txt && zip -q -P pw pack.zip secret.txt && rm secret.txt")
                                 .c_str()));
    RunScope scope(world);
    addEngineField(engineTable(scope.local), g_fidPasswordProtected, tFieldType{kFieldTypeBoolean, CXString()});
    EventRecorder listener(kRun);
    ASSERT_EQ(1, scope.catalogFolder("zips", &listener)) << takeError();
    const std::map<int, tLinkedRecord> records = scope.records();
    struct Expected {
      const char* name;
      int size;
      const char* category;
      int passwordProtected;
    } expected[] = {
        {"a.png", 13, "$Categories:ZIP Archive:pack.zip:docs:img", 0},
        {"top.txt", 3, "$Categories:ZIP Archive:pack.zip", 0},
        {"inner.zip", -1, "$Categories:ZIP Archive:pack.zip:sub", 0},
        {"y.txt", 6, "$Categories:ZIP Archive:pack.zip:sub:inner.zip:x", 0},
        {"secret.txt", 12, "$Categories:ZIP Archive:pack.zip", 1},
    };
    EXPECT_EQ(std::size(expected) + 1, records.size());
    for (const Expected& e : expected) {
      const int id = recordNamed(records, e.name);
      ASSERT_GE(id, 0) << e.name;
      const tLinkedRecord& record = records.at(id);
      if (e.size >= 0) {
        EXPECT_EQ(e.size, record.dataSize) << e.name;
      }
      EXPECT_EQ(std::vector<std::string>{e.category}, record.categories) << e.name;
      EXPECT_EQ(e.passwordProtected, record.passwordProtected) << e.name;
    }
    const int pack = recordNamed(records, "pack.zip");
    ASSERT_GE(pack, 0);
    const std::vector<std::string>& packCategories = records.at(pack).categories;
    EXPECT_NE(packCategories.end(),
              std::find(packCategories.begin(), packCategories.end(), "$Categories:ZIP Archive:pack.zip"));
  });
}

// Eight cataloging threads over the 200 entries of one folder of an
// archive, each entry described by a thread's own asset tag on the one
// catalog: the folder's category is added once, and every entry is filed
// under that one category.
TEST(CatalogingContainers, EightThreadsFileAFoldersEntriesUnderOneCategory) {
  inZipWorld([](ActionsWorld& world) {
    PrefsRegistry registry;
    setProduct("CatalogingContainersTest");
    const char* key = nullptr;
    ASSERT_TRUE(CPrefs::getConfigInfo("CatalogerThreads", &key, nullptr, nullptr));
    ASSERT_EQ(1, CPrefs().setPrefInteger(key, 8));
    world.asset("zips/");
    ASSERT_EQ(0, std::system(("cd '" + world.path("zips") +
                              "' && /usr/bin/python3 -c \"import zipfile\n"
                              "z = zipfile.ZipFile('many.zip', 'w')\n"
                              "for i in range(200): z.writestr('shared/f%03d.txt' % i, 'x')\n"
                              "z.close()\n\"")
                                 .c_str()));
    RunScope scope(world);
    EventRecorder listener(kRun);
    ASSERT_EQ(1, scope.catalogFolder("zips", &listener)) << takeError();
    const std::map<int, tLinkedRecord> records = scope.records();
    ASSERT_EQ(201u, records.size());
    std::set<int> folderCategories;
    for (const auto& [id, record] : records) {
      if (record.name == "many.zip") continue;
      EXPECT_EQ(std::vector<std::string>{"$Categories:ZIP Archive:many.zip:shared"}, record.categories) << record.name;
      folderCategories.insert(record.categoryIDs.begin(), record.categoryIDs.end());
    }
    EXPECT_EQ(1u, folderCategories.size());
  });
}

// ---- A catalog damaged under the run

namespace {

// A local catalog that reports itself damaged once `damaged` is set, and
// counts how often it was asked: the run asks after each record it adds.
class TurningDamagedClient : public CatalogClientDouble {
 public:
  using CatalogClientDouble::CatalogClientDouble;
  tResultCode isDamaged(int* answer) override {
    ++asked;
    *answer = damaged ? 1 : 0;
    return kcomSuccess;
  }
  std::atomic<bool> damaged{false};
  std::atomic<int> asked{0};
};

}  // namespace

// A run on one thread over a folder of five files, into a sound catalog
// and into one that is damaged once asked after the first add: that add's
// step aborts the run, no later file is started and nothing more is
// stored, and the run still ends with its finished event and succeeds.
TEST(CatalogingContainers, ACatalogTurningDamagedAbortsTheRun) {
  inContainersWorld([](ActionsWorld& world) {
    PrefsRegistry registry;
    setProduct("CatalogingContainersTest");
    const char* key = nullptr;
    ASSERT_TRUE(CPrefs::getConfigInfo("CatalogerThreads", &key, nullptr, nullptr));
    ASSERT_EQ(1, CPrefs().setPrefInteger(key, 1));
    world.asset("files/");
    for (int i = 0; i < 5; ++i) world.asset("files/" + std::to_string(i) + ".txt", "file " + std::to_string(i));
    const struct {
      bool damaged;
      int asked;
      size_t records;
    } cases[] = {{false, 5, 5}, {true, 1, 0}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.damaged ? "damaged" : "sound");
      std::optional<TurningDamagedClient> client;
      {
        RunScope scope(world, [&](IDatabaseClient* local) { return &client.emplace(local); });
        client->damaged = c.damaged;
        EventRecorder listener(kRun);
        EXPECT_EQ(1, scope.catalogFolder("files", &listener)) << takeError();
        const std::vector<std::string> events = listener.take();
        EXPECT_EQ(c.asked, client->asked.load());
        ASSERT_FALSE(events.empty());
        EXPECT_EQ("started 0", events.front());
        EXPECT_EQ("finished 0", events.back());
        EXPECT_EQ(c.records, fileEvents(events).size());
        client->damaged = false;
        EXPECT_EQ(c.records, scope.records().size());
      }
    }
  });
}
