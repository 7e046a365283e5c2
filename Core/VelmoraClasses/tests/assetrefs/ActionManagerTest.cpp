// The action manager (CActionManager.h) over the real asset-store manager,
// the built action modules and asset actions stored in the local session's
// preferences: loading an action, the questions of a run, and the
// gathering of a run's records from a real local catalog, and the stages.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ActionPlugIns.h"
#include "CActionManager.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CAssetXRefFieldValue.h"
#include "CCollectionAssetAccess.h"
#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CServer.h"
#include "CStdMap.h"
#include "CommandOutput.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDatabaseClient.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITable.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestProgress.h"
#include "assetrefs/ActionSets.h"
#include "assetrefs/ActionsWorld.h"
#include "assetrefs/OnePixelBitmap.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "session/AppEnvDoubles.h"
#include "session/ServerTestSupport.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "support/PackObjects.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kBadArgument = 2;
constexpr unsigned kNoVersions = 142;
// A pack without the key asked for.
constexpr unsigned kMissingKey = 1003;
constexpr unsigned kModuleFailed = 0x80000008u;
constexpr unsigned kUnknownSet = 33087;
constexpr unsigned kFormatNotInAction = 50102;
// The asset-store manager's error of a module not active in the set.
constexpr unsigned kInactive = 508;

// The manager with its fields in view.
class ActionManagerInView : public CActionManager {
 public:
  using CActionManager::appEnv;
  using CActionManager::actionAppEnv;
  using CActionManager::assetHandlingSetName;
  using CActionManager::catalogingMarker;
  using CActionManager::continueOnError;
  using CActionManager::packers;
  using CActionManager::processors;
  using CActionManager::savers;
};

// An asset-handling set named `name` in which the modules `processors`
// are no active processors and `stores` no active stores.
CInterfacePtr<IPack> inactiveSet(const char* name, const std::vector<_GUID>& processors,
                                 const std::vector<_GUID>& stores) {
  auto inactive = [](const std::vector<_GUID>& uids) {
    CInterfacePtr<IPack> list = newList();
    for (const _GUID& uid : uids) {
      CInterfacePtr<IPack> module = newRec();
      module->putString("UID "_4cc, CXString(uid));
      module->putLong("APMA"_4cc, 0);
      list->appendPack(module);
    }
    return list;
  };
  CInterfacePtr<IPack> set = newRec();
  set->putString("SNam"_4cc, CXString(name));
  set->putPack("AAAP"_4cc, inactive(processors));
  set->putPack("AAAS"_4cc, inactive(stores));
  return set;
}

// The default asset-handling set "Standard", in which every module is
// active.
CInterfacePtr<IPack> standardSet() {
  CInterfacePtr<IPack> set = newRec();
  set->putString("SNam"_4cc, CXString("Standard"));
  set->putLong("IDEF"_4cc, 1);
  return set;
}

CInterfacePtr<IPack> preferencesWith(const std::vector<tAction>& actions) {
  std::vector<CInterfacePtr<IPack>> sets;
  for (const tAction& action : actions) sets.push_back(actionPack(action));
  // In "Strict" the packer is no active processor and the saver no active
  // store; in "Without needy" the needy processor is not active.
  return sharedSets("AASt"_4cc, sets,
                    sharedSets("AHST"_4cc, {standardSet(), inactiveSet("Strict", {kManifestPacker}, {kSaver}),
                                            inactiveSet("Without needy", {kNeedyProcessor}, {})}));
}

const tModule kPlainSaver = {kSaver};

// A multi-catalog collection of the local session over the component
// double, without members.
CInterfacePtr<CMultiItemCollection> emptyRecords(SuperCollectionClientDouble* component) {
  CInterfacePtr<CMultiItemCollection> multi;
  EXPECT_EQ(1, CMultiItemCollection::newObject(CXString("AssetRecords"), component, &multi)) << takeError();
  return multi;
}

std::string parmOf(IPackSDK* parameters) {
  unsigned short* text = nullptr;
  if (!parameters || parameters->getString("Parm"_4cc, &text) != kcomSuccess) return std::string();
  const std::string parm = CXString(text).getUTF8String();
  uStringDispose(text);
  return parm;
}

// Init of `manager` for the records with the action `name`.
int init(CActionManager& manager, CMultiItemCollection* records, const char* name, CXString* setOut = nullptr) {
  const CXString action(name);
  return manager.Init(records, nullptr, &action, setOut);
}

std::vector<tLevelActionData> levelsOf(const CStdVector<tLevelActionData>& stage) {
  std::vector<tLevelActionData> levels;
  for (unsigned index = 0; index < stage.size(); ++index) {
    tLevelActionData level;
    stage.get(index, &level);
    levels.push_back(level);
  }
  return levels;
}

}  // namespace

TEST(ActionManagerInit, WithoutANameEveryStageChoosesItsModule) {
  inActionsWorld([](ActionsWorld&) {
    updSetThreadHasUI(1);
    auto component = SuperCollectionClientDouble::make();
    ActionManagerInView manager;
    CXString setOut("stale");
    ASSERT_EQ(1, manager.Init(emptyRecords(component), nullptr, nullptr, &setOut)) << takeError();
    EXPECT_TRUE(setOut.isEmpty());
    for (const auto* stage : {&manager.processors, &manager.packers, &manager.savers}) {
      const std::vector<tLevelActionData> levels = levelsOf(*stage);
      ASSERT_EQ(1u, levels.size());
      EXPECT_TRUE(levels[0].moduleID == CLSID_ANY_MODULE);
      EXPECT_FALSE(levels[0].parameters);
      EXPECT_EQ(1, levels[0].showUI);
    }
    EXPECT_FALSE(manager.actionAppEnv);
    EXPECT_TRUE(manager.appEnv);
    // Neither a multi-catalog nor an item collection: no session.
    CActionManager orphan;
    EXPECT_EQ(0, orphan.Init(nullptr, nullptr, nullptr, nullptr));
  }, preferencesWith({}));
}

// The stages in stored order; parameters as record packs, dropped for a
// level of any module; 'ShUI' only where the process has a user interface.
TEST(ActionManagerInit, LoadsTheStagesInStoredOrder) {
  const tAction action = {"Archive",
                          {{kFieldProcessor, "first", 0}, {CLSID_ANY_MODULE, "dropped"}, {kNeedyProcessor}},
                          {{kManifestPacker, "ZipFile=a.zip"}},
                          {{kCatalogingSaver, "to", 1}}};
  inActionsWorld(
      [](ActionsWorld&) {
        for (int hasUI : {0, 1}) {
          updSetThreadHasUI(hasUI);
          auto component = SuperCollectionClientDouble::make();
          ActionManagerInView manager;
          ASSERT_EQ(1, init(manager, emptyRecords(component), "Archive")) << takeError();
          const std::vector<tLevelActionData> processors = levelsOf(manager.processors);
          ASSERT_EQ(3u, processors.size());
          EXPECT_TRUE(processors[0].moduleID == kFieldProcessor);
          EXPECT_EQ("first", parmOf(processors[0].parameters));
          EXPECT_EQ(0, processors[0].showUI);
          EXPECT_TRUE(processors[1].moduleID == CLSID_ANY_MODULE);
          EXPECT_FALSE(processors[1].parameters);
          EXPECT_TRUE(processors[2].moduleID == kNeedyProcessor);
          EXPECT_FALSE(processors[2].parameters);
          EXPECT_EQ(hasUI, processors[2].showUI);
          const std::vector<tLevelActionData> packers = levelsOf(manager.packers);
          ASSERT_EQ(1u, packers.size());
          EXPECT_EQ("ZipFile=a.zip", parmOf(packers[0].parameters));
          const std::vector<tLevelActionData> savers = levelsOf(manager.savers);
          ASSERT_EQ(1u, savers.size());
          EXPECT_TRUE(savers[0].moduleID == kCatalogingSaver);
          EXPECT_EQ(hasUI, savers[0].showUI);
          EXPECT_EQ(0, manager.catalogingMarker);
        }
      },
      preferencesWith({action}));
}

