// The reading side of a cataloging run over the real asset-store manager,
// the POSIX file store and the side-car modules (ActionsWorld.h) and a real
// local catalog: the counting pass, the cataloging threads' walk through
// folders, bundles and links, the duplicate decision and the per-thread log
// of the asset in progress. The storing of records is the run's calling
// thread's and is not driven here: a step is run on the test's thread
// through a cataloging thread object that never starts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CAsset.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPrefs.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IOrvanErrorInfo.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/IntegerOptions.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "ospAppFolders.h"
#include "session/ClassLibraryErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

namespace fs = std::filesystem;

constexpr _GUID kRun = {0x5EED0171, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};
constexpr _GUID kAction = {0xC50D5C33, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
constexpr _GUID kDuplicates = {0xC50D5C34, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
constexpr _GUID kCountAssets = {0xC50D5C35, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// The events of a run as texts: "counting 9", "ignored a.xmp", "failed
// b.txt"...; events come from several threads.
class RunEventRecorder : public CCatalogingListener {
 public:
  int catalogingStarted(const long long&, const _GUID&, tCatalogingPurpose) override { return push("started"); }
  int catalogingFinished(const long long&, const _GUID&, int32) override { return push("finished"); }
  int countingAssets(const long long&, const _GUID&, unsigned total) override {
    return push("counting " + std::to_string(total));
  }
  int assetAdded(const long long&, const _GUID&, unsigned, const CXString& name, int32) override {
    return push("added " + utf8Of(name));
  }
  int assetUpdated(const long long&, const _GUID&, unsigned, const CXString& name, int32) override {
    return push("updated " + utf8Of(name));
  }
  int assetIgnored(const long long&, const _GUID&, unsigned, const CXString& name, const CXString& reason) override {
    return push("ignored " + utf8Of(name));
  }
  int assetFailed(const long long&, const _GUID&, unsigned, const CXString& name, const CXString&) override {
    return push("failed " + utf8Of(name));
  }

  std::vector<std::string> taken() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
  }
  // The events that begin with `kind`.
  std::vector<std::string> of(const std::string& kind) {
    std::vector<std::string> found;
    for (const std::string& event : taken())
      if (event.rfind(kind, 0) == 0) found.push_back(event);
    return found;
  }

 private:
  int push(const std::string& event) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(event);
    return 1;
  }

  std::mutex m_lock;
  std::vector<std::string> m_events;
};

// An environment over the world's managers with options of the test; the
// managers are only lent, so it does not close them when it goes.
struct LentEnvironment {
  explicit LentEnvironment(ActionsWorld& world) : env(options.environment()) {
    env->assetStoreMgr = world.env->assetStoreMgr;
    env->filterMgr = world.env->filterMgr;
  }
  ~LentEnvironment() {
    env->assetStoreMgr = nullptr;
    env->filterMgr = nullptr;
    env = nullptr;
  }

  IntegerOptions options;
  CInterfacePtr<CAppEnv> env;
};

// A new local catalog in the world's session, with catalogers over it.
struct CatalogingScope {
  explicit CatalogingScope(ActionsWorld& world)
      : world(world), client(catalogs.create()), catalog(localCatalog(client)) {
    EXPECT_EQ(1, catalog->getID(&catalogID));
  }

  CInterfacePtr<CCataloger> cataloger(u32 flags) {
    CInterfacePtr<CCataloger> made;
    EXPECT_EQ(1, CCataloger::newObject(kRun, kCatalogingNewAssets, catalog, CXString(), CXString(), CXString(), flags,
                                       CStdSet<int>(), nullptr, &made))
        << takeError();
    return made;
  }
  CCatalogEntry entryOf(CCataloger* cataloger) {
    CInterfacePtr<CItemCollection> collection;
    CCatalogEntry entry;
    EXPECT_EQ(1, cataloger->getCatalogEntryCollection(catalogID, &collection));
    EXPECT_EQ(1, cataloger->getCatalogEntryFromCollection(collection, &entry));
    return entry;
  }
  CInterfacePtr<IAssetAccess> access(const std::string& name) {
    CInterfacePtr<IAssetAccess> made;
    EXPECT_EQ(1, world.asset(name)->checkConsistency(nullptr, &made)) << name;
    return made;
  }
  ActionsWorld& world;
  LocalCatalogs catalogs;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CCatalog> catalog;
  int catalogID = -1;
};

// Runs `body` in a world whose options hold the user's entry and the
// default set, which the user may use and whose file store follows links.
void inCatalogingWorld(const std::function<void(ActionsWorld&)>& body) {
  OptionsDouble options;
  giveDefaultAssetHandlingSet(&options, 0, {}, {{"CLiA"_4cc, 0}});
  inActionsWorld(body, options.tree);
}

// A folder "tree" with files, an XMP side-car beside an image, a
// Macintosh bundle, a SCORM package and links between its folders: to a
// sibling's folder, to the folder itself and to the top, and "again", a
// link to the tree beside it. Six assets get a record of their own: the
// bundle and the package are one asset each, and no store of the world
// opens packages. The links to the folder itself and to the top lead back
// into the walk: each comes once as a refused entry, a failed asset of its
// own, which makes eight assets decided.
void makeTree(ActionsWorld& world) {
  const fs::path tree = world.path("tree");
  for (const char* folder : {"sub", "sibling", "App.app/Contents", "course"}) fs::create_directories(tree / folder);
  for (const char* file : {"a.jpg", "a.xmp", "b.txt", "sub/c.jpg", "sibling/d.jpg", "App.app/Contents/PkgInfo",
                           "course/imsmanifest.xml", "course/ims_xml.xsd"}) {
    std::ofstream(tree / file) << file;
  }
  fs::create_directory_symlink("..", tree / "sub/up");
  fs::create_directory_symlink(".", tree / "sub/self");
  fs::create_directory_symlink("../sub", tree / "sibling/toSub");
  fs::create_directory_symlink("tree", world.path("again"));
}

// The folders a run is given: the tree, the link to it and a folder inside
// it, all of which the walk has entered before it meets them again.
const char* const kTopFolders[] = {"tree/", "again/", "tree/sub/"};

// Runs every step the work queue holds on this thread.
void drain(CCataloger* cataloger) {
  CCatalogingThread thread(cataloger);
  // A step that fails answers 0 as an empty queue does: more calls than
  // the tree has entries reach its end.
  for (int step = 0; step < 100; ++step) cataloger->processNextAsset(&thread);
}

unsigned currentOf(CCataloger* cataloger) {
  unsigned current = 0;
  EXPECT_EQ(1, cataloger->getAssetCounts(nullptr, &current, nullptr, nullptr, nullptr, nullptr));
  return current;
}

}  // namespace

