// The cataloger's catalog entries over a real local catalog, and the values
// a new record gets from the metadata template by fill mode and from the
// caller's categories.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CAssetCollection.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CPrefsFieldList.h"
#include "CServer.h"
#include "CStringEnumFieldValue.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IFieldSupport.h"
#include "IOrvanErrorInfo.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "cataloging/AssetTagTestSupport.h"
#include "cataloging/CatalogingEventRecorder.h"
#include "cataloging/IntegerOptions.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "session/AppEnvDoubles.h"
#include "session/ServerTestSupport.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "support/PackObjects.h"

namespace {

constexpr _GUID kRun = {0x5EED0168, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};
constexpr _GUID kCopy = {0xC50D5C3B, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
constexpr _GUID kDelete = {0xBACBC509, 0xAB89, 0x41F4, {0x8F, 0xA9, 0x19, 0xE9, 0xDE, 0xED, 0x83, 0x4D}};

// A template field of `field` of the type `type` with the fill mode `mode`
// (none: the field's default) and the value `value` puts.
CInterfacePtr<IPack> templateField(const _GUID& field, int type, int mode,
                                   const std::function<void(IPack*)>& value = {}) {
  CInterfacePtr<IPack> pack = newRec();
  pack->putString("GUID"_4cc, CXString(field));
  pack->putLong("FTyp"_4cc, type);
  if (mode >= 0) pack->putLong("FilM"_4cc, mode);
  if (value) value(pack);
  return pack;
}

CInterfacePtr<IPack> textField(const _GUID& field, int mode, const char* text) {
  return templateField(field, 0, mode, [text](IPack* p) { p->putString("Valu"_4cc, CXString(text)); });
}

// The server's one set `name`, the default, using the metadata template
// "Captions", which fills the title.
CInterfacePtr<IPack> setWithTemplate(const char* name) {
  CInterfacePtr<IPack> server = newRec(), sets = newList(), set = newRec();
  set->putString("SNam"_4cc, CXString(name));
  set->putLong("IDEF"_4cc, 1);
  set->putLong("UMDT"_4cc, 1);
  set->putString("MDTT"_4cc, CXString("Captions"));
  sets->appendPack(set);
  server->putPack("AHST"_4cc, sets);
  CInterfacePtr<IPack> entries = newList(), captions = newRec(), templates = newList();
  entries->appendPack(textField(kTitle, 0, "From the template"));
  captions->putString("SNam"_4cc, CXString("Captions"));
  captions->putPack("Enty"_4cc, entries);
  templates->appendPack(captions);
  server->putPack("MDTL"_4cc, templates);
  return server;
}

CXString categoriesXML(const std::vector<const char*>& paths) {
  CInterfacePtr<IPack> list = newList();
  for (const char* path : paths) list->appendString(CXString(path));
  CXString xml;
  EXPECT_EQ(kcomSuccess, list->getAsXMLString(&xml));
  return xml;
}

CInterfacePtr<IPack> categoriesField(int mode, const std::vector<const char*>& paths) {
  const CXString xml = categoriesXML(paths);
  return templateField(g_fidCategories, 0, mode, [xml](IPack* p) { p->putString("Valu"_4cc, xml); });
}

std::vector<int> idsOf(const CStdSet<int>& set) {
  std::vector<int> out;
  CStdSet<int>::CIterator it;
  int id = 0;
  set.iterator(&it);
  while (it.next(&id)) out.push_back(id);
  return out;
}

// The tag tests' catalog with two categories, "Places" and "Places:Rome",
// and a cataloger for new assets into it.
struct CatalogerScope : TagScope {
  // Without `make` the cataloger is made later, by renew.
  explicit CatalogerScope(bool make = true) : engine(client) {
    places = engine.add(0, "Places");
    rome = engine.add(places, "Rome");
    people = engine.add(0, "People");
    if (make) renew(CStdSet<int>());
  }
  // A new cataloger assigning `categoryIDs`, and its entry.
  void renew(const CStdSet<int>& categoryIDs) {
    cataloger = nullptr;
    EXPECT_EQ(1, CCataloger::newObject(kRun, kCatalogingNewAssets, catalog, CXString(), CXString(), CXString(), 0,
                                       categoryIDs, nullptr, &cataloger))
        << takeError();
    if (cataloger) {
      EXPECT_EQ(1, cataloger->getCatalogEntryFromCollection(collection, &entry)) << takeError();
    }
  }
  ~CatalogerScope() {
    entry = CCatalogEntry();
    cataloger = nullptr;
  }

  // Applies a template of `fields` to the record's item.
  int apply(const std::vector<CInterfacePtr<IPack>>& fields) {
    CInterfacePtr<IPack> pack = newList();
    for (IPack* field : fields) pack->appendPack(field);
    CInterfacePtr<CPrefsFieldList> list;
    EXPECT_EQ(1, CPrefsFieldList::createFieldList(nullptr, 0, pack, &list));
    entry.metadataFieldList = list;
    return cataloger->applyMetadataFieldList(&entry, item);
  }

  std::vector<int> categories() {
    CInterfacePtr<CCategoriesFieldValue> value;
    CStdSet<int> ids;
    auto* const record = dynamic_cast<CRecordItem*>(static_cast<CItem*>(item));
    if (!record || !record->getCategoriesValue(&value) || !value->getIDs(&ids)) return {-1};
    return idsOf(ids);
  }
  void assign(const std::vector<int>& ids) {
    CInterfacePtr<CCategoriesFieldValue> value;
    CStdSet<int> set;
    for (int id : ids) set.add(id);
    auto* const record = dynamic_cast<CRecordItem*>(static_cast<CItem*>(item));
    ASSERT_TRUE(record);
    ASSERT_EQ(1, record->getCategoriesValue(&value));
    ASSERT_EQ(1, value->setIDs(set));
    ASSERT_EQ(1, record->setCategoriesValue(value));
  }
  std::vector<int> colours() {
    CInterfacePtr<CStringEnumFieldValue> value;
    CStdSet<int> ids;
    int has = 0;
    if (!item->hasValue(kColours, &has) || !has) return {};
    if (!item->getStringEnumValue(kColours, &value) || !value->getIDs(&ids)) return {-1};
    return idsOf(ids);
  }

  CategoryRecordSet engine;
  int places = 0, rome = 0, people = 0;
  CInterfacePtr<CCataloger> cataloger;
  CCatalogEntry entry;
};

}  // namespace

// An entry for new assets into a catalog without a central location: the
// records table for the empty table name, the default set resolved, no
// folder, no template, and the copy shares its references.
TEST(CatalogerEntries, AnEntryOpensTheRecordsTableWithTheResolvedSet) {
  inChildProcess([] {
    CatalogerScope scope;
    ASSERT_TRUE(scope.cataloger);
    int id = -1;
    ASSERT_EQ(1, scope.catalog->getID(&id));
    EXPECT_EQ(id, scope.entry.catalogID);
    CInterfacePtr<CItemCollection> records;
    ASSERT_EQ(1, scope.entry.getItemCollection(&records));
    CXString table;
    ASSERT_EQ(1, records->getTableName(&table));
    EXPECT_EQ("AssetRecords", utf8Of(table));
    EXPECT_FALSE(scope.entry.assetHandlingSetName.isEmpty());
    EXPECT_TRUE(static_cast<CAppEnv*>(scope.entry.appEnv));
    EXPECT_FALSE(static_cast<CAsset*>(scope.entry.collectionFolder));
    EXPECT_FALSE(static_cast<CPrefsFieldList*>(scope.entry.metadataFieldList));
    EXPECT_EQ(0, scope.entry.deleteSources);

    CCatalogEntry again;
    ASSERT_EQ(1, scope.cataloger->getCatalogEntryCollection(id, &records));
    EXPECT_EQ(1, scope.cataloger->getCatalogEntryFromCollection(records, &again));
    EXPECT_TRUE(again == scope.entry);
    EXPECT_EQ(static_cast<CItemCollection*>(scope.entry.collection), static_cast<CItemCollection*>(again.collection));

    CInterfacePtr<IFieldSupport> own;
    unsigned fields = 0;
    ASSERT_EQ(1, scope.cataloger->getFieldSupport(kLayoutTableRecords, &own)) << takeError();
    EXPECT_EQ(kcomSuccess, own->countFields(&fields));
    EXPECT_EQ(50u, fields) << "the record fields the cataloger fills itself";

    CCatalogEntry empty;
    CInterfacePtr<CItemCollection> none;
    EXPECT_EQ(0, empty.getItemCollection(&none));
    EXPECT_EQ(54u, takeError());
  });
}

// A run over a multi-catalog item list has one entry for each catalog its
// items name.
TEST(CatalogerEntries, AMultiCatalogRunHasAnEntryPerCatalogOfItsItems) {
  inChildProcess([] {
    SaveScope scope(1);
    CInterfacePtr<IDatabaseClient> secondClient = scope.catalogs.create("Second.vkf"),
                                   thirdClient = scope.catalogs.create("Third.vkf");
    CInterfacePtr<CCatalog> second = localCatalog(secondClient), third = localCatalog(thirdClient);
    CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
    CInterfacePtr<CMultiItemCollection> multi;
    ASSERT_EQ(1, CMultiItemCollection::newObject(CXString("AssetRecords"), component, &multi)) << takeError();
    int firstID = 0, secondID = 0, thirdID = 0;
    ASSERT_EQ(1, scope.catalog->getID(&firstID));
    ASSERT_EQ(1, second->getID(&secondID));
    ASSERT_EQ(1, third->getID(&thirdID));
    for (CCatalog* catalog : {static_cast<CCatalog*>(scope.catalog), static_cast<CCatalog*>(second),
                              static_cast<CCatalog*>(third)}) {
      CInterfacePtr<CItemCollection> member;
      ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &member)) << takeError();
      ASSERT_EQ(1, multi->addItemCollection(member)) << takeError();
    }
    CStdVector<tItemIdentifier> items;
    items.add({firstID, 1});
    items.add({thirdID, 4});
    items.add({firstID, 2});
    CInterfacePtr<CCataloger> cataloger;
    ASSERT_EQ(1, CCataloger::newObject(kRun, kCatalogingUpdate, multi, items, CXString(), CXString(), 0,
                                       CStdSet<int>(), &cataloger))
        << takeError();
    for (int id : {firstID, thirdID}) {
      CInterfacePtr<CItemCollection> records;
      EXPECT_EQ(1, cataloger->getCatalogEntryCollection(id, &records)) << id;
    }
    CInterfacePtr<CItemCollection> none;
    EXPECT_EQ(0, cataloger->getCatalogEntryCollection(secondID, &none)) << "no item of the second catalog";
    EXPECT_EQ(54u, takeError());
    cataloger = nullptr;
    multi->reset();
  });
}