TEST(ActionManagerInit, TheMarkerIsCutOffBeforeTheLookUp) {
  inActionsWorld(
      [](ActionsWorld&) {
        auto component = SuperCollectionClientDouble::make();
        ActionManagerInView marked;
        const CXString name = CXString("Archive") + CXString(kActionNameCatalogingMarker);
        ASSERT_EQ(1, marked.Init(emptyRecords(component), nullptr, &name, nullptr)) << takeError();
        EXPECT_EQ(1, marked.catalogingMarker);
        // Only at the end, and only exactly.
        ActionManagerInView other;
        const CXString upper = CXString("Archive{3274BFFB-D093-48C5-BE89-4F5EAA786E35}");
        EXPECT_EQ(0, other.Init(emptyRecords(component), nullptr, &upper, nullptr));
        EXPECT_EQ(kUnknownSet, takeError());
      },
      preferencesWith({{"Archive", {}, {}, {kPlainSaver}}}));
}

// 'UAHS' makes the action's set the environment of packers and saver and
// is written out; a stored name alone is only remembered.
TEST(ActionManagerInit, AnOwnAssetHandlingSetIsTheEnvironmentOfTheRun) {
  inActionsWorld(
      [](ActionsWorld& world) {
        auto component = SuperCollectionClientDouble::make();
        ActionManagerInView own;
        CXString setOut;
        ASSERT_EQ(1, init(own, emptyRecords(component), "Own", &setOut)) << takeError();
        EXPECT_EQ("Strict", setOut.getUTF8String());
        EXPECT_EQ("Strict", own.assetHandlingSetName.getUTF8String());
        ASSERT_TRUE(own.actionAppEnv);
        EXPECT_EQ(own.actionAppEnv, own.appEnv);
        EXPECT_NE(world.env, own.appEnv);

        ActionManagerInView named;
        ASSERT_EQ(1, init(named, emptyRecords(component), "Named", &setOut)) << takeError();
        EXPECT_TRUE(setOut.isEmpty());
        EXPECT_EQ("Strict", named.assetHandlingSetName.getUTF8String());
        EXPECT_FALSE(named.actionAppEnv);
      },
      preferencesWith({{"Own", {}, {}, {{kCatalogingSaver}}, 1, "Strict"},
                       {"Named", {}, {}, {kPlainSaver}, 0, "Strict"}}));
}

