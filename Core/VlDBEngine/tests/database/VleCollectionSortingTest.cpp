// The order of the engine's collection (VleCollection.h) over "AssetRecords"
// of a real catalog with a sorted text field (Title) and a sorted integer
// field (Rating): sorting by fields and its errors, the free-order
// direction, the order after a search by 'KSPS' and the resort barrier,
// record changes in every order checked against a model of the display
// order, the loss of a sort field, counts of items with values, and the
// field statistics that the table answers for the collection.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "database/VleCollectionTestSupport.h"

namespace {

constexpr unsigned kRating = 2;
constexpr unsigned kNotes = 3;
constexpr _GUID kRatingField = {0x5E0A7C31, 0x2B44, 0x4F19, {0x8D, 0x02, 0x6A, 0x3C, 0x91, 0xE4, 0x57, 0x28}};
constexpr _GUID kNotesField = {0x9B3D12F0, 0x7C61, 0x4A8E, {0xB5, 0x4F, 0x10, 0xD2, 0x6E, 0x83, 0xA9, 0x35}};
constexpr _GUID kNoSuchField = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// The positions of the item events ("added 7 at 2", "updated 3 1 4",
// "deleted 5 at 0").
class PositionLog : public IItemListener {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IItemListener || iid == IID_IUnknown ? static_cast<IItemListener*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode itemAdded(long long, int32, int32 id, int32 position, CItemListenerRecordProvider*) override {
    events.push_back("added " + std::to_string(id) + " at " + std::to_string(position));
    return kcomSuccess;
  }
  tResultCode itemUpdated(long long, int32, int32 id, int32 from, int32 to, CItemListenerRecordProvider*,
                          const CStdSet<_GUID>&) override {
    events.push_back("updated " + std::to_string(id) + " " + std::to_string(from) + " " + std::to_string(to));
    return kcomSuccess;
  }
  tResultCode itemDeleted(long long, int32, int32 id, int32 position, CItemListenerRecordProvider*) override {
    events.push_back("deleted " + std::to_string(id) + " at " + std::to_string(position));
    return kcomSuccess;
  }
  tEvents take() { return std::exchange(events, {}); }
  tEvents events;
};

// What the test knows of a record: its title and its rating, if any.
struct tAsset {
  std::string title;
  std::optional<int> rating;
};

CStdVector<tSortFieldDescriptor> sortingBy(std::initializer_list<tSortFieldDescriptor> fields) {
  CStdVector<tSortFieldDescriptor> descriptors;
  for (const tSortFieldDescriptor& field : fields) descriptors.add(field);
  return descriptors;
}

class VleCollectionSortingTest : public VleCollectionTest {
 protected:
  void defineFields() override {
    VleCollectionTest::defineFields();
    ASSERT_EQ(1, database->writeLock());
    ASSERT_EQ(1, database->createField("AssetRecords", kRating, "Rating", tFieldType{2u, ""})) << takeError();
    ASSERT_EQ(1, database->setGlobalID("AssetRecords", kRating, kRatingField)) << takeError();
    ASSERT_EQ(1, database->createField("AssetRecords", kNotes, "Notes", tFieldType{0u, ""})) << takeError();
    ASSERT_EQ(1, database->setGlobalID("AssetRecords", kNotes, kNotesField)) << takeError();
    ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
    ASSERT_EQ(kcomSuccess, assets()->setIndexing(kRating, 1)) << takeError();
  }
  void addRecords() override {
    for (const tAsset& asset : std::vector<tAsset>{{"B", 2}, {"A", 1}, {"C", 1}, {"A", 3}, {"B", {}}}) {
      records.push_back(add(asset));
    }
  }

