// The catalog asset action over real local catalogs "Sample" and "Other" of
// the actions world (ActionsWorld.h): produced files of the world's folder,
// mapped to source records that name their assets, are cataloged by runs of
// their own and tied to their sources.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CActionCataloger.h"
#include "CAssetAccessCollections.h"
#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CStdMap.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IPackSDK.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "assetrefs/ActionsWorld.h"
#include "assetrefs/OnePixelBitmap.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "session/ClassLibraryErrors.h"
#include "support/PackObjects.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// Runs `body` in a world whose options hold the user's entry and the
// default set, which the user may use, and whose filters read BMP files.
void inCatalogerWorld(const std::function<void(ActionsWorld&)>& body) {
  OptionsDouble options;
  giveDefaultAssetHandlingSet(&options, 0, {}, {});
  inActionsWorld(
      [&](ActionsWorld& world) {
        const osFileSpec filter(BMP_IMPORT_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&filter));
        body(world);
      },
      options.tree);
}

// A catalog of the world with all its records.
struct Catalog {
  Catalog(LocalCatalogs& catalogs, const char* file) : client(catalogs.create(file)), catalog(localCatalog(client)) {
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &records)) << takeError();
  }

  // A saved record whose asset name is `assetName` (none when empty) and
  // whose record name is `recordName`.
  CInterfacePtr<CItem> source(const std::string& assetName, const std::string& recordName = std::string()) {
    CInterfacePtr<CItem> item;
    EXPECT_EQ(1, records->createItem(CXString(), &item)) << takeError();
    if (!item) return item;
    for (const auto& [field, value] :
         {std::pair{&g_fidAssetName, assetName}, std::pair{&g_fidRecordName, recordName}}) {
      if (!value.empty()) {
        EXPECT_EQ(1, item->setStringValue(*field, CXString(value.c_str()))) << takeError();
      }
    }
    EXPECT_EQ(1, item->save()) << takeError();
    return item;
  }
  // The IDs of the catalog's records, in ID order.
  std::vector<int> recordIDs() {
    CInterfacePtr<CItemCollection> all;
    CStdVector<int> ids;
    int count = 0;
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &all)) << takeError();
    EXPECT_EQ(1, all->countItems(&count, nullptr));
    EXPECT_EQ(1, all->getItemIDs(0, count, &ids));
    std::vector<int> found;
    for (unsigned i = 0; i < ids.size(); ++i) {
      int id = 0;
      EXPECT_EQ(1, ids.get(i, &id));
      found.push_back(id);
    }
    return found;
  }
  // The variants' references of record `id`: "<source ID> <name>".
  std::vector<std::string> variantsOf(int id) {
    CInterfacePtr<CItem> item;
    CInterfacePtr<CAssetXRefFieldValue> references;
    CStdSet<int> ids;
    EXPECT_EQ(1, records->getItemByID(id, &item)) << takeError();
    if (!item) return {};
    EXPECT_EQ(1, item->getAssetXRefValue(g_fidContainerAssets, &references)) << takeError();
    EXPECT_EQ(1, references->getReferences(ID_AssetRelationHasVariant, &ids));
    std::vector<std::string> found;
    CStdSet<int>::CIterator it;
    ids.iterator(&it);
    CStdMap<int, CXString> names;
    EXPECT_EQ(1, references->getReferencedItemNames(ids, &names));
    for (int source = 0; it.next(&source);) {
      CXString name;
      names.get(source, &name);
      found.push_back(std::to_string(source) + " " + utf8Of(name));
    }
    return found;
  }

  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CItemCollection> records;
};

int idOf(CItem* item) {
  int id = 0;
  EXPECT_EQ(1, item->getID(nullptr, &id));
  return id;
}

// Produced files of the world's folder, each mapped to its source item.
struct Produced {
  explicit Produced(ActionsWorld& world) : world(world) {
    EXPECT_EQ(1, CAssetCollection2::newObject(&assets));
    EXPECT_EQ(kcomSuccess, assets->QueryInterface(IID_IAssetAccessRecordItemMap, reinterpret_cast<void**>(&map)));
  }