// A lookup's entry has neither folder nor template; an unknown set fails
// the cataloger with the set check's error, so the run does not start.
TEST(CatalogerEntries, ALookupNeedsNoFolderAndAnUnknownSetStartsNoRun) {
  inChildProcess([] {
    CatalogerScope scope;
    CInterfacePtr<CCataloger> lookup;
    ASSERT_EQ(1, CCataloger::newObject(kRun, kCatalogingLookup, scope.catalog, CXString(), CXString(), CXString(), 0,
                                       CStdSet<int>(), nullptr, &lookup))
        << takeError();
    CCatalogEntry entry;
    ASSERT_EQ(1, lookup->getCatalogEntryFromCollection(scope.collection, &entry));
    EXPECT_FALSE(static_cast<CPrefsFieldList*>(entry.metadataFieldList));

    CInterfacePtr<CCataloger> refused;
    EXPECT_EQ(0, CCataloger::newObject(kRun, kCatalogingNewAssets, scope.catalog, CXString(),
                                       CXString("No Such Set"), CXString(), 0, CStdSet<int>(), nullptr, &refused));
    EXPECT_EQ(22u, takeError());
    EXPECT_FALSE(refused);
  });
}

// The central asset location's mode 1 leaves copying to the set's option:
// on, the folder is needed and a location without one is error 2001,
// collected under the folder's label; off, or another mode, no folder.
TEST(CatalogerEntries, ACopyingSetNeedsTheLocationsFolder) {
  inChildProcess([] {
    CatalogerScope scope;
    ASSERT_TRUE(scope.cataloger);
    const auto locationMode = [&scope](int mode) {
      CInterfacePtr<IPack> settings;
      ASSERT_EQ(kcomSuccess, createRecPackInstance(&settings));
      settings->putLong("COUS"_4cc, mode);
      ASSERT_EQ(kcomSuccess, scope.client->setProperties(0, settings)) << takeError();
    };
    IntegerOptions options;
    CInterfacePtr<CAppEnv> environment = options.environment();
    CCatalogEntry entry = scope.entry;
    entry.appEnv = environment;
    locationMode(1);
    options.set(kCopy, 0);
    EXPECT_EQ(1, entry.initializeCollectionFolder()) << takeError();
    EXPECT_FALSE(static_cast<CAsset*>(entry.collectionFolder));

    options.set(kCopy, 1);
    options.set(kDelete, 1);
    ASSERT_EQ(1, uerBeginCollectingErrors());
    EXPECT_EQ(0, entry.initializeCollectionFolder());
    CInterfacePtr<IOrvanErrorList> errors;
    ASSERT_EQ(1, uerGetCollectedErrors(&errors));
    unsigned collected = 0;
    EXPECT_EQ(kcomSuccess, errors->countErrors(&collected));
    EXPECT_EQ(1u, collected);
    CInterfacePtr<IOrvanErrorInfo> error;
    unsigned number = 0;
    ASSERT_EQ(kcomSuccess, errors->getIndError(0, nullptr, &error));
    EXPECT_EQ(kcomSuccess, error->getNumber(&number));
    EXPECT_EQ(2001u, number);
    EXPECT_EQ(1, endCollectingErrors(nullptr));
    EXPECT_EQ(1, entry.deleteSources);

    options.unset(kCopy);
    EXPECT_EQ(0, entry.initializeCollectionFolder()) << "the copy option cannot be read";
    takeError();
    locationMode(3);
    EXPECT_EQ(0, entry.initializeCollectionFolder());
    EXPECT_EQ(2001u, takeError()) << "an exclusive location always copies";
    locationMode(4);
    EXPECT_EQ(1, entry.initializeCollectionFolder());
    EXPECT_EQ(0, entry.deleteSources);
    entry.appEnv = nullptr;
  });
}