  int32 add(const tAsset& asset) {
    CInterfacePtr<IRecord> record;
    int id = 0;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    EXPECT_EQ(kcomSuccess, record->putString(1, asset.title.c_str()));
    if (asset.rating) {
      EXPECT_EQ(kcomSuccess, record->putInteger(kRating, *asset.rating));
    }
    EXPECT_EQ(kcomSuccess, assets()->addRecord(record, &id, nullptr)) << takeError();
    model[id] = asset;
    return id;
  }
  void retitle(int32 id, const char* title) {
    CInterfacePtr<IRecord> change;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&change));
    ASSERT_EQ(kcomSuccess, change->putString(1, title));
    ASSERT_EQ(kcomSuccess, assets()->updateRecord(id, change, nullptr)) << takeError();
    model[id].title = title;
  }

  // The members in record-ID order.
  tIDs members(const tIDs& shown) const {
    tIDs sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
  // `ids` ordered as a sort index orders them: records with a value by
  // value and ID, then those without by ID; descending reverses each part.
  template <class Key>
  tIDs sortedBy(tIDs ids, Key key, int32 direction) const {
    std::sort(ids.begin(), ids.end());
    const auto withoutValue =
        std::stable_partition(ids.begin(), ids.end(), [&](int32 id) { return key(model.at(id)).has_value(); });
    std::stable_sort(ids.begin(), withoutValue,
                     [&](int32 a, int32 b) { return *key(model.at(a)) < *key(model.at(b)); });
    if (direction == 1) {
      std::reverse(ids.begin(), withoutValue);
      std::reverse(withoutValue, ids.end());
    }
    return ids;
  }
  tIDs byTitle(const tIDs& ids, int32 direction = 0) const {
    return sortedBy(
        ids, [](const tAsset& asset) { return std::optional<std::string>(asset.title); }, direction);
  }
  tIDs byRating(const tIDs& ids, int32 direction = 0) const {
    return sortedBy(
        ids, [](const tAsset& asset) { return asset.rating; }, direction);
  }
  // By title, records of one title by rating (those without last), then
  // by record ID in the rating's direction.
  tIDs byTitleThenRating(tIDs ids, int32 titleDirection, int32 ratingDirection) const {
    std::sort(ids.begin(), ids.end(), [&](int32 a, int32 b) {
      const tAsset &first = model.at(a), &second = model.at(b);
      if (first.title != second.title) return (first.title < second.title) != (titleDirection == 1);
      if (first.rating.has_value() != second.rating.has_value()) return first.rating.has_value();
      if (first.rating != second.rating) return (*first.rating < *second.rating) != (ratingDirection == 1);
      return (a < b) != (ratingDirection == 1);
    });
    return ids;
  }
  static CStdVector<tSortFieldDescriptor> titleThenRating(int32 titleDirection) {
    return sortingBy({{kTitleField, titleDirection}, {kRatingField, 1 - titleDirection}});
  }
  tIDs idsOf(CVleCollection* collection) { return VleCollectionTest::idsOf(collection, 0, 1000); }
  // Every member of a multi-field order is found at its own position: a
  // new record equal to it would go before it.
  void expectInsertPositionsAgree(CVleCollection* collection, const tIDs& shown, const std::string& step) {
    ASSERT_EQ(1, collection->writeLock());
    for (size_t position = 0; position < shown.size(); ++position) {
      int32 at = -1;
      EXPECT_EQ(1, collection->findInsertPosition(shown[position], &at));
      EXPECT_EQ(int32(position), at) << step << ": " << shown[position];
    }
    ASSERT_EQ(1, collection->writeUnlock());
  }

  int32 sortMode(CVleCollection* collection, CStdVector<tSortFieldDescriptor>* descriptors = nullptr) {
    int32 mode = -1, direction = -1;
    EXPECT_EQ(1, collection->getSorting(&mode, &direction, descriptors)) << takeError();
    return mode;
  }
  // *available and the count of records with a value of `field`.
  std::pair<int32, unsigned> valuesOf(CVleCollection* collection, const _GUID& field) {
    int32 available = -1;
    unsigned count = 0;
    EXPECT_EQ(1, collection->countItemsWithValues(field, &available, &count)) << takeError();
    return {available, available ? count : 0};
  }
  void setBarrier(u32 value) {
    const char* key = nullptr;
    ASSERT_EQ(1, CPrefs::getConfigInfo("ResortCollectionBarrier", &key, nullptr, nullptr));
    ASSERT_EQ(1, CPrefs().setPrefInteger(key, value));
  }

  std::map<int32, tAsset> model;
};

// ---- Setting a sorting