TEST(ActionManagerInit, ActionsThatCannotRunDoNotLoad) {
  const _GUID unknown = {0x0BADF00D, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  inActionsWorld(
      [](ActionsWorld&) {
        auto component = SuperCollectionClientDouble::make();
        for (const char* name : {"No saver", "Inactive packer", "Inactive saver", "Unknown packer", "Unknown"}) {
          ActionManagerInView manager;
          EXPECT_EQ(0, init(manager, emptyRecords(component), name)) << name;
          takeError();
        }
        // Processors are not looked up while loading.
        ActionManagerInView later;
        EXPECT_EQ(1, init(later, emptyRecords(component), "Unknown processor"))
            << takeError();
      },
      preferencesWith({{"No saver", {{kNeedyProcessor}}, {{kManifestPacker}}, {}},
                       {"Inactive packer", {}, {{kManifestPacker}}, {{kCatalogingSaver}}, 1, "Strict"},
                       {"Inactive saver", {}, {}, {kPlainSaver}, 1, "Strict"},
                       {"Unknown packer", {}, {{unknown}}, {kPlainSaver}},
                       {"Unknown processor", {{unknown}}, {}, {kPlainSaver}}}));
}

// The records' assets are opened unless the first processor says it works
// without them.
TEST(ActionManagerInit, AssetsAreResolvedUnlessTheFirstProcessorDoesWithout) {
  const _GUID unknown = {0x0BADF00D, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  const struct {
    const char* name;
    int resolve;
  } cases[] = {{"none", 1}, {"needy", 1}, {"fields", 0}, {"fields then needy", 0}, {"unknown", 1}, {"saver", 1}};
  inActionsWorld(
      [&](ActionsWorld&) {
        auto component = SuperCollectionClientDouble::make();
        for (const auto& c : cases) {
          ActionManagerInView manager;
          ASSERT_EQ(1, init(manager, emptyRecords(component), c.name)) << c.name;
          EXPECT_EQ(c.resolve, manager.needsToResolveAssetAccess()) << c.name;
          EXPECT_EQ(0u, takeError()) << c.name;
        }
      },
      preferencesWith({{"none", {}, {}, {kPlainSaver}},
                       {"needy", {{kNeedyProcessor}}, {}, {kPlainSaver}},
                       {"fields", {{kFieldProcessor}}, {}, {kPlainSaver}},
                       {"fields then needy", {{kFieldProcessor}, {kNeedyProcessor}}, {}, {kPlainSaver}},
                       {"unknown", {{unknown}}, {}, {kPlainSaver}},
                       {"saver", {{kSaver}}, {}, {kPlainSaver}}}));
}

// ---- Runs over the records of a real local catalog

namespace {

// A local catalog whose records have the given file formats and asset
// references to files of the world's folder ("" for none stored), the
// multi-catalog collection of its records over the component double, and
// the catalog's ID.
struct RecordsOfFiles {
  struct tRecord {
    const char* format;
    const char* file;
  };

  RecordsOfFiles(ActionsWorld& world, const std::vector<tRecord>& records)
      : client(catalogs.create()), catalog(localCatalog(client)) {
    EXPECT_EQ(1, catalog->getID(&catalogID));
    CInterfacePtr<ITable> table = engineTable(client);
    const unsigned format = recordsFieldID(catalog, g_fidFormatIdentifier);
    std::vector<int> ids;
    for (const tRecord& row : records) {
      CInterfacePtr<IRecord> record;
      int id = 0;
      EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
      if (*row.format) {
        EXPECT_EQ(kcomSuccess, record->putString(format, CXString(row.format)));
      }
      EXPECT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
      ids.push_back(id);
      component->items.push_back({catalogID, id});
    }
    // The records log their usage where the catalog keeps a history.
    addEngineField(table, g_fidAssetUsageHistory);
    addEngineField(table, g_fidAssetLastUsageDate, tFieldType{4u, CXString()});
    makeCollections(world);
    for (size_t index = 0; index < records.size(); ++index)
      if (*records[index].file) referTo(world, ids[index], records[index].file);
  }
  ~RecordsOfFiles() {
    if (multi) multi->reset();
  }

  // The records collection over counted clients, and the multi-catalog
  // record collection with it as its member.
  void makeCollections(ActionsWorld& world) {
    CInterfacePtr<IQuery> query;
    CInterfacePtr<ICollectionClient> collection;
    CInterfacePtr<ITableClient> table;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
    EXPECT_EQ(kcomSuccess, query->setTable("AssetRecords"));
    EXPECT_EQ(kcomSuccess, query->setSpecial(kQueryFindAll));
    ASSERT_EQ(kcomSuccess, client->createCollection(query, &collection)) << takeError();
    ASSERT_EQ(kcomSuccess, client->getTable(CXString("AssetRecords"), &table)) << takeError();
    counting = new CountingCollectionClient(collection);
    counting->Release();
    CInterfacePtr<CountingTableClient> countingTable(new CountingTableClient(table));
    countingTable->Release();
    CRecordItemCollection* made = nullptr;
    ASSERT_EQ(1, CRecordItemCollection::newObject(world.session, catalog, counting, countingTable, -2, &made))
        << takeError();
    members = made;
    made->Release();
    CMultiRecordItemCollection* multiRecords = nullptr;
    ASSERT_EQ(1, CMultiRecordItemCollection::newObject(component, &multiRecords)) << takeError();
    multi = multiRecords;
    multiRecords->Release();
    EXPECT_EQ(1, multi->addItemCollection(members)) << takeError();
  }

  int usages() const { return counting ? counting->calls("logUsage") : -1; }

  // Stores the reference of the world's file `file` in the record `id`.
  void referTo(ActionsWorld& world, int id, const char* file) {
    CInterfacePtr<CItem> item;
    CInterfacePtr<CAssetReference> reference;
    ASSERT_EQ(1, multi->getItemByID(catalogID, id, &item)) << takeError();
    ASSERT_EQ(1, CAssetReference::newObject(world.session, world.asset(file), 1, CXString(), &reference))
        << takeError();
    ASSERT_EQ(1, item->setAssetReferenceValue(g_fidAssetReference, reference)) << takeError();
    ASSERT_EQ(1, item->save()) << takeError();
  }

  LocalCatalogs catalogs;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CCatalog> catalog;
  int catalogID = 0;
  CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
  CInterfacePtr<CountingCollectionClient> counting;
  CInterfacePtr<CItemCollection> members;
  CInterfacePtr<CMultiItemCollection> multi;
};

// What a run ended with: its result and the error it left.
struct tOutcome {
  int result;
  unsigned error;
};

tOutcome run(CMultiItemCollection* records, const char* action, CAssetCollection** result = nullptr) {
  const int done = CActionManager::doAssetAction(records, CXString(action), nullptr, result);
  return {done, takeError()};
}

}  // namespace

TEST(ActionManagerRun, AnEmptyCollectionSucceedsWithAnEmptyResult) {
  inActionsWorld(
      [](ActionsWorld& world) {
        RecordsOfFiles records(world, {});
        CAssetCollection* result = nullptr;
        const tOutcome outcome = run(records.multi, "Archive", &result);
        EXPECT_EQ(1, outcome.result);
        EXPECT_EQ(0u, outcome.error);
        ASSERT_TRUE(result);
        CAssetCollection::CIterator* iterator = nullptr;
        ASSERT_EQ(1, result->iterator(&iterator));
        EXPECT_EQ(0, iterator->hasNext());
        iterator->Release();
        result->Release();
      },
      preferencesWith({{"Archive", {{kNeedyProcessor}}, {{kManifestPacker}}, {kPlainSaver}}}));
}

// The file format filter decides before the stages: mode 0 fails a record
// that does not match, mode 1 leaves it out (its asset still opened when
// assets are needed), modes 3 and others keep it for the stages.
TEST(ActionManagerRun, TheFormatFilterDecidesWhichRecordsReachTheStages) {
  const struct {
    const char* action;
    const char* file;
    tOutcome outcome;
  } cases[] = {
      {"mode 0", "a.jpg", {0, kFormatNotInAction}},
      {"mode 1", "a.jpg", {1, 0}},
      {"mode 1, asset missing", "", {0, 0}},
      {"mode 1, asset missing, fields only", "", {1, 0}},
      {"mode 3", "a.jpg", {1, 0}},
      {"mode 2", "a.jpg", {1, 0}},
      {"matching", "b.jpg", {1, 0}},
  };
  auto filtered = [](const char* name, int mode, const char* format, std::vector<tModule> processors = {}) {
    return tAction{name, processors, {}, {kPlainSaver}, 0, nullptr, 0, 1, {format}, mode};
  };
  inActionsWorld(
      [&](ActionsWorld& world) {
        for (const auto& c : cases) {
          RecordsOfFiles records(world, {{"TIFF", c.file}, {"TIFF", c.file}});
          const tOutcome outcome = run(records.multi, c.action);
          EXPECT_EQ(c.outcome.result, outcome.result) << c.action;
          // Only a run that succeeds logs its usage, on every record.
          EXPECT_EQ(c.outcome.result ? 2 : 0, records.usages()) << c.action;
          if (c.outcome.error) {
            EXPECT_EQ(c.outcome.error, outcome.error) << c.action;
          }
        }
      },
      preferencesWith({filtered("mode 0", 0, "JPEG"), filtered("mode 1", 1, "JPEG"),
                       filtered("mode 1, asset missing", 1, "JPEG"),
                       filtered("mode 1, asset missing, fields only", 1, "JPEG", {{kFieldProcessor}}),
                       filtered("mode 3", 3, "JPEG"), filtered("mode 2", 2, "JPEG"),
                       filtered("matching", 0, "TIFF")}));
}

// With 'OnEr' the run is silent and the thread's mode comes back; a
// failing record is dropped and the others go on.
TEST(ActionManagerRun, ContinuingAfterErrorsSilencesTheRunAndRestoresTheMode) {
  tAction lenient = {"Lenient", {}, {}, {kPlainSaver}, 0, nullptr, 1, 1, {"JPEG"}, 0};
  inActionsWorld(
      [&](ActionsWorld& world) {
        RecordsOfFiles records(world, {{"TIFF", "a.tif"}, {"JPEG", "b.jpg"}});
        const int mode = uerGetMode();
        const tOutcome outcome = run(records.multi, "Lenient");
        // The record that matches is saved.
        EXPECT_EQ(1, outcome.result);
        EXPECT_EQ(0u, outcome.error);
        EXPECT_EQ(mode, uerGetMode());
      },
      preferencesWith({lenient}));
}

// Over a served catalog the action's set is asked of the remote user for
// the catalog once while it is granted; refused, each record asks again,
// and the first fails the run with 22 unless the action goes on after
// errors. The records have no assets, which the lenient runs pass by.
TEST(ActionManagerRun, TheActionsSetIsAskedOfARemoteUserOncePerCatalogThatPasses) {
  constexpr unsigned kRefused = 22;
  const struct {
    const char* action;
    bool granted;
    int result;
    unsigned error;
    size_t asked;
  } cases[] = {
      {"Remote", false, 0, kRefused, 1},
      {"Remote lenient", false, 1, 0, 3},
      {"Remote lenient", true, 1, 0, 1},
  };
  const tModule anySaver = {CLSID_ANY_MODULE};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.granted ? " granted" : " refused"));
    const auto prepare = [&](ServedLogins& logins, CatalogClientDouble&) {
      CInterfacePtr<IPack> gamma = newRec();
      gamma->putString("SNam"_4cc, CXString("Gamma"));
      gamma->putLong("IDEF"_4cc, 1);
      logins.root.options.tree =
          sharedSets("AASt"_4cc,
                     {actionPack({"Remote", {}, {}, {anySaver}}),
                      actionPack({"Remote lenient", {}, {}, {anySaver}, 0, nullptr, 1})},
                     sharedSets("AHST"_4cc, {gamma}));
      logins.root.context.sets = {"Gamma"};
      if (c.granted) logins.root.context.sets.insert(c.action);
    };
    withServedCatalog(prepare, [&](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble& served) {
      ServedAssetStoreMgr managers;
      CInterfacePtr<CVelmoraSession> session;
      CInterfacePtr<CRecordItemCollection> records;
      ASSERT_EQ(1, catalog->getVelmoraSession(&session));
      ASSERT_EQ(1, catalog->newRecordItemCollection(1, &records)) << takeError();
      auto component = SuperCollectionClientDouble::make();
      for (const int id : addNamedRecords(catalog, served.real, 3)) component->items.push_back({3, id});
      CMultiRecordItemCollection* made = nullptr;
      CInterfacePtr<CServer> server;
      ASSERT_EQ(1, catalog->getServer(&server)) << takeError();
      ASSERT_EQ(1, CMultiRecordItemCollection::newObject(session, server, component, &made)) << takeError();
      CInterfacePtr<CMultiItemCollection> multi;
      multi = made;
      made->Release();
      ASSERT_EQ(1, multi->addItemCollection(records)) << takeError();
      uerResetError();
      logins.root.context.asked.clear();

      const tOutcome outcome = run(multi, c.action);
      EXPECT_EQ(c.result, outcome.result);
      EXPECT_EQ(c.error, outcome.error);
      const std::string question = "sets " + std::to_string("AASt"_4cc) + "@";
      size_t asked = 0;
      for (const std::string& line : logins.root.context.asked) asked += line.rfind(question, 0) == 0;
      EXPECT_EQ(c.asked, asked);
      multi->reset();
      // The environments go before their managers.
      session->clearAllAppEnvs();
    });
  }
}