// A set that uses a metadata template gives its entries the template's
// field list, which a new record's values then come from.
TEST(CatalogerEntries, TheSetsTemplateGivesTheEntryItsFieldList) {
  inChildProcess([] {
    // The session reads its preferences with the first cataloger.
    CatalogerScope scope(false);
    // The default set of the scope's options, now with a template.
    ASSERT_EQ(kcomSuccess, scope.library.localOptions.tree->putPack("SSET"_4cc, setWithTemplate("Standard")));

    scope.renew(CStdSet<int>());
    ASSERT_TRUE(scope.cataloger);
    ASSERT_TRUE(static_cast<CPrefsFieldList*>(scope.entry.metadataFieldList));
    EXPECT_EQ(1, scope.cataloger->applyMetadataFieldList(&scope.entry, scope.item)) << takeError();
    EXPECT_EQ("From the template", textIn(scope.item, kTitle));
    EXPECT_EQ(1, scope.cataloger->applyMetadataFieldList(&scope.entry, nullptr)) << "no item";
  });
}

// Caller categories that no longer exist are dropped before the run; the
// others are added to a record's categories.
TEST(CatalogerEntries, OnlyExistingCallerCategoriesAreAssigned) {
  inChildProcess([] {
    CatalogerScope scope;
    CStdSet<int> given;
    given.add(scope.places);
    given.add(scope.people);
    given.add(scope.people + 4711);
    scope.renew(given);
    ASSERT_TRUE(scope.cataloger);
    CStdSet<int> kept;
    ASSERT_EQ(1, scope.cataloger->getCategoryIDs(&kept));
    EXPECT_EQ((std::vector<int>{scope.places, scope.people}), idsOf(kept));
    scope.assign({scope.rome});
    ASSERT_EQ(1, scope.cataloger->applyUserAssignedCategories(scope.item));
    EXPECT_EQ((std::vector<int>{scope.places, scope.rome, scope.people}), scope.categories());
  });
}