TEST_F(VleCollectionSortingTest, TheSameSingleFieldTwiceSortsOnceAndTellsOnce) {
  CVleCollection* const collection = collectionOf(query());
  ASSERT_EQ(1, collection->setSorting(sortingBy({{kTitleField, 0}}))) << takeError();
  EXPECT_EQ(byTitle(records), idsOf(collection));
  EXPECT_EQ(tEvents{"sorting 1 0 fields 1"}, items.take());
  ASSERT_EQ(1, collection->setSorting(sortingBy({{kTitleField, 0}}))) << takeError();
  EXPECT_EQ(tEvents{}, items.take()) << "nothing changed";
  CStdVector<tSortFieldDescriptor> descriptors;
  EXPECT_EQ(1, sortMode(collection, &descriptors));
  ASSERT_EQ(1u, descriptors.size());

  ASSERT_EQ(1, collection->setSorting(sortingBy({{kTitleField, 1}}))) << takeError();
  EXPECT_EQ(byTitle(records, 1), idsOf(collection));
  EXPECT_EQ(tEvents{"sorting 1 0 fields 1"}, items.take()) << "another direction is another sorting";
  for (size_t position = 0; position < records.size(); ++position) {
    EXPECT_EQ(int32(position), positionOf(collection, byTitle(records, 1)[position]));
  }
  ASSERT_EQ(1, collection->setSorting(sortingBy({{kRatingField, 0}}), 0)) << takeError();
  EXPECT_EQ(byRating(records), idsOf(collection)) << "records without a rating last";
  EXPECT_EQ(tEvents{}, items.take()) << "not told when asked not to";

  // A process without an options store cannot read the search settings:
  // the order stands all the same.
  CVelmora::g_pIOptionsMgr = nullptr;
  EXPECT_EQ(1, collection->setSorting(sortingBy({{kTitleField, 0}}))) << takeError();
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&options);
  EXPECT_EQ(byTitle(records), idsOf(collection));
}

TEST_F(VleCollectionSortingTest, AFieldThatCannotSortFailsAndLeavesThePreviousOrder) {
  CVleCollection* const collection = collectionOf(query());
  ASSERT_EQ(1, collection->setSorting(sortingBy({{kRatingField, 1}}))) << takeError();
  items.take();
  const struct {
    _GUID field;
    unsigned error;
  } cases[] = {{kNotesField, unsigned(kdbeErrNoSortIndex)}, {kNoSuchField, unsigned(kdbeErrUnknownField)}};
  for (const auto& one : cases) {
    EXPECT_EQ(0, collection->setSorting(sortingBy({{one.field, 0}})));
    EXPECT_EQ(one.error, takeError());
    EXPECT_EQ(0, collection->setSorting(sortingBy({{kTitleField, 0}, {one.field, 0}})));
    EXPECT_EQ(one.error, takeError()) << "checked before anything sorts";
    CStdVector<tSortFieldDescriptor> descriptors;
    EXPECT_EQ(1, sortMode(collection, &descriptors));
    tSortFieldDescriptor kept{};
    ASSERT_EQ(1, descriptors.get(0, &kept));
    EXPECT_TRUE(kept.field == kRatingField && kept.direction == 1 && descriptors.size() == 1);
    EXPECT_EQ(byRating(records, 1), idsOf(collection));
    EXPECT_EQ(tEvents{}, items.take());
  }
  // The active field is still the rating: a change is placed by it.
  const int32 added = add({"Z", 9});
  EXPECT_EQ(tEvents{"item added " + std::to_string(added) + " at 0"}, items.take());
}

TEST_F(VleCollectionSortingTest, TheFreeSortDirectionReversesTheIDOrderButNotASorting) {
  CVleCollection* const collection = collectionOf(query());
  ASSERT_EQ(1, collection->setFreeSortDirection(1));
  tIDs reversed(records.rbegin(), records.rend());
  EXPECT_EQ(reversed, idsOf(collection)) << "highest record ID first";
  ASSERT_EQ(1, collection->setSorting(sortingBy({{kTitleField, 0}}))) << takeError();
  EXPECT_EQ(byTitle(records), idsOf(collection));
  EXPECT_EQ(tEvents{"sorting 1 1 fields 1"}, items.take()) << "the event carries the free-sort direction";
  ASSERT_EQ(1, collection->setFreeSortDirection(0));
  EXPECT_EQ(byTitle(records), idsOf(collection));
}

