// The record filters of the multi-catalog collection over real catalogs:
// the relations followed through the assets' cross-reference values (one
// step, every step, the ends of chains, towards containers, cycles, the
// family of alternates), the selected items, shared categories, the asset
// type of the items' references, the records of sub-tables and
// super-tables, the filter set's query, a run that a newer one or close
// cancels, damaged stored values and a chain far deeper than a thread's
// stack would allow a recursion.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CAssetXRefFieldValue.h"
#include "CItem.h"
#include "CVelmora.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IDBCategories.h"
#include "IDatabase.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ModuleAssetTypes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SetKeepingStore.h"
#include "multicatalog/SuperCollectionTestSupport.h"

namespace {

// The tests build small catalogs with known links, categories, asset references and sub-table
// records, store a named filter set with addSet, run it through filter() and compare the items the
// collection then lists. A set has to be stored before the find that names it. Records are written
// straight to the engine's tables inside outsideSession, and expected items are given as indexes
// into a catalog's records, mostly sorted before comparing because the order is not what is
// tested. The cancelling tests stop a run on a second thread at its first step, so that what
// happens meanwhile does not depend on timing.
constexpr _GUID kUnknownRelation = {0x1D3B6A90, 0x77C1, 0x4E0B, {0x8C, 0x55, 0x21, 0x9F, 0x0E, 0x44, 0x6B, 0x01}};
// An asset type that no store gives.
constexpr _GUID kVideoType = guidAssetTypeVideoShot;
constexpr _GUID kPageType = guidAssetTypePage;
// The error expected when find is given the name of a set that the store does not hold.
constexpr unsigned kSetMissing = 33087;

// A record filter set as the user's preferences hold it; a type mode of
// -1 stores no restriction.
struct tFilterSet {
  const char* name;
  // Kept as a pointer, so the GUID must outlive the set. The tests pass constants.
  const _GUID* relation;
  // 0 follows a relation from a container to what it contains, 1 the other way.
  int direction;
  // 0 takes one step, 1 keeps the ends of the chains, 2 keeps what every step reaches.
  int scope;
  // 0 keeps items whose asset type is in `types`, 1 drops them.
  int typeMode;
  std::vector<_GUID> types;
  // Null stores no query.
  const char* query;
};

// With the defaults a set takes one step towards the contained assets and has no type restriction
// and no query, so filterSet("Children", &relation) is complete as it stands.
tFilterSet filterSet(const char* name, const _GUID* relation, int direction = 0, int scope = 0, int typeMode = -1,
                     std::vector<_GUID> types = {}, const char* query = nullptr) {
  return tFilterSet{name, relation, direction, scope, typeMode, std::move(types), query};
}

// One part of an asset reference: its level, and its store and asset type
// (none when null).
struct tPart {
  int level;
  const _GUID* store;
  const _GUID* type;
};

// A hand-over between the test and a filter run on another thread: the
// run stops at its first step until the test lets it go on.
class HeldRun {
 public:
  void arrive() {
    std::unique_lock<std::mutex> lock(m_lock);
    // Only the first arrival stops. Later steps of the same walk pass straight through, and so
    // would those of a second run on the same collection while the first is still waiting.
    if (m_arrived) return;
    m_arrived = true;
    m_changed.notify_all();
    // The wait gives up the lock, which lets waitForArrival and release get in. Because the flag
    // is tested as well, a release that came earlier is not lost and a spurious wake-up does not
    // let the run go on.
    m_changed.wait(lock, [&] { return m_released; });
  }
  void waitForArrival() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_arrived; });
  }
  void release() {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_released = true;
    // One condition variable serves both flags, so all waiters are woken and each tests its own
    // flag.
    m_changed.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_arrived = false;
  bool m_released = false;
};

// The collection whose relation walks stop at their first step while a
// held run is given.
class HoldingCollection : public CSuperCollectionLocal {
 public:
  // Set by the test's thread and read by the walking one, hence atomic. The HeldRun is not owned
  // and must outlive any walk that can reach it; the tests join their run before it goes out of
  // scope.
  std::atomic<HeldRun*> hold{nullptr};

 protected:
  void filterStepTaken(const tItemIdentifier&) override {
    // Loaded once, so the pointer that is tested is the one that is called.
    if (HeldRun* const run = hold.load()) run->arrive();
  }
};