  // The BMP file `name` as an asset produced from `source` (may be null).
  void produce(const std::string& name, CItem* source) {
    CInterfacePtr<IAssetAccess> access;
    ASSERT_EQ(1, world.asset(name, onePixelBMP())->checkConsistency(nullptr, &access)) << takeError();
    ASSERT_EQ(kcomSuccess, map->append(access, source));
  }
  tResultCode run(IAssetAction* action, IPackSDK* parameters) {
    return action->doAssetAction(assets, parameters, 0, nullptr);
  }

  ActionsWorld& world;
  CInterfacePtr<IAssetAccessCollection2> assets;
  CInterfacePtr<IAssetAccessRecordItemMap> map;
};

// The action over `multi` or else `items`, through its IAssetAction.
CInterfacePtr<IAssetAction> actionOver(CMultiItemCollection* multi, CItemCollection* items) {
  CInterfacePtr<IAssetAction> made;
  EXPECT_EQ(1, CActionCataloger::newObject(multi, items, IID_IAssetAction, reinterpret_cast<void**>(&made)))
      << takeError();
  return made;
}

// The catalogs "Sample" and "Other" and what is produced for them.
struct ActionScope {
  explicit ActionScope(ActionsWorld& world)
      : sample(catalogs, "Sample.vkf"), other(catalogs, "Other.vkf"), produced(world) {}

  void produce(const std::string& name, CItem* source) { produced.produce(name, source); }
  CInterfacePtr<IAssetAction> action(CMultiItemCollection* multi, CItemCollection* items) {
    return actionOver(multi, items);
  }
  tResultCode run(IAssetAction* action, IPackSDK* parameters) { return produced.run(action, parameters); }

  LocalCatalogs catalogs;
  Catalog sample;
  Catalog other;
  Produced produced;
};

CInterfacePtr<IPackSDK> parametersOf(const char* catalogName, int useSourceCatalogs = -1) {
  CInterfacePtr<IPack> pack = newRec();
  if (catalogName) pack->putString("CatN"_4cc, CXString(catalogName));
  if (useSourceCatalogs >= 0) pack->putBool("UATC"_4cc, useSourceCatalogs);
  CInterfacePtr<IPackSDK> parameters;
  EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&parameters)));
  return parameters;
}

}  // namespace

// Each produced asset gets a record of the named catalog; one cataloged
// into its source's catalog refers to the source as a variant, named by
// its asset name.
TEST(ActionCataloger, CatalogsEachAssetAndTiesItToItsSource) {
  inCatalogerWorld([](ActionsWorld& world) {
    ActionScope scope(world);
    CInterfacePtr<CItem> source = scope.sample.source("photo.jpg");
    ASSERT_TRUE(source);
    scope.produce("copy.bmp", source);
    CInterfacePtr<IAssetAction> action = scope.action(nullptr, scope.sample.records);
    ASSERT_TRUE(action);
    ASSERT_EQ(kcomSuccess, scope.run(action, parametersOf("Sample"))) << takeError();
    const std::vector<int> ids = scope.sample.recordIDs();
    ASSERT_EQ(2u, ids.size());
    EXPECT_EQ(std::vector<std::string>{std::to_string(idOf(source)) + " photo.jpg"},
              scope.sample.variantsOf(ids.back()));
  });
}

// ---- Creation and parameters