TEST_F(VleCollectionSortingTest, ACloneOfASortedCollectionIsSortedAgainFromItsDescriptors) {
  const struct {
    CStdVector<tSortFieldDescriptor> sorting;
    tIDs shown;
  } cases[] = {{sortingBy({{kTitleField, 1}}), byTitle(records, 1)},
               {titleThenRating(1), byTitleThenRating(records, 1, 0)}};
  for (const auto& c : cases) {
    CVleCollection* const collection = collectionOf(query());
    ASSERT_EQ(1, collection->setSorting(c.sorting)) << takeError();
    CInterfacePtr<ICollection> copy;
    ASSERT_EQ(1, collection->clone(&copy)) << takeError();
    CInterfacePtr<IUnsortedIDList> shown;
    ASSERT_EQ(kcomSuccess, copy->getIDs(0, 100, &shown)) << takeError();
    tIDs ids(records.size(), 0);
    int got = 0;
    ASSERT_EQ(kcomSuccess, shown->getIDs(0, int(ids.size()), ids.data(), &got));
    EXPECT_EQ(c.shown, ids) << c.sorting.size() << " fields";
    EXPECT_EQ(kcomSuccess, copy->close());
    collection->close();
  }
}

// ---- After a search

TEST_F(VleCollectionSortingTest, ASearchKeepsOrDropsTheSortingByPreferenceAndBarrier) {
  PrefsRegistry registry;
  setProduct("CollectionSortingTest");
  for (const char* title : {"D", "E", "F", "G", "H"}) records.push_back(add({title, {}}));
  const struct {
    const char* name;
    int keepSorted;  // -1: the preset (on)
    u32 barrier;     // 0: none
    bool freeOrder;
    bool kept;
    tEvents events;
  } cases[] = {
      {"kept below the barrier", -1, 11, false, true, {"content 10"}},
      {"kept without a barrier", 1, 0, false, true, {"content 10"}},
      {"dropped at the barrier", -1, 10, false, false, {"content 10", "sorting 2 0 fields 0"}},
      {"dropped when 'KSPS' is off", 0, 0, false, false, {"content 10", "sorting 2 0 fields 0"}},
      {"a free order always goes, untold", 1, 0, true, false, {"content 10"}},
  };
  for (const auto& c : cases) {
    options.keepSorted = c.keepSorted;
    setBarrier(c.barrier);
    CVleCollection* const collection = collectionOf(query("A"));
    ASSERT_EQ(1, collection->setSorting(sortingBy({{kTitleField, 1}}))) << takeError();
    int32 from = -1;
    if (c.freeOrder) {
      ASSERT_EQ(1, collection->moveRecordByID(records[1], 1, &from)) << takeError();
    }
    items.take();
    ASSERT_EQ(1, collection->queryNew(query())) << takeError();
    EXPECT_EQ(c.events, items.take()) << c.name;
    EXPECT_EQ(c.kept ? 1 : 0, sortMode(collection)) << c.name;
    EXPECT_EQ(c.kept ? byTitle(records, 1) : members(records), idsOf(collection)) << c.name;
    collection->close();
  }
}

// ---- Record changes in every order

struct tOrderCase {
  const char* name;
  enum { kByID, kByTitle, kByTitleThenRating, kFree } kind;
  int32 direction;
};

std::ostream& operator<<(std::ostream& os, const tOrderCase& c) { return os << c.name; }