// Fixture with two catalogs and a store for filter sets. Tests refer to records by index: in
// catalog one A is 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7, M 8, X 9 and Y 10; in catalog two P is 0
// and Q 1.
class SuperCollectionRecordFiltersTest : public SuperCollectionTest {
 protected:
  void SetUp() override {
    SuperCollectionTest::SetUp();
    store.keepSorted = 1;
    // Makes the fixture's store the global options manager, so that the sets addSet appends to it
    // are the ones find looks up by name.
    CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&store);
    // The sub-tables are named here although this fixture does not create them: the derived
    // fixture adds them to catalog one and lists them for the same user.
    userContext().tablePermissions = {"AssetRecords/$ViewItem", "AssetRecords/Pages/$ViewItem",
                                      "AssetRecords/Pages/Lines/$ViewItem"};
    one = newCatalog("One.vkf", {{"A", 1},
                                 {"B", 2},
                                 {"C", 3},
                                 {"D", 4},
                                 {"E", 5},
                                 {"F", 6},
                                 {"G", 7},
                                 {"H", 8},
                                 {"M", 9},
                                 {"X", 10},
                                 {"Y", 11}});
    two = newCatalog("Two.vkf", {{"P", 1}, {"Q", 2}});
    // A holds B and C, B holds D, D holds E; F and G hold each other; A
    // references H; X and Y are alternates of M.
    outsideSession([&] {
      link(one, {{0, 1, &ID_AssetRelationContains},
                 {0, 2, &ID_AssetRelationContains},
                 {1, 3, &ID_AssetRelationContains},
                 {3, 4, &ID_AssetRelationContains},
                 {5, 6, &ID_AssetRelationContains},
                 {6, 5, &ID_AssetRelationContains},
                 {0, 7, &ID_AssetRelationReferences},
                 {8, 9, &ID_AssetRelationHasAlternate},
                 {8, 10, &ID_AssetRelationHasAlternate}});
    });
  }

  // Appends without looking for an entry of the same name, so a test whose cases share a set must
  // add it once.
  void addSet(const tFilterSet& set) {
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
    pack->putString("SNam"_4cc, CXString(set.name));
    pack->putGUID("Rela"_4cc, *set.relation);
    pack->putLong("Dir "_4cc, set.direction);
    pack->putLong("Scop"_4cc, set.scope);
    // With -1 none of the three restriction keys is written. Any other mode writes all three, even
    // when the list of types is empty.
    if (set.typeMode != -1) {
      CInterfacePtr<IPack> types;
      ASSERT_EQ(kcomSuccess, createListPackInstance(&types));
      for (const _GUID& type : set.types) {
        // Each type goes into a record pack of its own inside the list pack.
        CInterfacePtr<IPack> element;
        ASSERT_EQ(kcomSuccess, createRecPackInstance(&element));
        element->putGUID("UID "_4cc, type);
        types->appendPack(element);
      }
      pack->putLong("Rstr"_4cc, 1);
      pack->putLong("RMod"_4cc, set.typeMode);
      pack->putPack("RTyp"_4cc, types);
    }
    if (set.query) {
      pack->putLong("UQue"_4cc, 1);
      pack->putString("Quer"_4cc, CXString(set.query));
    }
    ASSERT_EQ(kcomSuccess, store.filterSets->appendPack(pack));
  }

  // Writes both sides of each (from, to, relation) of `catalog`: the
  // contained assets of `from` and the containers of `to`.
  void link(const tCatalog& catalog, const std::vector<std::tuple<size_t, size_t, const _GUID*>>& links) {
    // Links are gathered per record before anything is written, because the field is stored as one
    // whole value. A has links to B, C and H; writing them one at a time would leave just the
    // last.
    std::map<int, CInterfacePtr<CAssetXRefFieldValue>> contained, containers;
    const auto valueOf = [](std::map<int, CInterfacePtr<CAssetXRefFieldValue>>& values, int id) {
      // Indexing the map adds an empty pointer for a new ID, which is then filled, so a record's
      // second link finds the value made for its first. The map keeps the ownership and the caller
      // gets a plain pointer.
      CInterfacePtr<CAssetXRefFieldValue>& value = values[id];
      if (!value) {
        EXPECT_EQ(1, CAssetXRefFieldValue::newObject(&value));
      }
      return static_cast<CAssetXRefFieldValue*>(value);
    };
    for (const auto& [from, to, relation] : links) {
      const int fromID = catalog.records.at(from), toID = catalog.records.at(to);
      EXPECT_EQ(1, valueOf(contained, fromID)->addReference(*relation, toID, CXString("to.jpg")));
      // The same link seen from the other end, which is what a walk towards the containers reads.
      EXPECT_EQ(1, valueOf(containers, toID)->addReference(*relation, fromID, CXString("from.jpg")));
    }
    // Ties each map to the field its values belong in; swapping the two would turn the direction
    // of every link round.
    for (const auto& [values, field] :
         {std::make_pair(&contained, &g_fidContainedAssets), std::make_pair(&containers, &g_fidContainerAssets)}) {
      for (const auto& [id, value] : *values) {
        int has = 0;
        CStdArray<unsigned char> bytes;
        ASSERT_EQ(1, value->getCoreValue(&has, &bytes));
        writeBinary(catalog, id, *field, bytes.elements, bytes.count);
      }
    }
  }

  void writeBinary(const tCatalog& catalog, int recordID, const _GUID& field, const unsigned char* bytes, unsigned size,
                   const char* table = "AssetRecords") {
    CInterfacePtr<ITable> records = engineTableOf(catalog.client, table);
    // A catalog numbers its fields itself, so the GUID is looked up in the table at hand.
    // Categories are the exception, with a fixed entry number.
    const unsigned number = field == g_fidCategories ? kRecordEntryCategories : fieldID(records, field);
    // A field the table lacks would give the number 0, so the helper stops here before writing
    // anything.
    ASSERT_NE(0u, number);
    CInterfacePtr<IRecord> changes;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    ASSERT_EQ(kcomSuccess, changes->putBinary(number, const_cast<unsigned char*>(bytes), int(size)));
    ASSERT_EQ(kcomSuccess, records->updateRecord(recordID, changes, nullptr)) << takeError();
  }

  // New categories of the catalog, assigned to records by index.
  std::vector<int> newCategories(const tCatalog& catalog, int count) {
    // Adding categories goes through the engine's private interface, which has to be queried for.
    CInterfacePtr<IDBCategoriesPrivate> tree;
    EXPECT_EQ(kcomSuccess,
              engineOf(catalog.client)->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&tree)));
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
      int id = 0;
      // Names start again at K0 on each call, so a second call for the same catalog would repeat
      // them.
      EXPECT_EQ(kcomSuccess, tree->addCategory(0, CXString(("K" + std::to_string(i)).c_str()), &id)) << takeError();
      ids.push_back(id);
    }
    return ids;
  }
  // Writes the categories as one value of four bytes per ID, highest byte first: the ID 258
  // becomes 0, 0, 1, 2.
  void assign(const tCatalog& catalog, size_t index, const std::vector<int>& categories) {
    std::vector<unsigned char> words;
    for (const int id : categories) {
      for (const int shift : {24, 16, 8, 0}) words.push_back(static_cast<unsigned char>(unsigned(id) >> shift));
    }
    writeBinary(catalog, catalog.records.at(index), g_fidCategories, words.data(), unsigned(words.size()));
  }

  // The stream-order bytes of an asset reference of `parts`.
  static std::vector<unsigned char> referenceBytes(const std::vector<tPart>& parts) {
    CInterfacePtr<IPack> list;
    EXPECT_EQ(kcomSuccess, createListPackInstance(&list));
    for (const tPart& part : parts) {
      CInterfacePtr<IPack> record;
      EXPECT_EQ(kcomSuccess, createRecPackInstance(&record));
      record->putLong("Levl"_4cc, part.level);
      // A null store or type leaves its key out entirely, which is how a test makes a part that
      // states no type.
      if (part.store) record->putGUID("ClID"_4cc, *part.store);
      if (part.type) record->putGUID("ATyp"_4cc, *part.type);
      // Filler; no test looks at these bytes.
      unsigned char data[] = {1, 2, 3};
      record->putByteArray("Data"_4cc, data, sizeof data);
      list->appendPack(record);
    }
    // Has to come before the size and pointer are taken, as the bytes are wanted in stream order.
    EXPECT_EQ(kcomSuccess, list->swap(1));
    unsigned size = 0;
    const unsigned char* bytes = nullptr;
    EXPECT_EQ(kcomSuccess, list->getSize(&size));
    EXPECT_EQ(kcomSuccess, list->getPtr(&bytes));
    // Copied while the pointer is held, because the bytes belong to the list pack, which goes away
    // when this function returns.
    std::vector<unsigned char> copy(bytes, bytes + size);
    list->releasePtr();
    return copy;
  }

  // Both catalogs in one list of `table` (only the first has the
  // sub-tables), made by the test's own object when one is given.
  CInterfacePtr<ISuperCollectionClient> bothCatalogs(const char* table = "AssetRecords",
                                                     CSuperCollectionLocal* made = nullptr) {
    CInterfacePtr<ISuperCollectionClient> super = newSuperHere(table, made);
    const bool records = std::string(table) == "AssetRecords";
    for (const tCatalog* catalog : {&one, &two}) {
      if (!records && catalog == &two) continue;
      CInterfacePtr<ICollectionClient> collection = everythingOf(*catalog, table);
      EXPECT_EQ(kcomSuccess, super->addCatalog(catalog->client, collection)) << takeError();
    }
    // Drops the events raised while the catalogs were added, so that a test which takes events
    // sees just those of its own find.
    events.take();
    return super;
  }

  // Here `table` is the table of the selected items, which may differ from the one the collection
  // lists: the sub-table tests select lines in a list of assets. A query is handed over for
  // `queryCatalog` alone, and without one the map stays empty.
  static tResultCode filter(ISuperCollectionClient* super, const char* set, const std::vector<tItem>& selected,
                            const char* table = "AssetRecords", IQuery* query = nullptr, int queryCatalog = 0) {
    CStdVector<tItemIdentifier> items;
    for (const auto& [catalogID, recordID] : selected) items.add({catalogID, recordID});
    CStdPtrMap<int, IQuery*> queries;
    if (query) queries.put(queryCatalog, query);
    return super->find(CXString(table), items, CXString(set), queries);
  }

  static std::vector<tItem> sorted(std::vector<tItem> items) {
    std::sort(items.begin(), items.end());
    return items;
  }
  // For asset records of catalog one; records of sub-tables go through itemsOfOne.
  std::vector<tItem> ofOne(const std::vector<size_t>& indexes) { return sorted(itemsAt(one, indexes)); }

  SetKeepingStore store;
  tCatalog one, two;
};