// Without a collection, or asked for what it does not answer, there is no
// action; it answers the dialog question as the thread may show user
// interface, and never shows one.
TEST(ActionCataloger, CreationAndTheParametersDialog) {
  inCatalogerWorld([](ActionsWorld& world) {
    ActionScope scope(world);
    void* none = &scope;
    EXPECT_EQ(0, CActionCataloger::newObject(nullptr, nullptr, IID_IAssetAction, &none));
    EXPECT_EQ(nullptr, none);
    none = &scope;
    EXPECT_EQ(0, CActionCataloger::newObject(nullptr, scope.sample.records, IID_IAssetActionCataloger, &none));
    EXPECT_EQ(nullptr, none);
    takeError();

    CInterfacePtr<IAssetAction> action = scope.action(nullptr, scope.sample.records);
    ASSERT_TRUE(action);
    CInterfacePtr<IParametersDialog> dialog;
    ASSERT_EQ(kcomSuccess, action->QueryInterface(IID_IParametersDialog, reinterpret_cast<void**>(&dialog)));
    for (int hasUI : {0, 1}) {
      SCOPED_TRACE(hasUI);
      const int previous = updSetThreadHasUI(hasUI);
      int has = -1;
      EXPECT_EQ(kcomSuccess, dialog->hasParametersDialog(&has));
      EXPECT_EQ(hasUI, has);
      EXPECT_EQ(kcomNotImplemented, dialog->showParametersDialog(parametersOf("Sample"), parametersOf("Sample")));
      updSetThreadHasUI(previous);
    }
  });
}

// Parameters without a target name fail with error 28 before anything is
// read; with nothing to catalog the action succeeds without looking for
// its catalog.
TEST(ActionCataloger, TheTargetNameIsRequiredAndNothingToCatalogSucceeds) {
  inCatalogerWorld([](ActionsWorld& world) {
    ActionScope scope(world);
    CInterfacePtr<IAssetAction> action = scope.action(nullptr, scope.sample.records);
    ASSERT_TRUE(action);
    const std::vector<CInterfacePtr<IPackSDK>> withoutName = {CInterfacePtr<IPackSDK>(), parametersOf(nullptr),
                                                              parametersOf(nullptr, 1)};
    for (IPackSDK* parameters : withoutName) {
      EXPECT_EQ(kcomFailure, scope.run(action, parameters));
      EXPECT_EQ(unsigned(kNotAllowed), takeError());
    }
    // A key of the wrong kind cannot be read.
    CInterfacePtr<IPackSDK> wrongKind = parametersOf("Sample");
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(kcomSuccess, wrongKind->QueryInterface(IID_IPack, reinterpret_cast<void**>(&pack)));
    ASSERT_EQ(kcomSuccess, pack->putString("UATC"_4cc, CXString("yes")));
    EXPECT_EQ(kcomFailure, scope.run(action, wrongKind));
    takeError();
    EXPECT_EQ(kcomSuccess, scope.run(action, parametersOf("Nowhere"))) << takeError();
    EXPECT_TRUE(scope.sample.recordIDs().empty());
  });
}

// The run uses the asset-handling set and the permission template that the
// parameters name, and no record is made without them: an unknown set
// fails the run and with it the action, an unknown template fails the
// asset within a run that completes.
TEST(ActionCataloger, TheRunUsesTheNamedSetAndTemplate) {
  inCatalogerWorld([](ActionsWorld& world) {
    ActionScope scope(world);
    scope.produce("copy.bmp", nullptr);
    CInterfacePtr<IAssetAction> action = scope.action(nullptr, scope.sample.records);
    ASSERT_TRUE(action);
    for (const auto& [key, result] : {std::pair{"AHSt"_4cc, kcomFailure}, std::pair{"PmTp"_4cc, kcomSuccess}}) {
      SCOPED_TRACE(key);
      CInterfacePtr<IPackSDK> parameters = parametersOf("Sample");
      CInterfacePtr<IPack> pack;
      ASSERT_EQ(kcomSuccess, parameters->QueryInterface(IID_IPack, reinterpret_cast<void**>(&pack)));
      ASSERT_EQ(kcomSuccess, pack->putString(key, CXString("Nowhere")));
      EXPECT_EQ(result, scope.run(action, parameters));
      takeError();
      EXPECT_TRUE(scope.sample.recordIDs().empty());
    }
  });
}