// Counting enters each folder once, whatever links lead back into it, and
// counts what gets a record or fails: files, the bundle, the package and
// the two refused links, but neither folders nor the side-car. Without contained assets
// nothing inside a folder counts; without counting no event comes.
TEST(CatalogingRun, CountingEntersEachFolderOnceAndCountsWhatGetsARecord) {
  inCatalogingWorld([](ActionsWorld& world) {
    makeTree(world);
    CatalogingScope scope(world);
    const struct {
      u32 flags;
      unsigned total;
      std::vector<std::string> lastEvents;
    } cases[] = {{0, 8, {"counting 8"}}, {kCatalogingNoSubAssets, 0, {"counting 0"}}, {kCatalogingNoCounting, 0, {}}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.flags);
      CInterfacePtr<CCataloger> cataloger = scope.cataloger(c.flags);
      ASSERT_TRUE(cataloger);
      RunEventRecorder listener;
      ASSERT_EQ(1, listener.registerTo(static_cast<CCataloger*>(cataloger)));
      LentEnvironment lent(world);
      lent.options.set(kCountAssets, 1);
      CInterfacePtr<CCustomAssetCollection> assets;
      ASSERT_EQ(1, CCustomAssetCollection::newObject(world.session, &assets)) << takeError();
      for (const char* folder : kTopFolders) ASSERT_EQ(1, assets->add(world.asset(folder)));

      ASSERT_EQ(1, cataloger->countAssetsToBeCataloged(lent.env, assets)) << takeError();
      unsigned total = 99;
      ASSERT_EQ(1, cataloger->getAssetCounts(&total, nullptr, nullptr, nullptr, nullptr, nullptr));
      EXPECT_EQ(c.total, total);
      const std::vector<std::string> counting = listener.of("counting");
      if (c.lastEvents.empty()) {
        EXPECT_TRUE(counting.empty());
      } else {
        ASSERT_FALSE(counting.empty());
        EXPECT_EQ(c.lastEvents.back(), counting.back()) << "the final total, forced";
      }
      listener.unregisterFrom(static_cast<CCataloger*>(cataloger));
    }
  });
}