// ---- Relations

struct tRelationCase {
  const char* name;
  tFilterSet set;
  // Selected items of catalog one, then of catalog two, by index.
  std::vector<size_t> selected;
  std::vector<size_t> selectedOfTwo;
  std::vector<size_t> found;
  std::vector<size_t> foundOfTwo;
};

TEST_F(SuperCollectionRecordFiltersTest, EachRelationShowsTheItemsItReachesFromTheSelectedOnes) {
  std::vector<int> shared, other;
  outsideSession([&] {
    // A and B get both categories, C the first and D the second. Selecting C with one category
    // enough therefore gives A, B and C but not D. When all must match, A and B selected together
    // give just themselves, while adding E, which has no category, or P from the other catalog
    // leaves nothing.
    shared = newCategories(one, 2);
    other = newCategories(two, 1);
    assign(one, 0, shared);
    assign(one, 1, shared);
    assign(one, 2, {shared[0]});
    assign(one, 3, {shared[1]});
    assign(two, 0, other);
  });
  // Some results are easy to misread. From A the chain ends are C and E, as B and D hold something
  // themselves. From F the walk comes back through G, so the selected F is found too, and the walk
  // still has to end. From X the family is M, one step up, and Y beside it, without X.
  const tRelationCase cases[] = {
      {"selected", filterSet("Selected", &ID_AssetRelationIsSelected), {0, 7}, {}, {0, 7}, {}},
      {"one step", filterSet("Children", &ID_AssetRelationContains), {0}, {}, {1, 2}, {}},
      {"every step", filterSet("Descendants", &ID_AssetRelationContains, 0, 2), {0}, {}, {1, 2, 3, 4}, {}},
      {"chain ends", filterSet("Leaves", &ID_AssetRelationContains, 0, 1), {0}, {}, {2, 4}, {}},
      {"towards containers", filterSet("Ancestors", &ID_AssetRelationContains, 1, 2), {4}, {}, {0, 1, 3}, {}},
      {"cycle", filterSet("Cycle", &ID_AssetRelationContains, 0, 2), {5}, {}, {5, 6}, {}},
      {"references", filterSet("Links", &ID_AssetRelationReferences), {0}, {}, {7}, {}},
      {"unknown relation", filterSet("Unknown", &kUnknownRelation, 0, 2), {0}, {}, {}, {}},
      {"alternates", filterSet("Family", &ID_AssetRelationHasAlternate), {9}, {}, {8, 10}, {}},
      {"one category", filterSet("AnyCategory", &ID_AssetRelationMatchesOneAssignedCategory), {2}, {0}, {0, 1, 2}, {0}},
      {"all categories",
       filterSet("AllCategories", &ID_AssetRelationMatchesAllAssignedCategories),
       {0, 1},
       {},
       {0, 1},
       {}},
      {"all with an item without",
       filterSet("AllCategories", &ID_AssetRelationMatchesAllAssignedCategories),
       {0, 4},
       {},
       {},
       {}},
      {"all over two catalogs",
       filterSet("AllCategories", &ID_AssetRelationMatchesAllAssignedCategories),
       {0},
       {0},
       {},
       {}},
  };
  // Three cases use the set AllCategories; this keeps it from being stored three times.
  std::set<std::string> added;
  for (const tRelationCase& c : cases) {
    if (added.insert(c.set.name).second) addSet(c.set);
  }
  // One collection serves the whole table of cases, so each find must also get rid of the items of
  // the one before.
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  for (const tRelationCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tItem> selected = itemsAt(one, c.selected), expected = itemsAt(one, c.found);
    for (size_t index : c.selectedOfTwo) selected.push_back(two.item(index));
    for (size_t index : c.foundOfTwo) expected.push_back(two.item(index));
    ASSERT_EQ(kcomSuccess, filter(super, c.set.name, selected)) << takeError();
    EXPECT_EQ(sorted(expected), sorted(itemsOf(super)));
    // Finding nothing is a normal result: the cases with an empty list must leave no error either.
    EXPECT_EQ(0u, takeError());
  }
}