// The text fill modes, each applied to a record holding `current` (null:
// no value).
TEST(CatalogerMetadataTemplate, TextFillModes) {
  struct tCase {
    const char* name;
    const char* current;
    int mode;
    const char* text;
    const char* expected;
  };
  const std::vector<tCase> cases = {
      {"append to a value ending with it", "Hello world", 1, " world", "Hello world"},
      {"append to no value", nullptr, 1, "Sea", "Sea"},
      {"append once", "Sky", 1, " and Sea", "Sky and Sea"},
      {"append nothing", "Sky", 1, "", "Sky"},
      {"prepend to a value starting with it", "Sea view", 2, "Sea", "Sea view"},
      {"prepend once", "view", 2, "Sea ", "Sea view"},
      {"prepend nothing", "Sky", 2, "", "Sky"},
      {"replace", "Sky", 0, "Sea", "Sea"},
      {"replace by nothing", "Sky", 0, "", ""},
      {"add leaves a text", "Sky", 3, "Sea", "Sky"},
      {"remove leaves a text", "Sky", 4, "Sky", "Sky"},
      {"fill a field with a value", "Sky", 6, "Sea", "Sky"},
      {"fill an empty field", nullptr, 6, "Sea", "Sea"},
      {"clear", "Sky", 5, "Sea", "<none>"},
  };
  inChildProcess([&cases] {
    CatalogerScope scope;
    ASSERT_TRUE(scope.cataloger);
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_EQ(1, c.current ? scope.item->setStringValue(kTitle, CXString(c.current))
                             : scope.item->clearValue(kTitle));
      EXPECT_EQ(1, scope.apply({textField(kTitle, c.mode, c.text)})) << takeError();
      const std::string expected = c.expected;
      const std::string found = textIn(scope.item, kTitle);
      EXPECT_TRUE(found == expected || (expected.empty() && found == "<none>")) << found;
    }
  });
}