namespace {

// The XML form of a record pack of text items and, when `version` is not
// negative, 'AVer'.
std::string parametersXML(const std::vector<std::pair<const char*, std::string>>& texts, int version = -1) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                    "<ns:record xmlns:ns=\"http://www.velmora.org/XML/ns/Package/1.0\">";
  for (const auto& [key, text] : texts) xml += std::string("<ns:string ns:key=\"") + key + "\">" + text + "</ns:string>";
  if (version >= 0) xml += "<ns:int32 ns:key=\"AVer\">" + std::to_string(version) + "</ns:int32>";
  return xml + "</ns:record>";
}

}  // namespace

// The parameters are checked, the source opened and its version chosen
// before the action loads; the stages come after.
TEST(ActionManagerConvert, TheParametersAndTheSourceComeFirst) {
  inActionsWorld(
      [](ActionsWorld& world) {
        RecordsOfFiles records(world, {{"JPEG", "a.jpg"}});
        CInterfacePtr<CItem> item;
        ASSERT_EQ(1, records.multi->getItemByID(records.catalogID, records.component->items[0].recordID, &item));
        CInterfacePtr<CAsset> target = world.asset("out/");
        const std::string source = world.path("a.jpg");
        const struct {
          const char* name;
          std::string parameters;
          unsigned error;
        } cases[] = {
            {"not a pack", "ANam=Archive", kBadArgument},
            {"no action", parametersXML({{"Path", source}}), kMissingKey},
            {"no path", parametersXML({{"ANam", "Archive"}}), kMissingKey},
            {"unknown action", parametersXML({{"ANam", "Nothing"}, {"Path", source}}), kUnknownSet},
            {"version the file lacks", parametersXML({{"ANam", "Archive"}, {"Path", source}}, 2), kNoVersions},
        };
        CAsset* result = nullptr;
        const CXString ready(parametersXML({{"ANam", "Archive"}, {"Path", source}}).c_str());
        EXPECT_EQ(0, CActionManager::convertAsset(world.env, nullptr, target, ready, &result));
        EXPECT_EQ(kBadArgument, takeError());
        EXPECT_EQ(0, CActionManager::convertAsset(world.env, item, nullptr, ready, &result));
        EXPECT_EQ(kBadArgument, takeError());
        EXPECT_EQ(0, CActionManager::doAssetAction(nullptr, CXString("Archive"), nullptr, nullptr));
        EXPECT_EQ(kBadArgument, takeError());
        for (const auto& c : cases) {
          EXPECT_EQ(0, CActionManager::convertAsset(world.env, item, target, CXString(c.parameters.c_str()), &result))
              << c.name;
          EXPECT_EQ(nullptr, result) << c.name;
          EXPECT_EQ(c.error, takeError()) << c.name;
        }
        // Then the stages run: the native file store saves the asset to the
        // target.
        ASSERT_EQ(1, CActionManager::convertAsset(world.env, item, target, ready, &result)) << takeError();
        ASSERT_TRUE(result);
        result->Release();
        EXPECT_TRUE(std::filesystem::exists(world.path("out/a.jpg")));
      },
      preferencesWith({{"Archive", {}, {}, {kPlainSaver}}}));
}

// ---- The stages

namespace {

// The "VelmoraAction_" entries of the temporary directory.
std::set<std::string> actionFolders() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("VelmoraAction_", 0) == 0) names.insert(name);
  }
  return names;
}