TEST_F(SuperCollectionRecordFiltersTest, WithoutAQueryTheListIsEmptiedThenReadAnewAndAnnounced) {
  addSet(filterSet("Children", &ID_AssetRelationContains));
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  // A gives B and C, B gives D.
  ASSERT_EQ(kcomSuccess, filter(super, "Children", {one.item(0), one.item(1)})) << takeError();
  // B, being selected and a child of A, is listed once.
  EXPECT_EQ(ofOne({1, 2, 3}), sorted(itemsOf(super)));
  // The last figure goes from 0 for the emptied list to 3 for B, C and D. Announcing just the
  // final state would fail here.
  EXPECT_EQ((std::vector<std::string>{"collectionContentChanged list -1 0", "collectionContentChanged list -1 3"}),
            events.take());
}

TEST_F(SuperCollectionRecordFiltersTest, TheSetsQueryNarrowsTheResult) {
  addSet(filterSet("Named", &ID_AssetRelationContains, 0, 2, -1, {}, "\"Asset name\" ^ D"));
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  // The condition is also passed as a query object, filed under catalog one's ID because its field
  // number comes from that catalog.
  CInterfacePtr<IQuery> query;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&query));
  ASSERT_EQ(kcomSuccess, query->setTable("AssetRecords"));
  ASSERT_EQ(kcomSuccess, query->appendCondition(kQueryAnd, fieldID(engineTableOf(one.client), g_fidRecordName), nullptr,
                                                kQueryFindBeginsWith, CXString("D")));
  ASSERT_EQ(kcomSuccess, filter(super, "Named", {one.item(0)}, "AssetRecords", query, one.id)) << takeError();
  // The walk from A alone reaches B, C, D and E; of these only D has a name beginning with D.
  EXPECT_EQ(ofOne({3}), itemsOf(super));
}