// Other types take the template value whatever the mode; a field that is
// not filled, or whose template type differs, stays.
TEST(CatalogerMetadataTemplate, NumbersFlagsAndMismatchedTypes) {
  inChildProcess([] {
    CatalogerScope scope;
    ASSERT_TRUE(scope.cataloger);
    ASSERT_EQ(1, scope.item->setInt32Value(kCount, 3));
    ASSERT_EQ(1, scope.item->setStringValue(kShared, CXString("kept")));
    const auto number = [](int value) { return [value](IPack* p) { p->putLong("Valu"_4cc, value); }; };
    EXPECT_EQ(1, scope.apply({templateField(kCount, 2, 3, number(7)), templateField(kFlag, 1, -1, number(5)),
                              templateField(kBig, 9, 1, [](IPack* p) { p->putUInt64("Valu"_4cc, 1ULL << 40); }),
                              templateField(kShared, 2, 0, number(9)), textField(kUnlinked, 0, "no such field")}))
        << takeError();
    int count = 0, flag = 0;
    long long big = 0;
    EXPECT_EQ(1, scope.item->getInt32Value(kCount, &count));
    EXPECT_EQ(7, count);
    EXPECT_EQ(1, scope.item->getBooleanValue(kFlag, &flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(1, scope.item->getInt64Value(kBig, &big));
    EXPECT_EQ(1LL << 40, big);
    EXPECT_EQ("kept", textIn(scope.item, kShared)) << "an integer template for a text field";
  });
}

// A template field whose fill flag is off is not applied.
TEST(CatalogerMetadataTemplate, AFieldNotMarkedForFillingStays) {
  inChildProcess([] {
    CatalogerScope scope;
    ASSERT_TRUE(scope.cataloger);
    ASSERT_EQ(1, scope.item->setStringValue(kTitle, CXString("Sky")));
    CInterfacePtr<IPack> field = textField(kTitle, 0, "Sea");
    field->putLong("Fill"_4cc, 0);
    EXPECT_EQ(1, scope.apply({field}));
    EXPECT_EQ("Sky", textIn(scope.item, kTitle));
  });
}

// Multiple-value enumerations: add and remove change the record's IDs,
// replace sets exactly the template's.
TEST(CatalogerMetadataTemplate, MultipleValueEnumerationsAddRemoveAndReplace) {
  inChildProcess([] {
    CatalogerScope scope;
    ASSERT_TRUE(scope.cataloger);
    const auto ids = [](std::vector<int> values) {
      return [values](IPack* p) mutable { p->putLongArray("Valu"_4cc, values.data(), unsigned(values.size())); };
    };
    EXPECT_EQ(1, scope.apply({templateField(kColours, 7, 3, ids({0, 2}))})) << takeError();
    EXPECT_EQ((std::vector<int>{0, 2}), scope.colours());
    EXPECT_EQ(1, scope.apply({templateField(kColours, 7, 4, ids({0, 5}))})) << takeError();
    EXPECT_EQ((std::vector<int>{2}), scope.colours());
    EXPECT_EQ(1, scope.apply({templateField(kColours, 7, 3, ids({}))}));
    EXPECT_EQ((std::vector<int>{2}), scope.colours()) << "adding nothing";
    EXPECT_EQ(1, scope.apply({templateField(kColours, 7, 0, ids({0}))})) << takeError();
    EXPECT_EQ((std::vector<int>{0}), scope.colours());
  });
}

// Categories: replace takes the template's resolvable paths (none: no
// category left), add adds them, remove takes them away; paths the catalog
// lacks are skipped.
TEST(CatalogerMetadataTemplate, CategoriesByPathsAndModes) {
  inChildProcess([] {
    CatalogerScope scope;
    ASSERT_TRUE(scope.cataloger);
    scope.assign({scope.people});
    EXPECT_EQ(1, scope.apply({categoriesField(0, {"Places:Rome", "Nowhere"})})) << takeError();
    EXPECT_EQ((std::vector<int>{scope.rome}), scope.categories());
    EXPECT_EQ(1, scope.apply({categoriesField(3, {"People", "Places:Rome"})})) << takeError();
    EXPECT_EQ((std::vector<int>{scope.rome, scope.people}), scope.categories());
    EXPECT_EQ(1, scope.apply({categoriesField(4, {"Places", "People"})})) << takeError();
    EXPECT_EQ((std::vector<int>{scope.rome}), scope.categories()) << "Places was not assigned";
    EXPECT_EQ(1, scope.apply({categoriesField(1, {"People"})}));
    EXPECT_EQ((std::vector<int>{scope.rome}), scope.categories()) << "appending means nothing for categories";
    EXPECT_EQ(1, scope.apply({categoriesField(0, {"Nowhere"})})) << takeError();
    EXPECT_EQ((std::vector<int>{}), scope.categories());
  });
}

// ---- Sets and templates of a served catalog

// On a catalog served to "clerk", a set whose metadata template the clerk
// may not use refuses the cataloger with error 22 naming the template, and
// a run with it never starts; with the template granted the cataloger is
// made.
TEST(CatalogerEntries, ATemplateTheRemoteUserMayNotUseRefusesTheRun) {
  const struct {
    std::set<std::string> sets;
    int made;
  } cases[] = {{{"Photos"}, 0}, {{"Photos", "Captions"}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.made ? "granted" : "not granted");
    withServedClient(3, [&](ServedLogins& logins, CatalogClientDouble&) {
      ServedAssetStoreMgr managers;
      logins.root.options.tree = newRec();
      logins.root.options.tree->putPack("SSET"_4cc, setWithTemplate("Photos"));
      logins.root.context.sets = c.sets;
      CInterfacePtr<CServer> server = logins.open();
      CInterfacePtr<CCatalog> catalog;
      CInterfacePtr<CVelmoraSession> session;
      ASSERT_TRUE(server && server->openCatalog(3, &catalog) && catalog->getVelmoraSession(&session)) << takeError();
      takeError();
      CInterfacePtr<CCataloger> cataloger;
      EXPECT_EQ(c.made, CCataloger::newObject(kRun, kCatalogingNewAssets, catalog, CXString(), CXString("Photos"),
                                              CXString(), 0, CStdSet<int>(), nullptr, &cataloger));
      if (!c.made) {
        EXPECT_EQ("Captions", pendingErrorParam());
        EXPECT_EQ(22u, takeError());
        EXPECT_EQ(nullptr, static_cast<CCataloger*>(cataloger));
        CInterfacePtr<CCustomAssetCollection> assets;
        CInterfacePtr<IOrvanErrorList> errors;
        ASSERT_EQ(1, CCustomAssetCollection::newObject(session, &assets)) << takeError();
        EventRecorder listener(kRun);
        EXPECT_EQ(0, CCataloger::catalogAssets(kRun, assets, catalog, CXString(), CXString("Photos"), CXString(), 0,
                                               CStdSet<int>(), &listener, &errors));
        EXPECT_EQ(22u, takeError());
        EXPECT_TRUE(listener.take().empty()) << "no started event";
      }
      cataloger = nullptr;
      catalog = nullptr;
      if (session) session->clearAllAppEnvs();
      session = nullptr;
      server->reset();
    });
  }
}