// The action folders that were not there `before` and are still there
// after a moment: other test programs running at the same time make and
// remove folders of their own in the shared temporary folder, and those go
// within moments, while a folder this process left stays.
std::set<std::string> actionFoldersLeftSince(const std::set<std::string>& before) {
  std::set<std::string> left;
  for (int polls = 0; polls < 100; ++polls) {
    left.clear();
    for (const std::string& name : actionFolders())
      if (!before.count(name)) left.insert(name);
    if (left.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return left;
}

std::vector<std::string> linesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// A module whose 'Parm' logs to `log` with further words `words`.
struct LoggingModule {
  std::string text;
  LoggingModule(const std::string& log, const std::string& words = "") : text("log=" + log + " " + words) {}
};

// Runs `action` over records of `rows` and checks that no folder of the
// run is left.
tOutcome runOver(ActionsWorld& world, const char* action, const std::vector<RecordsOfFiles::tRecord>& rows) {
  RecordsOfFiles records(world, rows);
  const std::set<std::string> before = actionFolders();
  const tOutcome outcome = run(records.multi, action);
  EXPECT_EQ(std::set<std::string>(), actionFoldersLeftSince(before)) << action;
  return outcome;
}

const std::vector<RecordsOfFiles::tRecord> kThreeJPEGs = {{"JPEG", "a.jpg"}, {"JPEG", "b.jpg"}, {"JPEG", "c.jpg"}};

}  // namespace

// Each record runs through the whole chain of three before the next; each
// step frees its temporary input, so no more than two results of a record
// live at once; the saver gets the processed assets in record order.
TEST(ActionManagerStages, ProcessorsRunTheWholeChainPerRecordAndFreeTheirInputs) {
  TestFolder logs;
  const std::string processed = logs.resolvedRoot() + "/processed.log";
  const std::string saved = logs.resolvedRoot() + "/saved.log";
  const std::string chainParm = "log=" + processed;
  const std::string saverParm = "log=" + saved;
  inActionsWorld(
      [&](ActionsWorld& world) {
        const tOutcome outcome = runOver(world, "Chain", kThreeJPEGs);
        EXPECT_EQ(1, outcome.result);
        EXPECT_EQ(0u, outcome.error);
        std::vector<std::string> steps;
        for (const char* record : {"a.jpg", "b.jpg", "c.jpg"}) {
          const std::string name(record);
          steps.insert(steps.end(), {name + " first=1 live=1", name + ".p first=0 live=2", name + ".p.p first=0 live=2"});
        }
        EXPECT_EQ(steps, linesOf(processed));
        EXPECT_EQ((std::vector<std::string>{"a.jpg.p.p.p", "b.jpg.p.p.p", "c.jpg.p.p.p"}), linesOf(saved));
        // The records' own files stay.
        for (const char* file : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_TRUE(std::filesystem::exists(world.path(file)));
      },
      preferencesWith({{"Chain",
                        {{kNeedyProcessor, chainParm.c_str()},
                         {kNeedyProcessor, chainParm.c_str()},
                         {kNeedyProcessor, chainParm.c_str()}},
                        {},
                        {{kSaver, saverParm.c_str()}}}}));
}

// A failing chain: with 'OnEr' the record goes on unprocessed, without it
// the run fails and nothing is saved; a result the processor does not call
// temporary stays; a temporary result placed beside the record's file goes
// alone, its folder untouched; a processor that packages packages each
// asset alone.
TEST(ActionManagerStages, FailingKeptAndForeignResults) {
  TestFolder logs;
  const std::string saved = logs.resolvedRoot() + "/saved.log";
  const std::string saverParm = "log=" + saved;
  const struct {
    const char* action;
    tOutcome outcome;
    std::vector<std::string> saved;
  } cases[] = {
      {"Lenient", {1, 0}, {"a.jpg.p", "b.jpg", "c.jpg.p"}},
      {"Strict", {0, kModuleFailed}, {}},
      {"Keep", {1, 0}, {"a.jpg", "b.jpg", "c.jpg"}},
      {"Beside", {1, 0}, {"a.jpg.beside", "b.jpg.beside", "c.jpg.beside"}},
      {"Packing", {1, 0}, {"manifest.txt", "manifest.txt", "manifest.txt"}},
  };
  auto action = [&](const char* name, const char* words, int onError, const _GUID& module = kNeedyProcessor) {
    return tAction{name, {{module, words}}, {}, {{kSaver, saverParm.c_str()}}, 0, nullptr, onError};
  };
  inActionsWorld(
      [&](ActionsWorld& world) {
        for (const auto& c : cases) {
          std::filesystem::remove(saved);
          const tOutcome outcome = runOver(world, c.action, kThreeJPEGs);
          EXPECT_EQ(c.outcome.result, outcome.result) << c.action;
          if (!c.outcome.result) {
            EXPECT_EQ(c.outcome.error, outcome.error) << c.action;
          }
          EXPECT_EQ(c.saved, linesOf(saved)) << c.action;
          for (const char* file : {"a.jpg", "b.jpg", "c.jpg"}) {
            EXPECT_TRUE(std::filesystem::exists(world.path(file))) << c.action;
            EXPECT_FALSE(std::filesystem::exists(world.path(file) + ".beside")) << c.action;
          }
        }
      },
      preferencesWith({action("Lenient", "fail=b.jpg", 1), action("Strict", "fail=b.jpg", 0),
                       action("Keep", "keep", 0), action("Beside", "beside", 0),
                       action("Packing", "", 0, kPackingProcessor)}));
}

// Packers run after the last record: a second packer packages the first
// package alone and the first goes; a failing packer passes nothing on;
// with error mode 3 the records that do not match go to the saver beside
// the package, and a packer with nothing to package makes none.
TEST(ActionManagerStages, PackersPackageTheProcessedAssetsOnce) {
  TestFolder logs;
  const std::string saved = logs.resolvedRoot() + "/saved.log";
  const std::string saverParm = "log=" + saved + " copy=" + logs.resolvedRoot();
  const std::string manifest = logs.resolvedRoot() + "/manifest.txt";
  const std::vector<RecordsOfFiles::tRecord> mixed = {{"JPEG", "a.jpg"}, {"TIFF", "b.tif"}};
  const std::vector<RecordsOfFiles::tRecord> tiffs = {{"TIFF", "b.tif"}};
  const struct {
    const char* action;
    const std::vector<RecordsOfFiles::tRecord>& records;
    int result;
    std::vector<std::string> saved;
    std::vector<std::string> manifest;
  } cases[] = {
      {"Two packers", kThreeJPEGs, 1, {"manifest.txt"}, {"Parm=second", "manifest.txt"}},
      {"Failing packer", kThreeJPEGs, 0, {}, {}},
      {"Beside the package", mixed, 1, {"manifest.txt", "b.tif"}, {"Parm=first", "a.jpg"}},
      {"Nothing to package", tiffs, 1, {"b.tif"}, {}},
  };
  const tModule saver = {kSaver, saverParm.c_str()};
  auto mode3 = [&](const char* name) {
    return tAction{name, {}, {{kManifestPacker, "first"}}, {saver}, 0, nullptr, 0, 1, {"JPEG"}, 3};
  };
  inActionsWorld(
      [&](ActionsWorld& world) {
        for (const auto& c : cases) {
          std::filesystem::remove(saved);
          std::filesystem::remove(manifest);
          const tOutcome outcome = runOver(world, c.action, c.records);
          EXPECT_EQ(c.result, outcome.result) << c.action << " " << outcome.error;
          EXPECT_EQ(c.saved, linesOf(saved)) << c.action;
          EXPECT_EQ(c.manifest, linesOf(manifest)) << c.action;
        }
      },
      preferencesWith({{"Two packers", {}, {{kManifestPacker, "first"}, {kManifestPacker, "second"}}, {saver}},
                       {"Failing packer", {}, {{kManifestPacker, "first"}, {kManifestPacker, "fail"}}, {saver}},
                       mode3("Beside the package"), mode3("Nothing to package")}));
}

// The application folder's ZIP packer as an action's packer: the three
// cataloged files go into one archive under the placeholder name, and the
// saver gets that archive alone.
TEST(ActionManagerStages, TheZipPackerPacksTheRecordsIntoOneArchive) {
  TestFolder out;
  const std::string saved = out.resolvedRoot() + "/saved.log";
  const std::string saverParm = "log=" + saved + " copy=" + out.resolvedRoot();
  inActionsWorld(
      [&](ActionsWorld& world) {
        const tOutcome outcome = runOver(world, "Archive", kThreeJPEGs);
        ASSERT_EQ(1, outcome.result) << outcome.error;
        EXPECT_EQ((std::vector<std::string>{"$ZipTmp$.zip"}), linesOf(saved));
        // Single quotes keep the shell from expanding the placeholder's "$".
        const std::string archive = "'" + out.resolvedRoot() + "/$ZipTmp$.zip'";
        int status = -1;
        EXPECT_EQ("a.jpg\nb.jpg\nc.jpg\n", commandOutput("unzip -Z1 " + archive, &status));
        EXPECT_EQ(0, status);
        EXPECT_EQ("datadatadata", commandOutput("unzip -p " + archive + " a.jpg b.jpg c.jpg"));
      },
      preferencesWith({{"Archive", {}, {{CLSID_ZipPacker, ""}}, {{kSaver, saverParm.c_str()}}}}));
}

// One saver per run: the first level, a cataloging saver run as a plain
// one while there is no cataloging action; a failing saver fails the run.
TEST(ActionManagerStages, OnlyTheFirstSaverRuns) {
  TestFolder logs;
  const std::string first = "log=" + logs.resolvedRoot() + "/first.log";
  const std::string second = "log=" + logs.resolvedRoot() + "/second.log";
  inActionsWorld(
      [&](ActionsWorld& world) {
        EXPECT_EQ(1, runOver(world, "Two savers", kThreeJPEGs).result);
        EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}), linesOf(logs.resolvedRoot() + "/first.log"));
        EXPECT_FALSE(std::filesystem::exists(logs.resolvedRoot() + "/second.log"));
        const tOutcome failed = runOver(world, "Failing saver", kThreeJPEGs);
        EXPECT_EQ(0, failed.result);
        EXPECT_EQ(kModuleFailed, failed.error);
      },
      preferencesWith({{"Two savers", {}, {}, {{kCatalogingSaver, first.c_str()}, {kSaver, second.c_str()}}},
                       {"Failing saver", {}, {}, {{kSaver, "fail"}}}}));
}

