// A folder of real JPEG files cataloged through the whole run in process:
// the JPEG filter plug-in of the application folder, the POSIX file store
// and a real local catalog, as a user's first cataloging of a folder and
// the runs over the same folder that follow it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CAsset.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPixmapFieldValue.h"
#include "CPrefs.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IOrvanErrorInfo.h"
#include "ITable.h"
#include "IVleDB.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/CatalogingEventRecorder.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "session/ComponentResult.h"
#include "support/JPEGFiles.h"
#include "uerErrors.h"

namespace {

namespace fs = std::filesystem;

constexpr _GUID kRun = {0x5EED0171, 0x0003, 0x0004, {0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C}};

// The pictures of the folder "photos": path below it, width and height.
struct tPicture {
  const char* path;
  unsigned width;
  unsigned height;
};
const tPicture kPictures[] = {
    {"harbour.jpg", 640, 480}, {"trips/coast.jpg", 300, 600}, {"trips/Été/lantern.jpg", 1000, 100}};

// The sets of the server: "Standard", the default, adds and updates;
// "Second" has the duplicate `action` (0 keep, 1 add and update, 2 update
// only) and allows duplicates or not.
void giveSets(OptionsDouble* options, int action, bool allowed) {
  giveAssetHandlingSets(options, {{"Standard", {{"CLiA"_4cc, 0}}},
                                  {"Second", {{"CLiA"_4cc, 0}, {"CWCT"_4cc, action}, {"CDUP"_4cc, allowed ? 0 : 1}}}});
}

// What a record says of its file.
struct tRecord {
  int id = -1;
  std::string name, folder;
  // The paths of the record's categories, sorted.
  std::vector<std::string> categories;
  // The path of the file the record's asset reference resolves to.
  std::string resolved;
  int size = 0;
  unsigned created = 0, modified = 0;
  int width = 0, height = 0;
  unsigned thumbnailWidth = 0, thumbnailHeight = 0;
};

std::string textOf(CItem* item, const _GUID& field) {
  CXString text;
  int has = 0;
  if (item->hasValue(field, &has) && has) {
    EXPECT_EQ(1, item->getStringValue(field, &text)) << takeError();
  }
  return utf8Of(text);
}

struct RoadScope {
  explicit RoadScope(ActionsWorld& world) : world(world), client(catalogs.create()), catalog(localCatalog(client)) {
    EXPECT_EQ(1, catalog->getID(&catalogID));
  }

  // One run over the folder "photos" with the set `set`; whether it
  // succeeded.
  int catalogPhotos(EventRecorder* listener, const char* set = "Standard",
                    const CStdSet<int>& categories = CStdSet<int>()) {
    CInterfacePtr<CCustomAssetCollection> assets;
    CInterfacePtr<IOrvanErrorList> errors;
    EXPECT_EQ(1, CCustomAssetCollection::newObject(world.session, &assets)) << takeError();
    EXPECT_EQ(1, assets->add(world.asset("photos/")));
    return CCataloger::catalogAssets(kRun, assets, catalog, CXString(), CXString(set), CXString(), 0, categories,
                                     listener, &errors);
  }

  // Every record of the catalog by its file's name, in ID order.
  std::multimap<std::string, tRecord> records() {
    std::multimap<std::string, tRecord> found;
    CInterfacePtr<CCataloger> cataloger;
    CInterfacePtr<CItemCollection> collection;
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    CStdVector<int> ids;
    int count = 0;
    unsigned tableCount = 0;
    EXPECT_EQ(1, CCataloger::newObject(kRun, kCatalogingNewAssets, catalog, CXString(), CXString(), CXString(), 0,
                                       CStdSet<int>(), nullptr, &cataloger))
        << takeError();
    if (!cataloger || !cataloger->getCatalogEntryCollection(catalogID, &collection) || !collection->findAll() ||
        !collection->countItems(&count, &tableCount) || !collection->getItemIDs(0, count, &ids) ||
        !catalog->getAllCategoriesItemCollection(&categories)) {
      ADD_FAILURE() << takeError();
      return found;
    }
    for (unsigned i = 0; i < ids.size(); ++i) {
      int position = 0, valid = 0;
      CInterfacePtr<CItem> item;
      tRecord record;
      EXPECT_EQ(1, ids.get(i, &record.id));
      if (!collection->addItemByID(record.id, &position, &valid) || !collection->getItemByID(record.id, &item)) {
        ADD_FAILURE() << takeError();
        continue;
      }
      fill(item, categories, &record);
      found.emplace(record.name, record);
    }
    return found;
  }