TEST_F(SuperCollectionRecordFiltersTest, AnUnknownSetLeavesTheListEmptyAndFails) {
  addSet(filterSet("Selected", &ID_AssetRelationIsSelected));
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  EXPECT_EQ(kcomFailure, filter(super, "Nothing like it", {one.item(0)}));
  EXPECT_EQ(kSetMissing, takeError());
  // The list held both catalogs before, so being empty now shows that the failed run cleared it
  // and did not leave the old items in place.
  EXPECT_TRUE(itemsOf(super).empty());
  // A record that is gone is no error of the filter.
  outsideSession([&] { ASSERT_EQ(kcomSuccess, engineTableOf(one.client)->deleteRecord(one.records[3])); });
  addSet(filterSet("Descendants", &ID_AssetRelationContains, 0, 2));
  // B held D and nothing else. With D gone, E can no longer be reached either, so the walk ends
  // with an empty list and still succeeds.
  ASSERT_EQ(kcomSuccess, filter(super, "Descendants", {one.item(1)})) << takeError();
  EXPECT_TRUE(itemsOf(super).empty());
  EXPECT_EQ(0u, takeError());
}

// ---- Asset types

TEST_F(SuperCollectionRecordFiltersTest, TheDeepestPartOfTheReferenceGivesTheAssetType) {
  // A store whose parts are embedded media: neither of the other types.
  const tModuleAssetType* row = g_moduleToAssetTypeMap;
  while (!(row->assetType == guidAssetTypeEmbeddedMedia)) ++row;
  // The row joins a store class to an asset type, so a part that names this store and states no
  // type can still be given one.
  const tModuleAssetType& mapped = *row;
  outsideSession([&] {
    // B: one part; C: a page below a video; D: a part of a mapped store
    // below a page; E: a page above a video part that is not deeper.
    for (const auto& [index, parts] : std::vector<std::pair<size_t, std::vector<tPart>>>{
             {1, {{0, &mapped.moduleClassID, &kVideoType}}},
             {2, {{0, nullptr, &kVideoType}, {1, &mapped.moduleClassID, &kPageType}}},
             {3, {{0, nullptr, &kPageType}, {1, &mapped.moduleClassID, nullptr}}},
             {4, {{1, nullptr, &kPageType}, {1, nullptr, &kVideoType}, {0, nullptr, &kVideoType}}}}) {
      const std::vector<unsigned char> bytes = referenceBytes(parts);
      writeBinary(one, one.records[index], g_fidAssetReference, bytes.data(), unsigned(bytes.size()));
    }
  });
  struct tCase {
    tFilterSet set;
    // Of B, C, D, E and H. B has a single part and counts as NULL_GUID in spite of the video type
    // it carries. C's own page type wins over the one its store maps to. D states no type at its
    // deepest part and takes the mapped one. E is a page: both its level 1 parts are equally deep
    // and the first one counts.
    std::vector<size_t> kept;
  };
  // H has no reference at all: no type restriction drops it.
  const tCase cases[] = {
      {filterSet("Single", &ID_AssetRelationIsSelected, 0, 0, 0, {NULL_GUID}), {1, 7}},
      {filterSet("Pages", &ID_AssetRelationIsSelected, 0, 0, 0, {kPageType}), {2, 4, 7}},
      {filterSet("Mapped", &ID_AssetRelationIsSelected, 0, 0, 0, {mapped.assetType}), {3, 7}},
      {filterSet("NoPages", &ID_AssetRelationIsSelected, 0, 0, 1, {kPageType}), {1, 3, 7}},
  };
  for (const tCase& c : cases) addSet(c.set);
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.set.name);
    // The selection is the same for each set, so differences in the result come from the type
    // restriction alone.
    ASSERT_EQ(kcomSuccess, filter(super, c.set.name, itemsAt(one, {1, 2, 3, 4, 7}))) << takeError();
    EXPECT_EQ(ofOne(c.kept), sorted(itemsOf(super)));
  }
}