// The saver's collection pairs each input with its record only when no
// packer ran, also a record passed beside the package: side-cars and
// packages have none.
TEST(ActionManagerStages, TheSaversInputsCarryTheirRecordsOnlyWithoutPackers) {
  TestFolder logs;
  const std::string saved = logs.resolvedRoot() + "/saved.log";
  const std::string saverParm = "items log=" + saved;
  const tModule saver = {kSaver, saverParm.c_str()};
  const std::vector<RecordsOfFiles::tRecord> jpegs = {{"JPEG", "a.jpg"}, {"JPEG", "b.jpg"}};
  const std::vector<RecordsOfFiles::tRecord> mixed = {{"JPEG", "a.jpg"}, {"TIFF", "b.tif"}};
  const struct {
    const char* action;
    const std::vector<RecordsOfFiles::tRecord>& records;
    // The saved lines; "<id>" stands for the next record's ID, in record
    // order.
    std::vector<std::string> saved;
  } cases[] = {
      {"Unprocessed", jpegs, {"a.jpg item=<id>", "a.xmp item=none", "b.jpg item=<id>"}},
      {"Processed", jpegs, {"a.jpg.p item=<id>", "b.jpg.p item=<id>"}},
      {"Beside the package", mixed, {"manifest.txt item=none", "b.tif item=none"}},
  };
  inActionsWorld(
      [&](ActionsWorld& world) {
        world.asset("a.xmp", "<x:xmpmeta/>");
        for (const auto& c : cases) {
          std::filesystem::remove(saved);
          RecordsOfFiles records(world, c.records);
          ASSERT_EQ(1, run(records.multi, c.action).result) << c.action;
          std::vector<std::string> expected;
          size_t record = 0;
          for (std::string line : c.saved) {
            const size_t at = line.find("<id>");
            if (at != std::string::npos)
              line.replace(at, 4, std::to_string(records.component->items.at(record++).recordID));
            expected.push_back(line);
          }
          EXPECT_EQ(expected, linesOf(saved)) << c.action;
        }
      },
      preferencesWith({{"Unprocessed", {}, {}, {saver}},
                       {"Processed", {{kNeedyProcessor}}, {}, {saver}},
                       {"Beside the package", {}, {{kManifestPacker}}, {saver}, 0, nullptr, 0, 1, {"JPEG"}, 3}}));
}

// Without an own set each record's processors come from its catalog's
// environment and the packers and the saver from the session's default
// one, whatever set the action names; with an own set, all from it.
TEST(ActionManagerStages, AnOwnAssetHandlingSetServesEveryStage) {
  TestFolder logs;
  const std::string saved = logs.resolvedRoot() + "/saved.log";
  const std::string saverParm = "log=" + saved;
  const tModule saver = {kSaver, saverParm.c_str()};
  const struct {
    const char* action;
    int result;
    std::vector<std::string> saved;
  } cases[] = {
      {"Own set without the processor", 0, {}},
      {"Named set without the processor", 1, {"a.jpg.p"}},
      {"Named set without the packer", 1, {"manifest.txt"}},
  };
  inActionsWorld(
      [&](ActionsWorld& world) {
        for (const auto& c : cases) {
          std::filesystem::remove(saved);
          const tOutcome outcome = runOver(world, c.action, {{"JPEG", "a.jpg"}});
          EXPECT_EQ(c.result, outcome.result) << c.action;
          if (!c.result) {
            EXPECT_EQ(kInactive, outcome.error) << c.action;
          }
          EXPECT_EQ(c.saved, linesOf(saved)) << c.action;
        }
      },
      preferencesWith({{"Own set without the processor", {{kNeedyProcessor}}, {}, {saver}, 1, "Without needy"},
                       {"Named set without the processor", {{kNeedyProcessor}}, {}, {saver}, 0, "Without needy"},
                       {"Named set without the packer", {}, {{kManifestPacker}}, {saver}, 0, "Strict"}}));
}

namespace {

CInterfacePtr<IPackSDK> zipParameters(const char* parm) {
  CInterfacePtr<IPack> pack = newRec();
  if (parm) pack->putString("Parm"_4cc, CXString(parm));
  CInterfacePtr<IPackSDK> parameters;
  EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&parameters)));
  return parameters;
}

}  // namespace

// The ZIP packer always writes to the placeholder name; other modules keep
// their text.
TEST(ActionManagerStages, TheZipPackerWritesToThePlaceholder) {
  const struct {
    const _GUID* module;
    const char* parm;
    const char* expected;
  } cases[] = {
      {&CLSID_ZipPacker, "", "ZipFile=\"$ZipTmp$\" "},
      {&CLSID_ZipPacker, nullptr, "ZipFile=\"$ZipTmp$\" "},
      {&CLSID_ZipPacker, "Level=9 ZipFile=\"\" Crypt=0", "Level=9 ZipFile=\"$ZipTmp$\" Crypt=0"},
      {&CLSID_ZipPacker, "ZipFile=\"out.zip\"", "ZipFile=\"out.zip\""},
      {&CLSID_ZipPacker, "ZipFile=out.zip Level=9", "ZipFile=out.zip Level=9"},
      {&CLSID_ZipPacker, "Level=9", "ZipFile=\"$ZipTmp$\" Level=9"},
      {&kManifestPacker, "", ""},
  };
  inActionsWorld([&](ActionsWorld&) {
    ActionManagerInView manager;
    for (const auto& c : cases) {
      CInterfacePtr<IPackSDK> parameters = zipParameters(c.parm);
      EXPECT_EQ(1, manager.validateParameters(*c.module, parameters)) << c.expected;
      EXPECT_EQ(c.expected, parmOf(parameters)) << (c.parm ? c.parm : "no Parm");
    }
    CInterfacePtr<IPackSDK> none;
    EXPECT_EQ(1, manager.validateParameters(CLSID_ZipPacker, none));
  });
}

namespace {

struct tSelection {
  int calls = 0;
  int titleStringID = 0;
  unsigned candidates = 0;
  int answer = 1;
};
tSelection g_selection;

int selectLast(CStdVector<tModuleSelectorEntry>& candidates, tModuleSelectorEntry* selected, int titleStringID,
               int) {
  ++g_selection.calls;
  g_selection.titleStringID = titleStringID;
  g_selection.candidates = candidates.size();
  if (g_selection.answer) candidates.get(candidates.size() - 1, selected);
  return g_selection.answer;
}

}  // namespace

// A choice among several modules of the kind goes to the selector; a
// selector that declines cancels the run; without one the choice fails
// with an error of its own.
TEST(ActionManagerStages, ModulesOfAnyModuleLevelsAreChosen) {
  inActionsWorld([](ActionsWorld& world) {
    constexpr unsigned kNoModuleSelector = 51008;
    auto component = SuperCollectionClientDouble::make();
    ActionManagerInView manager;
    ASSERT_EQ(1, manager.Init(emptyRecords(component), nullptr, nullptr, nullptr)) << takeError();
    CStdVector<tModuleSelectorEntry> savers;
    ASSERT_EQ(1, CActionManager::GetModuleList(world.env, kSaverModules, savers)) << takeError();
    std::vector<_GUID> saverIDs;
    for (unsigned index = 0; index < savers.size(); ++index) {
      tModuleSelectorEntry entry;
      savers.get(index, &entry);
      saverIDs.push_back(entry.moduleID);
    }
    EXPECT_NE(saverIDs.end(), std::find(saverIDs.begin(), saverIDs.end(), kSaver));
    EXPECT_EQ(saverIDs.end(), std::find(saverIDs.begin(), saverIDs.end(), kNeedyProcessor));

    _GUID chosen = CLSID_ANY_MODULE;
    int canceled = 0;
    EXPECT_EQ(0, manager.AskForModule(kSaverModules, 51007, chosen, &canceled));
    EXPECT_EQ(kNoModuleSelector, takeError());
    EXPECT_EQ(0, canceled);

    manager.SetShowModuleListDialog(selectLast);
    EXPECT_EQ(1, manager.AskForModule(kSaverModules, 51007, chosen, &canceled)) << takeError();
    EXPECT_TRUE(chosen == saverIDs.back());
    EXPECT_EQ(1, g_selection.calls);
    EXPECT_EQ(51007, g_selection.titleStringID);
    EXPECT_EQ(savers.size(), g_selection.candidates);

    g_selection.answer = 0;
    chosen = CLSID_ANY_MODULE;
    EXPECT_EQ(0, manager.AskForModule(kProcessorModules, 51005, chosen, &canceled));
    EXPECT_EQ(1, canceled);
    EXPECT_TRUE(chosen == CLSID_ANY_MODULE);
  }, preferencesWith({}));
}