class RecordChangesInEveryOrder : public VleCollectionSortingTest, public testing::WithParamInterface<tOrderCase> {
 protected:
  // The display order the model expects after a change: `shown` is the
  // order before it, `id` the record changed.
  tIDs expected(const tIDs& shown, int32 id, bool joins, bool leaves) const {
    const tOrderCase& c = GetParam();
    tIDs ids = shown;
    if (leaves) ids.erase(std::find(ids.begin(), ids.end(), id));
    if (c.kind == tOrderCase::kFree) {
      // A free order keeps its sequence; a new record shows at the end.
      if (joins) ids.push_back(id);
      return ids;
    }
    if (joins) ids.push_back(id);
    if (c.kind == tOrderCase::kByTitle) return byTitle(ids, c.direction);
    if (c.kind == tOrderCase::kByTitleThenRating) return byTitleThenRating(ids, c.direction, 1 - c.direction);
    ids = members(ids);
    if (c.direction == 1) std::reverse(ids.begin(), ids.end());
    return ids;
  }
  static std::string at(const tIDs& ids, int32 id) {
    return std::to_string(std::find(ids.begin(), ids.end(), id) - ids.begin());
  }
  // The rating index that the collection keeps beside the active one, as a
  // sorter receives it.
  tIDs ratingIndexOf(CVleCollection* collection) {
    CCollectionSorting* sorting = nullptr;
    EXPECT_EQ(1, collection->cloneCollectionFieldSorting(kRatingField, catalogTempFile(), &sorting)) << takeError();
    if (!sorting) return {};
    int32 count = 0;
    EXPECT_EQ(1, collection->getCount(&count));
    tIDs ids(size_t(count), 0);
    int got = 0;
    EXPECT_EQ(1, sorting->getIDs(0, count, ids.data(), &got)) << takeError();
    sorting->Release();
    ids.resize(size_t(got));
    return ids;
  }
  void expectCurrent(CVleCollection* collection, const tIDs& shown, const std::string& step) {
    EXPECT_EQ(shown, idsOf(collection)) << step;
    for (size_t position = 0; position < shown.size(); ++position) {
      EXPECT_EQ(int32(position), positionOf(collection, shown[position])) << step;
    }
    EXPECT_EQ(byRating(shown), ratingIndexOf(collection)) << step;
    const auto rated =
        unsigned(std::count_if(shown.begin(), shown.end(), [&](int32 id) { return model.at(id).rating.has_value(); }));
    EXPECT_EQ((std::pair<int32, unsigned>{1, rated}), valuesOf(collection, kRatingField)) << step;
    if (GetParam().kind == tOrderCase::kByTitleThenRating) expectInsertPositionsAgree(collection, shown, step);
  }
};

TEST_P(RecordChangesInEveryOrder, KeepTheOrderAndEveryIndexAndReportDisplayPositions) {
  const tOrderCase& c = GetParam();
  CVleCollection* const collection = collectionOf(query());
  // The rating index is kept beside the order from here on.
  ratingIndexOf(collection);
  if (c.kind == tOrderCase::kByTitle) {
    ASSERT_EQ(1, collection->setSorting(sortingBy({{kTitleField, c.direction}}))) << takeError();
  } else if (c.kind == tOrderCase::kByTitleThenRating) {
    ASSERT_EQ(1, collection->setSorting(titleThenRating(c.direction))) << takeError();
  } else {
    int32 from = -1;
    if (c.kind == tOrderCase::kFree) {
      ASSERT_EQ(1, collection->moveRecordByID(records[3], 0, &from)) << takeError();
    }
    ASSERT_EQ(1, collection->setFreeSortDirection(c.direction));
  }
  PositionLog log;
  ASSERT_EQ(1, collection->registerUpdateInterface(IID_IItemListener, &log));
  tIDs shown = idsOf(collection);
  expectCurrent(collection, shown, "at the start");

  const int32 added = add({"AB", 2});
  tIDs next = expected(shown, added, true, false);
  EXPECT_EQ(tEvents{"added " + std::to_string(added) + " at " + at(next, added)}, log.take());
  expectCurrent(collection, shown = next, "added");

  retitle(records[3], "BB");
  next = expected(shown, records[3], false, false);
  EXPECT_EQ(tEvents{"updated " + std::to_string(records[3]) + " " + at(shown, records[3]) + " " + at(next, records[3])},
            log.take());
  expectCurrent(collection, shown = next, "updated");

  ASSERT_EQ(kcomSuccess, assets()->deleteRecord(records[1])) << takeError();
  next = expected(shown, records[1], false, true);
  EXPECT_EQ(tEvents{"deleted " + std::to_string(records[1]) + " at " + at(shown, records[1])}, log.take());
  expectCurrent(collection, shown = next, "deleted from the table");

  int32 removed = 0;
  ASSERT_EQ(1, collection->removeRecordsByID(&records[2], 1, &removed)) << takeError();
  next = expected(shown, records[2], false, true);
  EXPECT_EQ(tEvents{"deleted " + std::to_string(records[2]) + " at " + at(shown, records[2])}, log.take());
  expectCurrent(collection, shown = next, "removed from the collection");
  ASSERT_EQ(1, collection->unregisterUpdateInterface(IID_IItemListener, &log));
}