// ---- The target

// Among the catalogs of a multi-catalog collection the name is matched
// exactly: "Other" takes the copy (no relation: its source is of
// "Sample"); "other" is asked of the server, which knows no such catalog.
// A collection without catalogs has none to ask.
TEST(ActionCataloger, TheTargetIsTheCatalogOfThatExactName) {
  inCatalogerWorld([](ActionsWorld& world) {
    ActionScope scope(world);
    CInterfacePtr<CItem> source = scope.sample.source("photo.jpg");
    ASSERT_TRUE(source);
    scope.produce("copy.bmp", source);
    CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
    CInterfacePtr<CMultiItemCollection> multi, empty;
    ASSERT_EQ(1, CMultiItemCollection::newObject(CXString("AssetRecords"), component, &multi)) << takeError();
    ASSERT_EQ(1, CMultiItemCollection::newObject(CXString("AssetRecords"), component, &empty)) << takeError();
    ASSERT_EQ(1, multi->addItemCollection(scope.sample.records)) << takeError();
    ASSERT_EQ(1, multi->addItemCollection(scope.other.records)) << takeError();
    CInterfacePtr<IAssetAction> action = scope.action(multi, nullptr);
    ASSERT_TRUE(action);

    ASSERT_EQ(kcomSuccess, scope.run(action, parametersOf("Other"))) << takeError();
    const std::vector<int> ids = scope.other.recordIDs();
    ASSERT_EQ(1u, ids.size());
    EXPECT_TRUE(scope.other.variantsOf(ids.front()).empty());
    EXPECT_EQ(1u, scope.sample.recordIDs().size());

    EXPECT_EQ(kcomFailure, scope.run(action, parametersOf("other")));
    takeError();
    EXPECT_EQ(1u, scope.other.recordIDs().size());

    CInterfacePtr<IAssetAction> withoutCatalogs = scope.action(empty, nullptr);
    ASSERT_TRUE(withoutCatalogs);
    EXPECT_EQ(kcomFailure, scope.run(withoutCatalogs, parametersOf("Other")));
    EXPECT_EQ(unsigned(kNotAllowed), takeError());
  });
}

// With 'UATC' each copy goes into its own source record's catalog, tied to
// it; a copy without a source record is passed over.
TEST(ActionCataloger, EachCopyCanGoIntoItsSourceRecordsCatalog) {
  inCatalogerWorld([](ActionsWorld& world) {
    ActionScope scope(world);
    CInterfacePtr<CItem> inSample = scope.sample.source("s.jpg");
    CInterfacePtr<CItem> inOther = scope.other.source("o.jpg");
    ASSERT_TRUE(inSample && inOther);
    scope.produce("s.bmp", inSample);
    scope.produce("loose.bmp", nullptr);
    scope.produce("o.bmp", inOther);
    CInterfacePtr<IAssetAction> action = scope.action(nullptr, scope.sample.records);
    ASSERT_TRUE(action);
    ASSERT_EQ(kcomSuccess, scope.run(action, parametersOf("Sample", 1))) << takeError();
    const std::vector<int> sampleIDs = scope.sample.recordIDs();
    const std::vector<int> otherIDs = scope.other.recordIDs();
    ASSERT_EQ(2u, sampleIDs.size());
    ASSERT_EQ(2u, otherIDs.size());
    EXPECT_EQ(std::vector<std::string>{std::to_string(idOf(inSample)) + " s.jpg"},
              scope.sample.variantsOf(sampleIDs.back()));
    EXPECT_EQ(std::vector<std::string>{std::to_string(idOf(inOther)) + " o.jpg"},
              scope.other.variantsOf(otherIDs.back()));
  });
}

// ---- A failing entry