// The one module of its kind is taken without asking: a run with no
// selector goes through, and a selector is not called; the module taken
// must be active in the run's environment.
TEST(ActionManagerStages, TheOnlyModuleOfItsKindIsTakenWithoutAsking) {
  TestFolder logs;
  const std::string saved = logs.resolvedRoot() + "/saved.log";
  const std::string saverParm = "log=" + saved;
  inActionsWorld(
      [&](ActionsWorld& world) {
        // Environments made from now on know one packer, the manifest
        // packer: the application folder's packers (the ZIP packer, the PDF
        // page merge) go too, once the first list has registered the
        // folder's modules (which happens once a process).
        CStdVector<tModuleSelectorEntry> packers;
        ASSERT_EQ(1, CActionManager::GetModuleList(world.env, kPackerModules, packers)) << takeError();
        ASSERT_EQ(1, comregUnregister(&kPackingProcessor));
        ASSERT_EQ(1, comregUnregister(&CLSID_ZipPacker));
        for (unsigned index = 0; index < packers.size(); ++index) {
          tModuleSelectorEntry entry;
          ASSERT_EQ(1, packers.get(index, &entry));
          if (entry.moduleID != kManifestPacker) comregUnregister(&entry.moduleID);
        }
        world.env = nullptr;
        world.session->clearAllAppEnvs();
        ASSERT_EQ(1, world.session->getDefaultDefaultAppEnv(&world.env)) << takeError();
        ASSERT_EQ(1, CActionManager::GetModuleList(world.env, kPackerModules, packers)) << takeError();
        ASSERT_EQ(1u, packers.size());

        EXPECT_EQ(1, runOver(world, "Any packer", kThreeJPEGs).result) << takeError();
        EXPECT_EQ((std::vector<std::string>{"manifest.txt"}), linesOf(saved));
        // The level loads, as its module is chosen while the run goes; then
        // the one packer there is is not active in the action's own set.
        std::filesystem::remove(saved);
        const tOutcome inactive = runOver(world, "Any packer of its own set", kThreeJPEGs);
        EXPECT_EQ(0, inactive.result);
        EXPECT_EQ(kInactive, inactive.error);
        EXPECT_FALSE(std::filesystem::exists(saved));

        auto component = SuperCollectionClientDouble::make();
        ActionManagerInView manager;
        ASSERT_EQ(1, manager.Init(emptyRecords(component), nullptr, nullptr, nullptr)) << takeError();
        manager.SetShowModuleListDialog(selectLast);
        g_selection = tSelection();
        _GUID chosen = CLSID_ANY_MODULE;
        int canceled = 0;
        EXPECT_EQ(1, manager.AskForModule(kPackerModules, 51006, chosen, &canceled)) << takeError();
        EXPECT_TRUE(chosen == kManifestPacker);
        EXPECT_EQ(0, g_selection.calls);
        EXPECT_EQ(0, canceled);
      },
      preferencesWith({{"Any packer", {}, {{CLSID_ANY_MODULE}}, {{kSaver, saverParm.c_str()}}},
                       {"Any packer of its own set", {}, {{CLSID_ANY_MODULE}}, {{kCatalogingSaver}}, 1, "Strict"}}));
}

// A progress object that cancels after the second record: the third is not
// started, nothing made is left, the run reports the cancel and the packers
// and the saver refuse to run.
TEST(ActionManagerStages, ACancelAfterTheSecondRecordStopsTheRun) {
  TestFolder logs;
  const std::string processed = logs.resolvedRoot() + "/processed.log";
  const std::string parm = "log=" + processed;
  inActionsWorld(
      [&](ActionsWorld& world) {
        RecordsOfFiles records(world, kThreeJPEGs);
        ActionManagerInView manager;
        ASSERT_EQ(1, init(manager, records.multi, "Chain")) << takeError();
        CStdVector<tSingleAssetData> inputs;
        for (size_t index = 0; index < kThreeJPEGs.size(); ++index) {
          tSingleAssetData input;
          ASSERT_EQ(1, records.multi->getItemByID(records.catalogID, records.component->items[index].recordID,
                                                  &input.item));
          input.asset = world.asset(kThreeJPEGs[index].file);
          inputs.add(input);
        }
        const std::set<std::string> before = actionFolders();
        TestProgress progress;
        progress.cancelAtCall = 2;
        CStdVector<tSingleAssetData> out;
        int canceled = 0;
        EXPECT_EQ(0, manager.applyProcessors(nullptr, inputs, &progress, &out, &canceled));
        EXPECT_EQ(1u, takeError());
        EXPECT_EQ(1, canceled);
        EXPECT_EQ(2ull, progress.position);
        EXPECT_EQ(0u, out.size());
        EXPECT_EQ((std::vector<std::string>{"a.jpg first=1 live=1", "a.jpg.p first=0 live=2", "b.jpg first=1 live=1",
                                            "b.jpg.p first=0 live=2"}),
                  linesOf(processed));
        EXPECT_EQ(std::set<std::string>(), actionFoldersLeftSince(before));
        CStdVector<tSingleAssetData> packed;
        EXPECT_EQ(0, manager.applyPackagers(inputs, &packed));
        EXPECT_EQ(0, manager.applySavers(inputs, nullptr, nullptr));
      },
      preferencesWith({{"Chain", {{kNeedyProcessor, parm.c_str()}, {kNeedyProcessor, parm.c_str()}}, {}, {kPlainSaver}}}));
}

// Side-cars follow their asset: into the saver's collection after it, and
// into a package as one bundle with it.
TEST(ActionManagerStages, SideCarsFollowTheirAsset) {
  TestFolder logs;
  const std::string saved = logs.resolvedRoot() + "/saved.log";
  const std::string saverParm = "log=" + saved + " copy=" + logs.resolvedRoot();
  const tModule saver = {kSaver, saverParm.c_str()};
  inActionsWorld(
      [&](ActionsWorld& world) {
        world.asset("a.xmp", "<x:xmpmeta/>");
        EXPECT_EQ(1, runOver(world, "Save", {{"JPEG", "a.jpg"}, {"JPEG", "b.jpg"}}).result);
        EXPECT_EQ((std::vector<std::string>{"a.jpg", "a.xmp", "b.jpg"}), linesOf(saved));
        std::filesystem::remove(saved);
        EXPECT_EQ(1, runOver(world, "Package", {{"JPEG", "a.jpg"}, {"JPEG", "b.jpg"}}).result);
        EXPECT_EQ((std::vector<std::string>{"manifest.txt"}), linesOf(saved));
        EXPECT_EQ((std::vector<std::string>{"Parm=", "a.jpg", "b.jpg"}), linesOf(logs.resolvedRoot() + "/manifest.txt"));
      },
      preferencesWith({{"Save", {}, {}, {saver}}, {"Package", {}, {{kManifestPacker, ""}}, {saver}}}));
}

// A temporary result outside the run's folders goes alone: a collection
// result with its members, the folder around it untouched; a result that
// is not temporary is never deleted.
TEST(ActionManagerStages, TemporaryResultsElsewhereGoWithoutTheirSurroundings) {
  inActionsWorld([](ActionsWorld& world) {
    world.asset("keep.txt");
    CInterfacePtr<IAssetAccess> main;
    CInterfacePtr<IAssetAccess> sideCar;
    ASSERT_EQ(1, world.asset("r.jpg")->checkConsistency(nullptr, &main));
    ASSERT_EQ(1, world.asset("r.xmp")->checkConsistency(nullptr, &sideCar));
    CStdPtrVector<IAssetAccess*> members;
    members.add(sideCar);
    CInterfacePtr<IAssetAccess> bundle;
    ASSERT_EQ(1, CCollectionAssetAccess::newObject(main, members, &bundle)) << takeError();
    ActionManagerInView manager;
    tSingleAssetData kept;
    ASSERT_EQ(1, CAsset::newObject(world.session, world.session, nullptr, bundle, 1, &kept.asset));
    manager.deleteAssetAndContainer(kept);
    EXPECT_TRUE(std::filesystem::exists(world.path("r.xmp")));
    tSingleAssetData temporary = kept;
    temporary.isTemporary = 1;
    const int mode = uerGetMode();
    manager.deleteAssetAndContainer(temporary);
    EXPECT_EQ(mode, uerGetMode());
    EXPECT_FALSE(std::filesystem::exists(world.path("r.xmp")));
    EXPECT_FALSE(std::filesystem::exists(world.path("r.jpg")));
    EXPECT_TRUE(std::filesystem::exists(world.path("keep.txt")));
    // A second time there is nothing left to delete, and nothing is said.
    takeError();
    manager.deleteAssetAndContainer(temporary);
    EXPECT_EQ(0u, takeError());
  });
}