// The threads' walk queues a folder's children as top-level assets and
// enters no folder twice, also when contained assets are left out: each
// asset with a record of its own and each refused link is decided once and
// the side-car is ignored once.
TEST(CatalogingRun, TheWalkDecidesEachAssetOnceAndIgnoresTheSideCar) {
  inCatalogingWorld([](ActionsWorld& world) {
    makeTree(world);
    CatalogingScope scope(world);
    ASSERT_EQ(1, uerBeginCollectingErrors());
    for (const auto& [flags, decided] : std::vector<std::pair<u32, unsigned>>{
             {kCatalogingSkipFilters, 8}, {kCatalogingSkipFilters | kCatalogingNoSubAssets, 8}}) {
      SCOPED_TRACE(flags);
      CInterfacePtr<CCataloger> cataloger = scope.cataloger(flags);
      ASSERT_TRUE(cataloger);
      RunEventRecorder listener;
      ASSERT_EQ(1, listener.registerTo(static_cast<CCataloger*>(cataloger)));
      CCatalogEntry entry = scope.entryOf(cataloger);
      for (const char* folder : kTopFolders) {
        ASSERT_EQ(1, cataloger->addSubAssetsToWorkQueue(entry.appEnv, scope.access(folder), -1, 0, scope.catalogID))
            << takeError();
      }
      drain(cataloger);
      EXPECT_EQ(decided, currentOf(cataloger));
      EXPECT_EQ(std::vector<std::string>{"ignored a.xmp"}, listener.of("ignored"));
      listener.unregisterFrom(static_cast<CCataloger*>(cataloger));
    }
    uerEndCollectingErrors();
  });
}

// A run needs a catalog; one over a folder with nothing in it still
// begins with its started event and ends with its finished one.
TEST(CatalogingRun, ARunIsFramedByItsStartedAndFinishedEvents) {
  inCatalogingWorld([](ActionsWorld& world) {
    CatalogingScope scope(world);
    CInterfacePtr<CCustomAssetCollection> assets;
    ASSERT_EQ(1, CCustomAssetCollection::newObject(world.session, &assets)) << takeError();
    ASSERT_EQ(1, assets->add(world.asset("empty/")));
    RunEventRecorder listener;
    CInterfacePtr<IOrvanErrorList> errors;
    EXPECT_EQ(0, CCataloger::catalogAssets(kRun, assets, nullptr, CXString(), CXString(), CXString(), 0, CStdSet<int>(),
                                           &listener, &errors));
    EXPECT_EQ(unsigned(kNotAllowed), takeError());
    EXPECT_TRUE(listener.taken().empty());

    CCataloger::catalogAssets(kRun, assets, scope.catalog, CXString(), CXString(), CXString(), 0, CStdSet<int>(),
                              &listener, &errors);
    takeError();
    const std::vector<std::string> events = listener.taken();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ("started", events.front());
    EXPECT_EQ("finished", events.back());
  });
}

// ---- The duplicate decision

namespace {

// Three records of the catalog that hold "photo.jpg", as the store
// identifies it.
struct Duplicates {
  explicit Duplicates(CatalogingScope& scope) : scope(scope) {
    cataloger = scope.cataloger(kCatalogingSkipFilters);
    if (!cataloger) return;
    entry = scope.entryOf(cataloger);
    photo = scope.access("photo.jpg");
    CAssetBaseInfo info;
    EXPECT_EQ(1, cataloger->getAssetBaseInfo(&entry, photo, &info)) << takeError();
    EXPECT_EQ(1, info.hasAlmostUniqueID);
    store(info);
    EXPECT_EQ(1, entry.collection->clone(&threadCollection)) << takeError();
  }