namespace {

// The produced list over `real` whose entry `failing` cannot be read.
class FailingEntryList final : public IAssetAccessCollection2, public IAssetAccessRecordItemMap {
 public:
  FailingEntryList(IAssetAccessRecordItemMap* real, unsigned failing) : m_real(real), m_failing(failing) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IAssetAccessRecordItemMap) {
      *out = static_cast<IAssetAccessRecordItemMap*>(this);
      return kcomSuccess;
    }
    *out = nullptr;
    return kcomNoInterface;
  }
  // On the test's stack.
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }

  tResultCode getCount(unsigned int* count) override { return m_real->getCount(count); }
  tResultCode get(unsigned int index, IAssetAccess** asset, CItem** item) override {
    return index == m_failing ? kcomFailure : m_real->get(index, asset, item);
  }
  tResultCode getCount(int*) override { return kcomNotImplemented; }
  tResultCode get(int, IAssetAccess**) override { return kcomNotImplemented; }
  tResultCode append(IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode append(IAssetAccess*, CItem*) override { return kcomNotImplemented; }
  tResultCode removeAt(int) override { return kcomNotImplemented; }
  tResultCode removeAt(unsigned int) override { return kcomNotImplemented; }
  tResultCode removeAll() override { return kcomNotImplemented; }

 private:
  IAssetAccessRecordItemMap* const m_real;
  const unsigned m_failing;
};

}  // namespace

// An entry that cannot be read stops the action, into the named catalog
// or the source's: the copy before it keeps its record, the one after it
// gets none.
TEST(ActionCataloger, AnEntryThatCannotBeReadStopsTheAction) {
  for (int useSourceCatalogs : {0, 1}) {
    SCOPED_TRACE(useSourceCatalogs);
    inCatalogerWorld([&](ActionsWorld& world) {
      ActionScope scope(world);
      CInterfacePtr<CItem> source = scope.sample.source("photo.jpg");
      ASSERT_TRUE(source);
      for (const char* copy : {"a.bmp", "b.bmp", "c.bmp"}) scope.produce(copy, source);
      FailingEntryList list(scope.produced.map, 1);
      CInterfacePtr<IAssetAction> action = scope.action(nullptr, scope.sample.records);
      ASSERT_TRUE(action);
      EXPECT_EQ(kcomFailure, action->doAssetAction(&list, parametersOf("Sample", useSourceCatalogs), 0, nullptr));
      takeError();
      EXPECT_EQ(2u, scope.sample.recordIDs().size());
    });
  }
}

// ---- The relation

// A source without an asset name is named by its record name; one with
// neither gets its copy cataloged and no relation. Cataloging a copy again
// leaves one reference to its source.
TEST(ActionCataloger, TheRelationIsNamedBySourceAndSetOnce) {
  inCatalogerWorld([](ActionsWorld& world) {
    ActionScope scope(world);
    CInterfacePtr<CItem> named = scope.sample.source(std::string(), "Record A");
    CInterfacePtr<CItem> nameless = scope.sample.source(std::string());
    ASSERT_TRUE(named && nameless);
    scope.produce("a.bmp", named);
    scope.produce("b.bmp", nameless);
    CInterfacePtr<IAssetAction> action = scope.action(nullptr, scope.sample.records);
    ASSERT_TRUE(action);
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      ASSERT_EQ(kcomSuccess, scope.run(action, parametersOf("Sample"))) << takeError();
      EXPECT_EQ(0u, takeError());
      std::vector<std::string> relations;
      for (int id : scope.sample.recordIDs()) {
        for (const std::string& relation : scope.sample.variantsOf(id)) relations.push_back(relation);
      }
      EXPECT_EQ(std::vector<std::string>{std::to_string(idOf(named)) + " Record A"}, relations);
    }
  });
}