  void fill(CItem* item, CAllCategoriesItemCollection* categories, tRecord* record) {
    record->name = textOf(item, g_fidAssetName);
    record->resolved = resolvedPath(item);
    record->folder = textOf(item, g_fidFolderName);
    EXPECT_EQ(1, item->getInt32Value(g_fidAssetDataSize, &record->size)) << takeError();
    EXPECT_EQ(1, item->getDateValue(g_fidAssetCreationDate, &record->created)) << takeError();
    EXPECT_EQ(1, item->getDateValue(g_fidAssetModificationDate, &record->modified)) << takeError();
    EXPECT_EQ(1, item->getInt32Value(g_fidPixelX, &record->width)) << takeError();
    EXPECT_EQ(1, item->getInt32Value(g_fidPixelY, &record->height)) << takeError();
    CInterfacePtr<CPixmapFieldValue> thumbnail;
    if (item->getPixmapValue(g_fidThumbnail, &thumbnail) && thumbnail) {
      thumbnail->getWidth(&record->thumbnailWidth);
      thumbnail->getHeight(&record->thumbnailHeight);
    }
    auto* const recordItem = dynamic_cast<CRecordItem*>(item);
    CInterfacePtr<CCategoriesFieldValue> value;
    CStdSet<int> assigned;
    CStdSet<int>::CIterator it;
    int id = 0;
    ASSERT_TRUE(recordItem && recordItem->getCategoriesValue(&value) && value->getIDs(&assigned)) << takeError();
    assigned.iterator(&it);
    while (it.next(&id)) {
      CXString path;
      EXPECT_EQ(1, categories->getCategoryTreePath(id, &path)) << takeError();
      record->categories.push_back(utf8Of(path));
    }
    std::sort(record->categories.begin(), record->categories.end());
  }

  std::string resolvedPath(CItem* item) {
    CInterfacePtr<CAssetReference> reference;
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> access;
    CInterfacePtr<IUnixFileAssetAccess2> file;
    char path[4096] = {};
    if (!CAssetReference::newObject(world.session, item, g_fidAssetReference, CXString(), &reference) ||
        !reference->getAsset(0, 0, &asset) || !asset->checkConsistency(nullptr, &access) ||
        access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
        file->getPathname(path, sizeof path) != kcomSuccess) {
      ADD_FAILURE() << takeError();
    }
    return path;
  }

  ActionsWorld& world;
  LocalCatalogs catalogs;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CCatalog> catalog;
  int catalogID = -1;
};

// The pictures written into "photos" of a world whose filter manager
// knows the JPEG filter, with the sets of giveSets.
void inPhotosWorld(int action, bool allowed, const std::function<void(ActionsWorld&, RoadScope&)>& body) {
  OptionsDouble options;
  giveSets(&options, action, allowed);
  inActionsWorld(
      [&](ActionsWorld& world) {
        const osFileSpec jpeg(JPEG_IMPORT_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&jpeg)) << takeError();
        for (unsigned i = 0; i < std::size(kPictures); ++i) {
          writeJPEG(world.path("photos/") + kPictures[i].path, kPictures[i].width, kPictures[i].height, i + 3);
        }
        RoadScope scope(world);
        linkRecordCategories(scope.catalog, scope.client);
        body(world, scope);
      },
      options.tree);
}