// ---- Damaged values

TEST_F(SuperCollectionRecordFiltersTest, ADamagedStoredValueFailsTheFilterAndLeavesTheListEmpty) {
  addSet(filterSet("Children", &ID_AssetRelationContains));
  addSet(filterSet("Typed", &ID_AssetRelationIsSelected, 0, 0, 0, {kPageType}));
  // Two whole parts, so that the half used below breaks off inside a value that was valid.
  const std::vector<unsigned char> reference = referenceBytes({{0, nullptr, &kPageType}, {1, nullptr, &kPageType}});
  std::vector<unsigned char> noise(64);
  // A fixed pattern, beginning 11, 48, 85, so that a failure can be repeated.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<unsigned char>(i * 37 + 11);
  struct tCase {
    const char* name;
    const char* set;
    const _GUID* field;
    std::vector<unsigned char> bytes;
  };
  CStdArray<unsigned char> xref;
  {
    CInterfacePtr<CAssetXRefFieldValue> value;
    int has = 0;
    ASSERT_EQ(1, CAssetXRefFieldValue::newObject(&value));
    // A real link from A to B: the value is well formed until it is cut in half below.
    ASSERT_EQ(1, value->addReference(ID_AssetRelationContains, one.records[1], CXString("b.jpg")));
    ASSERT_EQ(1, value->getCoreValue(&has, &xref));
  }
  const tCase cases[] = {
      {"random cross-references", "Children", &g_fidContainedAssets, noise},
      {"truncated cross-references", "Children", &g_fidContainedAssets,
       std::vector<unsigned char>(xref.elements, xref.elements + xref.count / 2)},
      {"random reference", "Typed", &g_fidAssetReference, noise},
      {"truncated reference", "Typed", &g_fidAssetReference,
       std::vector<unsigned char>(reference.begin(), reference.begin() + ptrdiff_t(reference.size() / 2))},
  };
  // Without an index on it, the catalog keeps whatever bytes the field is
  // given, as a catalog damaged on disk or written elsewhere may hold.
  outsideSession([&] {
    CInterfacePtr<ITable> records = engineTableOf(one.client);
    ASSERT_EQ(kcomSuccess, records->setIndexing(fieldID(records, g_fidContainedAssets), 0)) << takeError();
  });
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwrites the field of A, the one item selected, so the filter cannot finish without
    // reading the damaged bytes.
    outsideSession([&] { writeBinary(one, one.records[0], *c.field, c.bytes.data(), unsigned(c.bytes.size())); });
    EXPECT_EQ(kcomFailure, filter(super, c.set, {one.item(0)}));
    EXPECT_NE(0u, takeError());
    // Part of a result would be wrong too: whatever was listed before or gathered before the
    // failure must be gone.
    EXPECT_TRUE(itemsOf(super).empty());
  }
}

// ---- Sub-tables and super-tables

class SuperCollectionSubTablesTest : public SuperCollectionRecordFiltersTest {
 protected:
  void SetUp() override {
    SuperCollectionRecordFiltersTest::SetUp();
    addSet(filterSet("Related", &ID_RecordRelationIsSubTableContents));
    // Pages 0 and 1 lie in A, page 2 in B; line i in page i, line 3 in
    // page 1.
    outsideSession([&] {
      // Pages come first because the lines name them as hosts by the record IDs returned here.
      pages = hosted(one, "AssetRecords/Pages", {one.records[0], one.records[0], one.records[1]});
      lines = hosted(one, "AssetRecords/Pages/Lines", {pages[0], pages[1], pages[2], pages[1]});
    });
  }