// ---- Cataloging the saver's copies

namespace {

// Names each record of `records` "source <id>" and answers "<id> source
// <id>" per record, in record order.
std::vector<std::string> nameSources(RecordsOfFiles& records) {
  std::vector<std::string> expected;
  for (const tItemIdentifier& source : records.component->items) {
    CInterfacePtr<CItem> item;
    EXPECT_EQ(1, records.multi->getItemByID(source.catalogID, source.recordID, &item)) << takeError();
    if (!item) continue;
    const std::string name = "source " + std::to_string(source.recordID);
    EXPECT_EQ(1, item->setStringValue(g_fidAssetName, CXString(name.c_str()))) << takeError();
    EXPECT_EQ(1, item->save()) << takeError();
    expected.push_back(std::to_string(source.recordID) + " " + name);
  }
  return expected;
}

// The records of the catalog of `records` after a run: their count, and
// "<id> <name>" of every source record a record is tied to, sorted.
std::vector<std::string> tiedSources(RecordsOfFiles& records, int* count) {
  CInterfacePtr<CItemCollection> all;
  CStdVector<int> ids;
  std::vector<std::string> relations;
  EXPECT_EQ(1, records.catalog->newItemCollection(CXString("AssetRecords"), 1, &all)) << takeError();
  if (!all || !all->countItems(count, nullptr) || !all->getItemIDs(0, *count, &ids)) return relations;
  for (unsigned index = 0; index < ids.size(); ++index) {
    int id = 0;
    CInterfacePtr<CItem> record;
    CInterfacePtr<CAssetXRefFieldValue> references;
    CStdSet<int> sources;
    CStdMap<int, CXString> names;
    if (!ids.get(index, &id) || !all->getItemByID(id, &record) ||
        !record->getAssetXRefValue(g_fidContainerAssets, &references) ||
        !references->getReferences(ID_AssetRelationHasVariant, &sources) ||
        !references->getReferencedItemNames(sources, &names)) {
      ADD_FAILURE() << "record " << id << ": " << takeError();
      continue;
    }
    CStdSet<int>::CIterator it;
    sources.iterator(&it);
    for (int source = 0; it.next(&source);) {
      CXString name;
      names.get(source, &name);
      relations.push_back(std::to_string(source) + " " + utf8Of(name));
    }
  }
  std::sort(relations.begin(), relations.end());
  return relations;
}

}  // namespace

// An action over records hands the cataloging saver a working catalog
// asset action: the copies become records of the catalog, each tied to the
// record it was copied from.
TEST(ActionManagerStages, TheCatalogingSaverCatalogsItsCopiesTiedToTheirSources) {
  TestFolder copies;
  const std::string parm = "copy=" + copies.resolvedRoot() + " catalog=Photos";
  OptionsDouble options;
  giveDefaultAssetHandlingSet(&options, 0, {}, {});
  CInterfacePtr<IPack> preferences =
      sharedSets("AASt"_4cc, {actionPack({"Copy", {}, {}, {{kCatalogingSaver, parm.c_str()}}})}, options.tree);
  inActionsWorld(
      [&](ActionsWorld& world) {
        const osFileSpec filter(BMP_IMPORT_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&filter));
        for (const char* file : {"a.bmp", "b.bmp"}) world.asset(file, onePixelBMP());
        RecordsOfFiles records(world, {{"BMP", "a.bmp"}, {"BMP", "b.bmp"}});
        const std::vector<std::string> expected = nameSources(records);
        ASSERT_EQ(1, CActionManager::doAssetAction(records.multi, CXString("Copy"), nullptr, nullptr)) << takeError();
        int count = 0;
        EXPECT_EQ(expected, tiedSources(records, &count));
        EXPECT_EQ(4, count);
      },
      preferences);
}

// The native file store as the saver: it copies the records' assets into
// its folder, and the catalog asset action makes the copies records tied to
// their sources.
TEST(ActionManagerStages, TheNativeFileStoreSavesAndCatalogsTheCopies) {
  TestFolder copies;
  CInterfacePtr<IPack> folder = newRec();
  folder->putString("Path"_4cc, CXString(copies.resolvedRoot().c_str()));
  CInterfacePtr<IPack> cataloging = newRec();
  cataloging->putString("CatN"_4cc, CXString("Photos"));
  CInterfacePtr<IPack> conf = newRec();
  conf->putPack("UPrm"_4cc, folder);
  conf->putBool("CatA"_4cc, 1);
  conf->putPack("CatS"_4cc, cataloging);
  CInterfacePtr<IPack> action = actionPack({"Save", {}, {}, {{CLSID_MultiPlatformFileStore}}});
  CInterfacePtr<IPack> savers, saver;
  ASSERT_EQ(kcomSuccess, action->getPack("AASa"_4cc, &savers));
  ASSERT_EQ(kcomSuccess, savers->getIndPack(0, &saver));
  saver->putPack("Conf"_4cc, conf);
  savers->deleteIndItem(0);
  savers->appendPack(saver);
  action->putPack("AASa"_4cc, savers);
  OptionsDouble options;
  giveDefaultAssetHandlingSet(&options, 0, {}, {});
  CInterfacePtr<IPack> preferences = sharedSets("AASt"_4cc, {action}, options.tree);
  inActionsWorld(
      [&](ActionsWorld& world) {
        for (const char* path : {BMP_IMPORT_MODULE, MULTI_PLATFORM_FILE_STORE_MODULE}) {
          const osFileSpec module(path);
          ASSERT_EQ(1, comregRegisterModule(&module));
        }
        // The environments made from now on load the store.
        world.env = nullptr;
        world.session->clearAllAppEnvs();
        ASSERT_EQ(1, world.session->getDefaultDefaultAppEnv(&world.env)) << takeError();
        for (const char* file : {"a.bmp", "b.bmp", "c.bmp"}) world.asset(file, onePixelBMP());
        RecordsOfFiles records(world, {{"BMP", "a.bmp"}, {"BMP", "b.bmp"}, {"BMP", "c.bmp"}});
        const std::vector<std::string> expected = nameSources(records);
        ASSERT_EQ(1, CActionManager::doAssetAction(records.multi, CXString("Save"), nullptr, nullptr)) << takeError();
        std::vector<std::string> saved;
        for (const auto& entry : std::filesystem::directory_iterator(copies.resolvedRoot()))
          saved.push_back(entry.path().filename().string());
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ((std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}), saved);
        int count = 0;
        EXPECT_EQ(expected, tiedSources(records, &count));
        EXPECT_EQ(6, count);

        // A target folder takes the saver's place; without the cataloging
        // marker nothing is cataloged.
        CInterfacePtr<CAsset> target = world.asset("out/");
        ASSERT_EQ(1, CActionManager::doAssetAction(records.multi, CXString("Save"), target, nullptr)) << takeError();
        saved.clear();
        for (const auto& entry : std::filesystem::directory_iterator(world.path("out")))
          saved.push_back(entry.path().filename().string());
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ((std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}), saved);
        tiedSources(records, &count);
        EXPECT_EQ(6, count);
      },
      preferences);
}