// The events of one kind ("added", "updated"...) as the kind and the
// file's name, and the record's ID where the event carries one.
std::vector<std::string> eventsOf(const std::vector<std::string>& lines, const std::string& kind, bool withID) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.rfind(kind + " ", 0) != 0) continue;
    std::string named = kind + line.substr(line.find(' ', kind.size() + 1));
    if (kind == "failed") named = named.substr(0, named.find(": "));
    if ((kind == "added" || kind == "updated") && !withID) named = named.substr(0, named.rfind(' '));
    found.push_back(named);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Every file's event of a run, as the kind and the file's name.
std::vector<std::string> fileEvents(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const char* kind : {"added", "updated", "ignored", "failed"}) {
    for (const std::string& event : eventsOf(lines, kind, false)) found.push_back(event);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

// The first cataloging of a folder: a record per file with its name,
// folder, size, dates, the category of its folder below those of the
// folders above it, the filter's width and height and a thumbnail of the
// set's size; the added events carry the stored IDs.
TEST(CatalogingRoad, AFolderOfJpegFilesGetsARecordPerFile) {
  inPhotosWorld(1, false, [](ActionsWorld& world, RoadScope& scope) {
    EventRecorder listener(kRun);
    ASSERT_EQ(1, scope.catalogPhotos(&listener)) << takeError();
    const std::vector<std::string> events = listener.take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ("started 0", events.front());
    EXPECT_EQ("finished 0", events.back());
    const std::multimap<std::string, tRecord> records = scope.records();
    ASSERT_EQ(std::size(kPictures), records.size());
    std::vector<std::string> added;
    for (const tPicture& picture : kPictures) {
      const fs::path file = fs::path(world.path("photos")) / picture.path;
      SCOPED_TRACE(file);
      ASSERT_EQ(1u, records.count(file.filename()));
      const tRecord& record = records.find(file.filename())->second;
      added.push_back("added " + record.name + " " + std::to_string(record.id));
      EXPECT_EQ(file.parent_path().string(), record.folder);
      EXPECT_EQ(int(fs::file_size(file)), record.size);
      struct stat status;
      ASSERT_EQ(0, stat(file.c_str(), &status));
      EXPECT_EQ(unsigned(status.st_mtime), record.modified);
      EXPECT_NE(0u, record.created);
      EXPECT_EQ(picture.width, record.width);
      EXPECT_EQ(picture.height, record.height);
      // The longer side at the set's 256 pixels, the other in proportion.
      const unsigned longer = std::max(picture.width, picture.height);
      EXPECT_EQ((picture.width * 256 + longer / 2) / longer, record.thumbnailWidth);
      EXPECT_EQ((picture.height * 256 + longer / 2) / longer, record.thumbnailHeight);
      // The path's folders from the top down, one category each, below
      // the root category of sources.
      std::string chain = "$Sources";
      for (const fs::path& folder : file.parent_path().relative_path()) chain += ":" + folder.string();
      EXPECT_EQ(std::vector<std::string>{chain}, record.categories);
    }
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, eventsOf(events, "added", true));
    EXPECT_EQ(std::size(kPictures), fileEvents(events).size());
  });
}

// At each record's added event, whether another thread could take over
// the deferral of the catalog's commits: it cannot while the storing
// thread still holds back the commit of the batch the record is in.
class CommitCheckingRecorder : public EventRecorder {
 public:
  CommitCheckingRecorder(const _GUID& run, IVleDBSettings* settings) : EventRecorder(run), m_settings(settings) {}

  int assetAdded(const long long& source, const _GUID& run, unsigned count, const CXString& name, int32 id) override {
    const int deferrable = std::async(std::launch::async, [this] {
                             CuerSilentScope silent;
                             const int taken = succeeded(m_settings->deferCommitsOfThread(1));
                             return taken && succeeded(m_settings->deferCommitsOfThread(0));
                           }).get();
    if (!deferrable) ++heldBack;
    return EventRecorder::assetAdded(source, run, count, name, id);
  }

  std::atomic<unsigned> heldBack{0};

 private:
  IVleDBSettings* const m_settings;
};