  void store(const CAssetBaseInfo& info) {
    for (int i = 0; i < 3; ++i) {
      CInterfacePtr<CItem> item;
      CInterfacePtr<CAssetReference> reference;
      ASSERT_EQ(1, entry.collection->createItem(CXString(), &item)) << takeError();
      ASSERT_EQ(1, item->setInt32Value(g_fidAlmostUniqueAssetID, info.almostUniqueID)) << takeError();
      ASSERT_EQ(
          1, CAssetReference::newObject(scope.world.session, scope.world.asset("photo.jpg"), 1, CXString(), &reference))
          << takeError();
      ASSERT_EQ(1, item->setAssetReferenceValue(g_fidAssetReference, reference)) << takeError();
      ASSERT_EQ(1, item->save()) << takeError();
      int catalogID = 0, id = 0;
      ASSERT_EQ(1, item->getID(&catalogID, &id));
      ids.push_back(id);
    }
  }

  // The decision for `access` with the duplicate `action` and duplicates
  // `allowed`, for the contained asset of `container`.
  struct tDecision {
    int done = -1;
    assetProcessingMethod method = kAssetProcessingStarted;
    int recordID = -1;
  };
  tDecision decide(IAssetAccess* access, int action, int allowed, int container = -1) {
    LentEnvironment lent(scope.world);
    lent.options.set(kAction, action);
    lent.options.set(kDuplicates, allowed);
    CCatalogEntry decided = entry;
    decided.appEnv = lent.env;
    tDecision outcome;
    CInterfacePtr<CItem> item;
    CStdPtrVector<IAssetAccess*> copies;
    outcome.done = cataloger->catalogSingleAsset(&decided, threadCollection, access, -2000, container,
                                                 ID_AssetRelationContains, 0, &item, &outcome.method, &copies);
    int catalogID = 0;
    if (item) item->getID(&catalogID, &outcome.recordID);
    decided.appEnv = nullptr;
    return outcome;
  }

  CatalogingScope& scope;
  CInterfacePtr<CCataloger> cataloger;
  CCatalogEntry entry;
  CInterfacePtr<IAssetAccess> photo;
  CInterfacePtr<CItemCollection> threadCollection;
  std::vector<int> ids;
};

// The label and number of each error the thread collected.
std::vector<std::pair<std::string, unsigned>> collectedErrors() {
  std::vector<std::pair<std::string, unsigned>> found;
  CInterfacePtr<IOrvanErrorList> errors;
  unsigned count = 0;
  if (!uerGetCollectedErrors(&errors) || !errors || errors->countErrors(&count) != kcomSuccess) return found;
  for (unsigned index = 0; index < count; ++index) {
    unsigned short* label = nullptr;
    CInterfacePtr<IOrvanErrorInfo> error;
    unsigned number = 0;
    if (errors->getIndError(index, &label, &error) != kcomSuccess) continue;
    if (error) error->getNumber(&number);
    found.push_back({utf8Of(CXString(label)), number});
    uStringDispose(label);
  }
  errors->removeAllErrors();
  return found;
}

}  // namespace

// Keeping duplicates: no new record, the lowest existing ID is the result
// of a top-level asset and the highest of a contained one (each record
// gets its link to the container); the asset counts as ignored.
TEST(CatalogingRun, KeptDuplicatesGiveAnExistingRecordAsTheResult) {
  inCatalogingWorld([](ActionsWorld& world) {
    CatalogingScope scope(world);
    Duplicates duplicates(scope);
    ASSERT_EQ(3u, duplicates.ids.size());
    const Duplicates::tDecision top = duplicates.decide(duplicates.photo, 0, 0);
    EXPECT_EQ(1, top.done) << takeError();
    EXPECT_EQ(kAssetProcessingIgnored, top.method);
    EXPECT_EQ(duplicates.ids[0], top.recordID);
    const Duplicates::tDecision contained = duplicates.decide(duplicates.photo, 0, 0, -1500);
    EXPECT_EQ(1, contained.done) << takeError();
    EXPECT_EQ(kAssetProcessingIgnored, contained.method);
    EXPECT_EQ(duplicates.ids[2], contained.recordID);
    // With duplicates allowed nothing is looked up: the asset is not kept
    // as one of the records that hold it.
    const Duplicates::tDecision allowed = duplicates.decide(duplicates.photo, 0, 1);
    EXPECT_FALSE(allowed.done == 1 && allowed.method == kAssetProcessingIgnored);
    takeError();
  });
}