  // A new table `name` with a host field, whose records name their hosts.
  std::vector<int> hosted(const tCatalog& catalog, const char* name, const std::vector<int>& hosts) {
    CInterfacePtr<ITable> table;
    EXPECT_EQ(kcomSuccess, engineOf(catalog.client)->createTableWithFieldProperties(CXString(name), &table))
        << takeError();
    CInterfacePtr<IFieldProperties> properties;
    EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    unsigned field = 0;
    tFieldType type;
    type.type = 2;
    // The number has to exist before the field can be created under it.
    EXPECT_EQ(kcomSuccess, table->makeNewFieldID(&field));
    EXPECT_EQ(kcomSuccess, table->createField(field, CXString("Host"), type)) << takeError();
    // Marks the field as the host field by its GUID; the name "Host" given above is just a label
    // that differs from any used in the checks.
    EXPECT_EQ(kcomSuccess, properties->setGlobalID(field, g_fidHostItemID)) << takeError();
    CInterfacePtr<ITableServer> server;
    EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_ITableServer, reinterpret_cast<void**>(&server)));
    // The host field gets its index while the table is still empty, so the records below are added
    // to a field that is already indexed.
    EXPECT_EQ(kcomSuccess, table->setIndexing(field, 1)) << takeError();
    EXPECT_EQ(kcomSuccess, server->rebuildFieldIndex(field, 1, nullptr, 0)) << takeError();
    std::vector<int> ids;
    for (const int host : hosts) {
      CInterfacePtr<IRecord> record;
      EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
      EXPECT_EQ(kcomSuccess, record->putInteger(field, host));
      int id = 0;
      EXPECT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
      // IDs are kept in the order of `hosts`, so index i in a test means the record made for
      // hosts[i].
      ids.push_back(id);
    }
    return ids;
  }

  // Turns indexes into `records`, which is either `pages` or `lines`, into items of catalog one.
  std::vector<tItem> itemsOfOne(const std::vector<int>& records, const std::vector<size_t>& indexes) {
    std::vector<tItem> items;
    for (const size_t index : indexes) items.emplace_back(one.id, records.at(index));
    return sorted(items);
  }

  std::vector<int> pages, lines;
};

TEST_F(SuperCollectionSubTablesTest, SelectedLinesReachTheirAssetsThroughTwoHostSteps) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  ASSERT_EQ(kcomSuccess, filter(super, "Related", itemsOfOne(lines, {0, 1, 3}), "AssetRecords/Pages/Lines"))
      << takeError();
  // A hosts the pages of all three lines, and is listed once.
  EXPECT_EQ(ofOne({0}), itemsOf(super));
  ASSERT_EQ(kcomSuccess, filter(super, "Related", itemsOfOne(lines, {0, 2}), "AssetRecords/Pages/Lines"))
      << takeError();
  EXPECT_EQ(ofOne({0, 1}), sorted(itemsOf(super)));
}

TEST_F(SuperCollectionSubTablesTest, SelectedAssetsReachTheRecordsBelowThem) {
  CInterfacePtr<ISuperCollectionClient> pageList = bothCatalogs("AssetRecords/Pages");
  // The other direction: the selected item is an asset, and the pages that name it as their host
  // are wanted. Page 2 lies in B and must stay out.
  ASSERT_EQ(kcomSuccess, filter(pageList, "Related", {one.item(0)})) << takeError();
  EXPECT_EQ(itemsOfOne(pages, {0, 1}), sorted(itemsOf(pageList)));
  CInterfacePtr<ISuperCollectionClient> lineList = bothCatalogs("AssetRecords/Pages/Lines");
  ASSERT_EQ(kcomSuccess, filter(lineList, "Related", {one.item(0), one.item(1)})) << takeError();
  // A and B host all three pages between them, so two steps down reach all four lines.
  EXPECT_EQ(itemsOfOne(lines, {0, 1, 2, 3}), sorted(itemsOf(lineList)));
  // The same table: the selected items themselves; an unrelated one:
  // nothing.
  ASSERT_EQ(kcomSuccess, filter(lineList, "Related", itemsOfOne(lines, {2}), "AssetRecords/Pages/Lines"))
      << takeError();
  EXPECT_EQ(itemsOfOne(lines, {2}), itemsOf(lineList));
  ASSERT_EQ(kcomSuccess, filter(lineList, "Related", {one.item(0)}, "Categories")) << takeError();
  EXPECT_TRUE(itemsOf(lineList).empty());
}

TEST_F(SuperCollectionSubTablesTest, AnItemOfATableWithoutAssetReferencesKeepsItsPlaceUnderATypeRestriction) {
  addSet(filterSet("NoVideo", &ID_AssetRelationIsSelected, 0, 0, 1, {kVideoType}));
  CInterfacePtr<ISuperCollectionClient> pageList = bothCatalogs("AssetRecords/Pages");
  // The pages table was made with a host field and no asset reference, so no type can be found for
  // its records. They must be kept, as H is in the test of asset types.
  ASSERT_EQ(kcomSuccess, filter(pageList, "NoVideo", itemsOfOne(pages, {0, 2}), "AssetRecords/Pages")) << takeError();
  EXPECT_EQ(itemsOfOne(pages, {0, 2}), sorted(itemsOf(pageList)));
}