// A catalog that commits every write, as a server's do: the records of a
// run are stored in batches under one commit each, and every record is
// reported added only once its batch is committed.
TEST(CatalogingRoad, ARecordIsReportedAddedOnlyOnceItsBatchIsCommitted) {
  inPhotosWorld(1, false, [](ActionsWorld&, RoadScope& scope) {
    CInterfacePtr<IVleDBSettings> settings;
    ASSERT_EQ(kcomSuccess,
              engineDatabase(scope.client)->QueryInterface(IID_IVleDBSettings, reinterpret_cast<void**>(&settings)));
    ASSERT_EQ(kcomSuccess, settings->useJournaling(1));
    ASSERT_EQ(kcomSuccess, settings->setCommitEveryWrite(1));
    CommitCheckingRecorder listener(kRun, settings);
    ASSERT_EQ(1, scope.catalogPhotos(&listener)) << takeError();
    EXPECT_EQ(std::size(kPictures), eventsOf(listener.take(), "added", false).size());
    EXPECT_EQ(0u, listener.heldBack.load());
    EXPECT_EQ(std::size(kPictures), scope.records().size());
  });
}

// A second run over the same folder after one file changed and one was
// added, with each duplicate handling of the set: the records it leaves
// and the event each file gets.
TEST(CatalogingRoad, ASecondRunOverTheFolderFollowsTheDuplicateAction) {
  const struct {
    int action;
    bool allowed;
    unsigned records;
    std::vector<std::string> events;
  } cases[] = {
      {0, false, 4, {"added new.jpg", "ignored coast.jpg", "ignored harbour.jpg", "ignored lantern.jpg"}},
      {0, true, 7, {"added coast.jpg", "added harbour.jpg", "added lantern.jpg", "added new.jpg"}},
      {1, false, 4, {"added new.jpg", "ignored coast.jpg", "ignored lantern.jpg", "updated harbour.jpg"}},
      {2,
       false,
       3,
       {"failed new.jpg", "ignored coast.jpg", "ignored lantern.jpg", "ignored new.jpg", "updated harbour.jpg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "action " << c.action << (c.allowed ? ", duplicates allowed" : ""));
    inPhotosWorld(c.action, c.allowed, [&](ActionsWorld& world, RoadScope& scope) {
      EventRecorder listener(kRun);
      ASSERT_EQ(1, scope.catalogPhotos(&listener)) << takeError();
      const std::multimap<std::string, tRecord> first = scope.records();
      listener.take();
      writeJPEG(world.path("photos/harbour.jpg"), 200, 100, 11);
      // A modification time that differs from the first one's.
      fs::last_write_time(world.path("photos/harbour.jpg"),
                          fs::last_write_time(world.path("photos/harbour.jpg")) + std::chrono::seconds(5));
      writeJPEG(world.path("photos/new.jpg"), 50, 50, 13);
      ASSERT_EQ(1, scope.catalogPhotos(&listener, "Second")) << takeError();
      EXPECT_EQ(c.events, fileEvents(listener.take()));
      const std::multimap<std::string, tRecord> second = scope.records();
      EXPECT_EQ(c.records, second.size());
      if (!c.allowed) {
        // The records of the first run are the same records, refreshed
        // where their file changed.
        for (const auto& [name, record] : first) EXPECT_EQ(record.id, second.find(name)->second.id) << name;
        const bool refreshed = c.action != 0;
        EXPECT_EQ(refreshed ? 200 : 640, second.find("harbour.jpg")->second.width);
      }
    });
  }
}

// Where several records hold a changed file, each of them is refreshed and
// stored, and the file still gets one event.
TEST(CatalogingRoad, EveryRecordOfAChangedFileIsStoredWithOneEvent) {
  inPhotosWorld(0, true, [](ActionsWorld& world, RoadScope& scope) {
    EventRecorder listener(kRun);
    ASSERT_EQ(1, scope.catalogPhotos(&listener)) << takeError();
    ASSERT_EQ(1, scope.catalogPhotos(&listener, "Second")) << takeError();
    ASSERT_EQ(2 * std::size(kPictures), scope.records().size());
    listener.take();
    writeJPEG(world.path("photos/harbour.jpg"), 200, 100, 11);
    fs::last_write_time(world.path("photos/harbour.jpg"),
                        fs::last_write_time(world.path("photos/harbour.jpg")) + std::chrono::seconds(5));

    ASSERT_EQ(1, scope.catalogPhotos(&listener)) << takeError();
    EXPECT_EQ((std::vector<std::string>{"ignored coast.jpg", "ignored lantern.jpg", "updated harbour.jpg"}),
              fileEvents(listener.take()));
    const std::multimap<std::string, tRecord> records = scope.records();
    ASSERT_EQ(2u, records.count("harbour.jpg"));
    for (auto [it, end] = records.equal_range("harbour.jpg"); it != end; ++it) {
      EXPECT_EQ(200, it->second.width) << it->second.id;
      EXPECT_EQ(int(fs::file_size(world.path("photos/harbour.jpg"))), it->second.size) << it->second.id;
    }
  });
}

// Four cataloging threads over 500 files into one catalog: every file gets
// one record, saved once, whose reference resolves to the file.
TEST(CatalogingRoad, FourThreadsStoreEveryFileOfALargeFolderOnce) {
  inPhotosWorld(1, false, [](ActionsWorld& world, RoadScope& scope) {
    PrefsRegistry registry;
    setProduct("CatalogingRoadTest");
    const char* key = nullptr;
    ASSERT_TRUE(CPrefs::getConfigInfo("CatalogerThreads", &key, nullptr, nullptr));
    ASSERT_EQ(1, CPrefs().setPrefInteger(key, 4));
    constexpr unsigned kMore = 500 - std::size(kPictures);
    for (unsigned i = 0; i < kMore; ++i) {
      writeJPEG(world.path("photos/many/") + std::to_string(i / 100) + "/" + std::to_string(i) + ".jpg", 8, 8, i);
    }
    EventRecorder listener(kRun);
    ASSERT_EQ(1, scope.catalogPhotos(&listener)) << takeError();
    const std::vector<std::string> added = eventsOf(listener.take(), "added", true);
    const std::multimap<std::string, tRecord> records = scope.records();
    ASSERT_EQ(500u, records.size());
    EXPECT_EQ(500u, added.size());
    std::set<std::string> files;
    for (const auto& [name, record] : records) {
      EXPECT_EQ(record.folder + "/" + name, record.resolved);
      files.insert(record.resolved);
    }
    EXPECT_EQ(500u, files.size());
  });
}

// Of the categories a caller gives, those the catalog has are on every new
// record beside its folder's; one it lacks is dropped, not an error.
TEST(CatalogingRoad, TheCallersCategoriesThatExistAreOnEveryNewRecord) {
  inPhotosWorld(1, false, [](ActionsWorld&, RoadScope& scope) {
    CInterfacePtr<CAllCategoriesItemCollection> all;
    CInterfacePtr<CCategoryItem> holiday;
    int catalogID = 0, holidayID = 0;
    ASSERT_EQ(1, scope.catalog->getAllCategoriesItemCollection(&all)) << takeError();
    ASSERT_EQ(1, all->createCategoryItems(nullptr, CXString(), CXString("Holiday"), &holiday)) << takeError();
    ASSERT_EQ(1, holiday->getID(&catalogID, &holidayID));
    CStdSet<int> given;
    ASSERT_TRUE(given.add(holidayID) && given.add(987654));
    EventRecorder listener(kRun);
    ASSERT_EQ(1, scope.catalogPhotos(&listener, "Standard", given)) << takeError();
    const std::multimap<std::string, tRecord> records = scope.records();
    ASSERT_EQ(std::size(kPictures), records.size());
    for (const auto& [name, record] : records) {
      ASSERT_EQ(2u, record.categories.size()) << name;
      EXPECT_EQ("$Sources:", record.categories[0].substr(0, 9)) << name;
      EXPECT_EQ("Holiday", record.categories[1]) << name;
    }
  });
}