// Two actions on two threads catalog into one catalog at once; each
// listener hears its own run only, so each copy is tied to its own source.
TEST(ActionCataloger, ActionsOnTwoThreadsTieOnlyTheirOwnRecords) {
  inCatalogerWorld([](ActionsWorld& world) {
    ActionScope scope(world);
    CInterfacePtr<CItem> sources[2] = {scope.sample.source("one.jpg"), scope.sample.source("two.jpg")};
    ASSERT_TRUE(sources[0] && sources[1]);
    Produced produced[2] = {Produced(world), Produced(world)};
    produced[0].produce("one.bmp", sources[0]);
    produced[1].produce("two.bmp", sources[1]);
    tResultCode results[2] = {kcomFailure, kcomFailure};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
      threads.emplace_back([&, i] {
        CInterfacePtr<IAssetAction> action = actionOver(nullptr, scope.sample.records);
        if (action) results[i] = produced[i].run(action, parametersOf("Sample"));
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(kcomSuccess, results[0]);
    EXPECT_EQ(kcomSuccess, results[1]);
    std::vector<std::string> relations;
    for (int id : scope.sample.recordIDs()) {
      for (const std::string& relation : scope.sample.variantsOf(id)) relations.push_back(relation);
    }
    std::sort(relations.begin(), relations.end());
    EXPECT_EQ((std::vector<std::string>{std::to_string(idOf(sources[0])) + " one.jpg",
                                        std::to_string(idOf(sources[1])) + " two.jpg"}),
              relations);
  });
}

// ---- A served catalog

namespace {

// The calls of `names` among the script's calls from `from` on.
std::vector<std::string> callsOf(const tLoginScript& script, size_t from, const std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const std::string& call : callsFrom(script, from)) {
    for (const std::string& name : names) {
      if (call.rfind(name, 0) == 0) found.push_back(call);
    }
  }
  return found;
}

}  // namespace

// A catalog that none of the action's bears the name of is found and
// opened on their server, only when there is something to catalog; a
// remote user without "$CreateItem" has the asset refused with error 22,
// and the action stops there.
TEST(ActionCataloger, ServedCatalogsAreOpenedWhenNeededAndAskTheUsersRight) {
  withServedCatalog(
      [](ServedLogins&, CatalogClientDouble&) {},
      [](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble&) {
        CInterfacePtr<CItemCollection> records;
        ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &records)) << takeError();
        CXString name;
        ASSERT_EQ(1, catalog->getName(&name)) << takeError();
        CInterfacePtr<IAssetAction> action = actionOver(nullptr, records);
        ASSERT_TRUE(action);
        CInterfacePtr<IAssetAccessCollection2> assets;
        CInterfacePtr<IAssetAccessRecordItemMap> map;
        ASSERT_EQ(1, CAssetCollection2::newObject(&assets));
        ASSERT_EQ(kcomSuccess, assets->QueryInterface(IID_IAssetAccessRecordItemMap, reinterpret_cast<void**>(&map)));
        const std::vector<std::string> lookUps = {"findCatalogID", "openCatalog"};
        size_t from = logins.script.calls.size();
        EXPECT_EQ(kcomSuccess, action->doAssetAction(assets, parametersOf("Elsewhere"), 0, nullptr)) << takeError();
        EXPECT_TRUE(callsOf(logins.script, from, lookUps).empty());

        ASSERT_EQ(kcomSuccess, map->append(nullptr, nullptr));
        const std::string own = utf8Of(name);
        for (const char* target : {"Elsewhere", own.c_str()}) {
          SCOPED_TRACE(target);
          from = logins.script.calls.size();
          EXPECT_EQ(kcomFailure, action->doAssetAction(assets, parametersOf(target), 0, nullptr));
          EXPECT_EQ("$CreateItem", pendingErrorParam());
          EXPECT_EQ(unsigned(kNotGranted), takeError());
          // The root answers 3 for every name: the server hands
          // out the catalog it has open without asking again.
          const std::vector<std::string> expected =
              target == own ? std::vector<std::string>() : std::vector<std::string>{"findCatalogID Elsewhere"};
          EXPECT_EQ(expected, callsOf(logins.script, from, lookUps));
        }
        records->reset();
      });
}