// ---- Cancelling

TEST_F(SuperCollectionRecordFiltersTest, ANewerRunTakesTheListOverFromOneInsideItsWalk) {
  addSet(filterSet("Descendants", &ID_AssetRelationContains, 0, 2));
  addSet(filterSet("Selected", &ID_AssetRelationIsSelected));
  // The plain pointer is kept just to reach `hold`; the collection is used through `super`, which
  // must stay alive as long as `made` is used.
  HoldingCollection* const made = new HoldingCollection;
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs("AssetRecords", made);
  HeldRun held;
  // Set after the catalogs are added and before the thread starts, so the first step to be stopped
  // is one of the older run.
  made->hold = &held;
  tResultCode older = kcomSuccess;
  // Starts at a value no check expects, so the 0 below must have come from takeError on the thread
  // that ran the filter.
  unsigned olderError = 99;
  std::thread run([&] {
    const SessionScope session(&user());
    older = filter(super, "Descendants", {one.item(0)});
    olderError = takeError();
  });
  // Without this the newer run could finish before the older one had begun, and nothing would be
  // cancelled.
  held.waitForArrival();
  // Runs to its end while the older walk is still stopped. A find that waited for the older run
  // would hang here, since the release comes after it.
  ASSERT_EQ(kcomSuccess, filter(super, "Selected", {one.item(7), two.item(1)})) << takeError();
  // The older run goes on only now, with the newer result already in the list, so anything it
  // still wrote would show in the last check.
  held.release();
  run.join();
  EXPECT_EQ(kcomFailure, older);
  EXPECT_EQ(0u, olderError) << "cancelled runs record no error of their own";
  EXPECT_EQ(sorted({one.item(7), two.item(1)}), sorted(itemsOf(super)));
}

TEST_F(SuperCollectionRecordFiltersTest, ClosingStopsARunAtItsNextCheck) {
  addSet(filterSet("Descendants", &ID_AssetRelationContains, 0, 2));
  HoldingCollection* const made = new HoldingCollection;
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs("AssetRecords", made);
  HeldRun held;
  made->hold = &held;
  tResultCode result = kcomSuccess;
  std::thread run([&] { result = filter(super, "Descendants", {one.item(0)}); });
  held.waitForArrival();
  // close must return while the walk is stopped, for the same thread lets the walk go on
  // afterwards. The run then has to notice the closing by itself and fail without listing
  // anything.
  ASSERT_EQ(kcomSuccess, super->close());
  held.release();
  run.join();
  EXPECT_EQ(kcomFailure, result);
  EXPECT_TRUE(itemsOf(super).empty());
}

// ---- Depth

TEST_F(SuperCollectionRecordFiltersTest, AContainmentChainOfTwentyThousandLevelsIsWalkedToItsEnd) {
  // One step of the walk per level: a walk that called itself for each would need 20,000 nested
  // calls.
  constexpr int kLevels = 20000;
  addSet(filterSet("Descendants", &ID_AssetRelationContains, 0, 2));
  tCatalog deep;
  outsideSession([&] {
    deep = newCatalog("Deep.vkf", {});
    CInterfacePtr<ITable> records = engineTableOf(deep.client);
    const unsigned field = fieldID(records, g_fidContainedAssets);
    // Made from the end of the chain up, each record holding the one made
    // before it.
    int below = 0;
    for (int level = 0; level < kLevels; ++level) {
      CInterfacePtr<IRecord> record;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
      // The first record made is the end of the chain and gets no value. Each later one is given
      // the ID of the record before it, which addRecord then replaces with the new record's own.
      if (below) {
        CInterfacePtr<CAssetXRefFieldValue> value;
        CStdArray<unsigned char> bytes;
        int has = 0;
        ASSERT_EQ(1, CAssetXRefFieldValue::newObject(&value));
        // Just the contained side is written, unlike in link: a walk downwards does not need the
        // containers.
        ASSERT_EQ(1, value->addReference(ID_AssetRelationContains, below, CXString("c.jpg")));
        ASSERT_EQ(1, value->getCoreValue(&has, &bytes));
        ASSERT_EQ(kcomSuccess, record->putBinary(field, bytes.elements, int(bytes.count)));
      }
      ASSERT_EQ(kcomSuccess, records->addRecord(record, &below, nullptr)) << takeError();
      deep.records.push_back(below);
    }
  });
  CInterfacePtr<ISuperCollectionClient> super = newSuperHere();
  addAll(super, deep);
  // The records were collected from the end up, so the top of the chain is the last index.
  ASSERT_EQ(kcomSuccess, filter(super, "Descendants", {deep.item(kLevels - 1)})) << takeError();
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, super->countItems(&count));
  // Everything below the top, without the selected record itself: 19,999 of the 20,000.
  EXPECT_EQ(unsigned(kLevels - 1), count);
}

}  // namespace