// An update-only run that meets an asset no record holds reports it as
// ignored and then failed, with error 18489 naming the file in the list; an
// action the run does not know fails the asset.
TEST(CatalogingRun, AnUpdateOnlyMissAndAnUnknownActionFailTheAsset) {
  inCatalogingWorld([](ActionsWorld& world) {
    CatalogingScope scope(world);
    Duplicates duplicates(scope);
    ASSERT_TRUE(duplicates.cataloger);
    RunEventRecorder listener;
    ASSERT_EQ(1, listener.registerTo(static_cast<CCataloger*>(duplicates.cataloger)));
    ASSERT_EQ(1, uerBeginCollectingErrors());
    EXPECT_EQ(0, duplicates.decide(scope.access("new 100%.jpg"), 2, 0).done);
    EXPECT_EQ((std::vector<std::string>{"ignored new 100%.jpg", "failed new 100%.jpg"}), listener.taken());
    EXPECT_EQ((std::vector<std::pair<std::string, unsigned>>{{"new 100%.jpg", unsigned(kNoRecordToUpdate)}}),
              collectedErrors());

    EXPECT_EQ(0, duplicates.decide(duplicates.photo, 3, 0).done);
    EXPECT_EQ("failed photo.jpg", listener.taken().back());
    EXPECT_EQ(1u, collectedErrors().size());
    uerEndCollectingErrors();
    listener.unregisterFrom(static_cast<CCataloger*>(duplicates.cataloger));
  });
}

// ---- The log of the asset in progress

namespace {

// Hears the side-car's ignored event inside the step that reads it, reads
// the step's log file there and holds the step until released.
class HoldingListener : public CCatalogingListener {
 public:
  int assetIgnored(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) override {
    std::unique_lock<std::mutex> guard(lock);
    logFile = std::string(ospGetLogsDir()) + "/VelmoraCatalogerAsset_" + std::to_string(unsigned(gettid())) + ".log";
    inside = true;
    changed.notify_all();
    changed.wait(guard, [this] { return released; });
    return 1;
  }

  std::mutex lock;
  std::condition_variable changed;
  bool inside = false;
  bool released = false;
  std::string logFile;
};

std::string contentsOf(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

// With "LogCatalogingAsset" on, a file named after the thread names the
// asset while its step runs, with a "%" of the path written as it is; a
// step that does not end leaves it there, and the end of the step removes
// it.
TEST(CatalogingRun, TheLogOfTheAssetInProgressLastsAsLongAsItsStep) {
  inCatalogingWorld([](ActionsWorld& world) {
    PrefsRegistry registry;
    // The registry keeps preferences per product.
    setProduct("CatalogingRunTest");
    const char* key = nullptr;
    ASSERT_TRUE(CPrefs::getConfigInfo("LogCatalogingAsset", &key, nullptr, nullptr));
    ASSERT_EQ(1, CPrefs().setPrefInteger(key, 1));
    fs::create_directories(ospGetLogsDir());
    CatalogingScope scope(world);
    CInterfacePtr<CCataloger> cataloger = scope.cataloger(kCatalogingSkipFilters);
    ASSERT_TRUE(cataloger);
    fs::create_directories(world.path("logged"));
    scope.access("logged/50%d off.xmp");
    CCatalogEntry entry = scope.entryOf(cataloger);
    ASSERT_EQ(1, cataloger->addSubAssetsToWorkQueue(entry.appEnv, scope.access("logged/"), -1, 0, scope.catalogID));
    HoldingListener listener;
    ASSERT_EQ(1, listener.registerTo(static_cast<CCataloger*>(cataloger)));

    std::thread step([&] {
      CCatalogingThread thread(cataloger);
      cataloger->processNextAsset(&thread);
    });
    std::string logFile;
    {
      std::unique_lock<std::mutex> guard(listener.lock);
      ASSERT_TRUE(listener.changed.wait_for(guard, std::chrono::seconds(20), [&] { return listener.inside; }));
      logFile = listener.logFile;
    }
    EXPECT_EQ(world.path("logged/50%d off.xmp"), contentsOf(logFile)) << logFile;
    {
      std::lock_guard<std::mutex> guard(listener.lock);
      listener.released = true;
      listener.changed.notify_all();
    }
    step.join();
    EXPECT_FALSE(fs::exists(logFile));
    listener.unregisterFrom(static_cast<CCataloger*>(cataloger));
  });
}