const tOrderCase kOrderCases[] = {
    {"ByID", tOrderCase::kByID, 0},
    {"ByIDReversed", tOrderCase::kByID, 1},
    {"ByTitle", tOrderCase::kByTitle, 0},
    {"ByTitleDescending", tOrderCase::kByTitle, 1},
    {"ByTitleThenRatingDescending", tOrderCase::kByTitleThenRating, 0},
    {"ByTitleDescendingThenRating", tOrderCase::kByTitleThenRating, 1},
    {"Free", tOrderCase::kFree, 0},
    {"FreeReversed", tOrderCase::kFree, 1},
};

INSTANTIATE_TEST_SUITE_P(Orders, RecordChangesInEveryOrder, testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Fields of the table changing

// Deleted, or only its sort index dropped; the only sort field, or the
// second of two.
class LosingTheSortField : public VleCollectionSortingTest,
                           public testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(LosingTheSortField, TurnsTheOrderIntoAFreeOrderOfTheSameSequence) {
  const auto [deleted, twoFields] = GetParam();
  CVleCollection* const collection = collectionOf(query());
  ASSERT_EQ(1, collection->setSorting(twoFields ? titleThenRating(1) : sortingBy({{kRatingField, 1}}))) << takeError();
  const tIDs shown = idsOf(collection);
  ASSERT_EQ(twoFields ? byTitleThenRating(records, 1, 0) : byRating(records, 1), shown);
  items.take();
  if (deleted) {
    ASSERT_EQ(kcomSuccess, assets()->deleteField(kRating)) << takeError();
  } else {
    ASSERT_EQ(kcomSuccess, assets()->setIndexing(kRating, 0)) << takeError();
  }
  EXPECT_EQ(tEvents{"sorting 2 0 fields 0"}, items.take());
  EXPECT_EQ(2, sortMode(collection));
  EXPECT_EQ(shown, idsOf(collection));
  EXPECT_EQ((std::pair<int32, unsigned>{0, 0}), valuesOf(collection, kRatingField)) << "its index is gone";
  const int32 added = add({"A", {}});
  EXPECT_EQ(tEvents{"item added " + std::to_string(added) + " at " + std::to_string(shown.size())}, items.take());
}

INSTANTIATE_TEST_SUITE_P(Ways, LosingTheSortField, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Deleted" : "IndexDropped") +
                                  (std::get<1>(info.param) ? "OfTwo" : "");
                         });

TEST_F(VleCollectionSortingTest, SeveralFieldsSortThroughTheMultiSorterAndGiveWayToOtherOrders) {
  CVleCollection* const collection = collectionOf(query());
  ASSERT_EQ(1, collection->setSorting(titleThenRating(0))) << takeError();
  EXPECT_EQ(byTitleThenRating(records, 0, 1), idsOf(collection));
  EXPECT_EQ(tEvents{"sorting 1 0 fields 2"}, items.take());
  ASSERT_EQ(1, collection->setSorting(titleThenRating(0))) << takeError();
  EXPECT_EQ(tEvents{}, items.take()) << "nothing changed";
  EXPECT_EQ((std::pair<int32, unsigned>{1, 4u}), valuesOf(collection, kRatingField))
      << "the multi-sorter's fields are indexed by the collection";

  ASSERT_EQ(1, collection->setSorting(sortingBy({{kRatingField, 0}}))) << takeError();
  EXPECT_EQ(byRating(records), idsOf(collection));
  ASSERT_EQ(1, collection->setSorting(titleThenRating(1))) << takeError();
  const tIDs shown = byTitleThenRating(records, 1, 0);
  EXPECT_EQ(shown, idsOf(collection));
  for (size_t position = 0; position < shown.size(); ++position) {
    EXPECT_EQ(int32(position), positionOf(collection, shown[position]));
  }

  items.take();
  ASSERT_EQ(1, collection->queryNew(query())) << takeError();
  EXPECT_EQ(shown, idsOf(collection)) << "kept sorted after a search";
  ASSERT_EQ(1, collection->setFreesorted()) << takeError();
  EXPECT_EQ(shown, idsOf(collection));
  EXPECT_EQ(2, sortMode(collection));
  EXPECT_EQ((tEvents{"content 5", "sorting 2 0 fields 0"}), items.take());
}

TEST_F(VleCollectionSortingTest, OnlyAFieldWithASortIndexOfTheCollectionCountsItsValues) {
  CVleCollection* const collection = collectionOf(query());
  EXPECT_EQ((std::pair<int32, unsigned>{0, 0}), valuesOf(collection, kRatingField)) << "never sorted by it";
  EXPECT_EQ((std::pair<int32, unsigned>{0, 0}), valuesOf(collection, kNoSuchField));
  ASSERT_EQ(1, collection->setSorting(sortingBy({{kRatingField, 0}}))) << takeError();
  EXPECT_EQ((std::pair<int32, unsigned>{1, 4u}), valuesOf(collection, kRatingField));
}

// ---- Field statistics

TEST_F(VleCollectionSortingTest, StatisticsCoverWhatTheRestrictionsAdmitNotTheSearchResult) {
  // Found: "B" titles; admitted: "A" (live filter) or "C" (view permission).
  CInterfacePtr<IQuery> live = query("A"), view = query("C");
  CVleCollection* const collection = collectionOf(query("B"), live, view);
  ASSERT_EQ(tIDs{}, idsOf(collection));
  CInterfacePtr<ICollectionStatistics> statistics;
  ASSERT_EQ(kcomSuccess,
            collection->ExternalQueryInterface(IID_ICollectionStatistics, reinterpret_cast<void**>(&statistics)));
  CInterfacePtr<ITableServer> table;
  ASSERT_EQ(kcomSuccess, assets()->QueryInterface(IID_ITableServer, reinterpret_cast<void**>(&table)));

  unsigned count = 0, expectedCount = 0;
  tItemFieldStatisticsEntry range, expectedRange;
  ASSERT_EQ(kcomSuccess, statistics->getItemFieldValueRange(kRating, &count, &range)) << takeError();
  ASSERT_EQ(kcomSuccess, table->getRecordFieldValueRange(kRating, live, view, nullptr, &expectedCount, &expectedRange));
  EXPECT_EQ(3u, count) << "the three records titled A or C";
  EXPECT_EQ(expectedCount, count);
  EXPECT_EQ(1, range.numericMinimum.integer);
  EXPECT_EQ(3, range.numericMaximum.integer);

  tItemFieldStatisticsEntry buckets[2], expectedBuckets[2];
  for (tItemFieldStatisticsEntry* entries : {buckets, expectedBuckets}) {
    entries[0].numericMinimum.integer = 0;
    entries[0].numericMaximum.integer = 1;
    entries[1].numericMinimum.integer = 2;
    entries[1].numericMaximum.integer = 9;
  }
  ASSERT_EQ(kcomSuccess, statistics->addItemFieldStatistics(kRating, buckets, 2)) << takeError();
  ASSERT_EQ(kcomSuccess, table->addRecordFieldStatistics(kRating, live, view, nullptr, expectedBuckets, 2));
  EXPECT_EQ(2u, buckets[0].itemCount);
  EXPECT_EQ(1u, buckets[1].itemCount);
  EXPECT_EQ(expectedBuckets[1].itemCount, buckets[1].itemCount);

  CStdVector<tItemFieldStatisticsEntry> top, expectedTop;
  tItemFieldStatisticsEntry all;
  const tResultCode topResult = statistics->addTopItemFieldStatistics(1, 5, &all, &top);
  const CuerSilentScope silent;
  EXPECT_EQ(table->addTopRecordFieldStatistics(1, live, view, nullptr, 5, &all, &expectedTop), topResult);
  EXPECT_EQ(expectedTop.size(), top.size());
}

}  // namespace
