// Field statistics (CFieldValueRange.h, CMultiItemCollection.h): the range
// and its pack, the component's ranges passed through, and the ranges of
// the Categories field formed from the category trees of real local
// catalogs whose records are assigned to categories through the engine.
// The cases with catalogs run in a child process each.

#include "CFieldValueRange.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CFieldDefinition.h"
#include "CLayout.h"
#include "CLocaleDescriptor.h"
#include "CMultiItemCollection.h"
#include "CStdPtrVector.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDBCategories.h"
#include "IPack.h"
#include "IRecord.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "oiuTime.h"

namespace {

// Checks value ranges at two levels. The first cases build a range over a pack and compare what
// the range's accessors say with the entries of the pack. The later ones build two catalogs with
// known records and category trees, join them in a multi-catalog collection and ask it for ranges,
// which are copied into plain views for comparison. A component double supplies the ranges of the
// other fields and keeps what it was asked. Members must be added to the collection before it can
// form ranges of the Categories field.
constexpr unsigned kRangeWithoutPack = 25;

// These two GUIDs serve only as labels in packs; no case here adds such fields to a catalog.
const _GUID kRatingField = {0x7A1B2C3D, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const _GUID kSizeField = {0x7A1B2C3D, 0x0002, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

// The pack starts with 'GUID' alone. A test puts in the further keys it needs, so a key that is
// absent is a case of its own.
CInterfacePtr<IPack> rangePack(const _GUID& field) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  EXPECT_EQ(kcomSuccess, pack->putGUID("GUID"_4cc, field));
  return pack;
}

// The range writes into the pack given here, which lets a test set keys before or read them after
// a call without going through the range.
CInterfacePtr<CFieldValueRange> rangeOver(IPack* pack) {
  CInterfacePtr<CFieldValueRange> range;
  EXPECT_EQ(1, CFieldValueRange::newObject(pack, &range)) << takeError();
  return range;
}

int longOf(IPack* pack, unsigned key) {
  // A value that shows up in the failure message if the key is absent and the read leaves it
  // untouched.
  int value = -99;
  EXPECT_EQ(kcomSuccess, pack->getLong(key, &value));
  return value;
}

struct tRangeView {
  _GUID field;
  tItemIdentifier item;
  std::string text;
  unsigned count;
  int expandable;
};

// The display string and the count may be absent, so their results are not expected to be 1. The
// view starts zeroed: an absent string reads as "" and an absent count as 0, the same as a stored
// 0.
tRangeView viewOf(CFieldValueRange* range) {
  tRangeView view = {};
  CXString text;
  EXPECT_EQ(1, range->getFieldUID(&view.field));
  EXPECT_EQ(1, range->getItemIdentifier(&view.item));
  if (range->getDisplayString(&text)) view.text = utf8Of(text);
  range->getItemCount(&view.count);
  EXPECT_EQ(1, range->isExpandable(&view.expandable));
  // Drops the error that the two optional reads may have left, so that it is not taken for one of
  // the call under test. An error pending from before goes too: read it with takeError before
  // making views.
  uerResetError();
  return view;
}

// Keeps the order of the collection, on which the tests' indexes into the result rely.
std::vector<tRangeView> viewsOf(const CStdPtrVector<CFieldValueRange*>& ranges) {
  std::vector<tRangeView> views;
  CStdPtrVector<CFieldValueRange*>::CIterator it;
  ranges.iterator(&it);
  CInterfacePtr<CFieldValueRange> range;
  while (it.next(&range)) views.push_back(viewOf(range));
  return views;
}

}  // namespace

// Bit 0 of 'Flag' is the expandable flag; the other bits stay.
TEST(FieldValueRange, SetExpandableKeepsTheOtherFlagBits) {
  // Example: 6 is binary 110, so setting bit 0 gives 7, and clearing it in 7 gives 6 again.
  // Without the key the flag reads as 0, and setting it creates the key with 1 or 0.
  struct tCase {
    int flag;  // -1: no 'Flag'
    int expandable;
    int result;
  };
  for (const tCase& c : std::vector<tCase>{{6, 0, 6}, {6, 1, 7}, {7, 0, 6}, {-1, 1, 1}, {-1, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.flag) + " " + std::to_string(c.expandable));
    CInterfacePtr<IPack> pack = rangePack(kRatingField);
    if (c.flag >= 0) {
      ASSERT_EQ(kcomSuccess, pack->putLong("Flag"_4cc, c.flag));
    }
    CInterfacePtr<CFieldValueRange> range = rangeOver(pack);
    int expandable = -1;
    EXPECT_EQ(1, range->isExpandable(&expandable));
    // The test for > 0 keeps the marker -1 out: -1 has bit 0 set, so the mask alone would expect
    // an expandable range where there is no key.
    EXPECT_EQ(c.flag > 0 && (c.flag & 1), expandable);
    EXPECT_EQ(1, range->setExpandable(c.expandable));
    EXPECT_EQ(c.result, longOf(pack, "Flag"_4cc));
    EXPECT_EQ(1, range->isExpandable(&expandable));
    EXPECT_EQ(c.expandable, expandable);
  }
}

// The identifier is one unsigned 64-bit value, catalog ID high, in both
// bounds; without 'minV' it is {-1, -1}.
TEST(FieldValueRange, TheItemIdentifierIsOne64BitValueInBothBounds) {
  CInterfacePtr<IPack> pack = rangePack(g_fidCategories);
  CInterfacePtr<CFieldValueRange> range = rangeOver(pack);
  tItemIdentifier item = {0, 0};
  EXPECT_EQ(1, range->getItemIdentifier(&item));
  EXPECT_EQ((tItemIdentifier{-1, -1}), item);
  ASSERT_EQ(1, range->setItemIdentifier({3, -2}));
  unsigned long long low = 0, high = 0;
  EXPECT_EQ(kcomSuccess, pack->getUInt64("minV"_4cc, &low));
  EXPECT_EQ(kcomSuccess, pack->getUInt64("maxV"_4cc, &high));
  // The low half is -2 as an unsigned 32-bit value, FFFFFFFE, and the high half is 3. Were -2
  // widened with its sign, its upper ones would overwrite the catalog ID.
  EXPECT_EQ(0x00000003FFFFFFFEull, low);
  EXPECT_EQ(low, high);
  EXPECT_EQ(1, range->getItemIdentifier(&item));
  EXPECT_EQ((tItemIdentifier{3, -2}), item);
}

TEST(FieldValueRange, AnOffsetIsAddedOnlyWhereThereIsNone) {
  CInterfacePtr<IPack> bare = rangePack(kRatingField);
  CInterfacePtr<IPack> given = rangePack(kRatingField);
  ASSERT_EQ(kcomSuccess, given->putLong("TzOf"_4cc, 77));
  const unsigned now = oiuCurrentTime();
  int local = 0;
  oiuConvertDateToLocal(now, &local);
  // The range is a temporary and gone after this line; the offset is then looked for in the pack
  // that it wrote to.
  EXPECT_EQ(1, rangeOver(bare)->assureTimeZoneOffset());
  EXPECT_EQ(1, rangeOver(given)->assureTimeZoneOffset());
  // The difference is formed unsigned, where wrapping is defined, and then read as signed: a local
  // time 3600 behind `now` gives -3600.
  EXPECT_EQ(int(unsigned(local) - now), longOf(bare, "TzOf"_4cc));
  EXPECT_EQ(77, longOf(given, "TzOf"_4cc));
}

TEST(FieldValueRange, TopItemsAreAskedForByANonZeroCount) {
  // -1 leaves the key out, 0 stores a zero. Both must read as no request for top items with a
  // count of 0; only 10 gives 1 and 10.
  for (int top : {-1, 0, 10}) {
    SCOPED_TRACE(top);
    CInterfacePtr<IPack> pack = rangePack(kRatingField);
    if (top >= 0) {
      ASSERT_EQ(kcomSuccess, pack->putLong("TopI"_4cc, top));
    }
    int isTop = -1;
    unsigned count = 99;
    EXPECT_EQ(1, rangeOver(pack)->getTopItems(&isTop, &count));
    EXPECT_EQ(top > 0, isTop);
    EXPECT_EQ(top > 0 ? 10u : 0u, count);
    // Both outputs are optional: null for either is no failure.
    EXPECT_EQ(1, rangeOver(pack)->getTopItems(nullptr, nullptr));
  }
}

// A copy does not share its pack; a range over a pack does.
TEST(FieldValueRange, ACopyHasAPackOfItsOwn) {
  CInterfacePtr<IPack> pack = rangePack(kRatingField);
  CInterfacePtr<CFieldValueRange> shared = rangeOver(pack);
  CInterfacePtr<CFieldValueRange> copy;
  ASSERT_EQ(1, CFieldValueRange::newObject(shared, &copy)) << takeError();
  // The copy is written first and the shared range second. If they had one pack, the copy's count
  // would read 9 below instead of 4.
  EXPECT_EQ(1, copy->setItemCount(4));
  EXPECT_EQ(1, shared->setItemCount(9));
  EXPECT_EQ(9, longOf(pack, "nItm"_4cc));
  unsigned count = 0;
  EXPECT_EQ(1, copy->getItemCount(&count));
  EXPECT_EQ(4u, count);
}

TEST(FieldValueRange, EveryAccessOfARangeWithoutItsPackGives25) {
  CInterfacePtr<CFieldValueRange> range = rangeOver(rangePack(kRatingField));
  // After the reset the object is still there but has no pack, the state that each access below
  // must report.
  range->reset();
  _GUID field = {};
  unsigned value = 0;
  int flag = 0;
  CXString text;
  tItemIdentifier item = {};
  CInterfacePtr<IPack> pack;
  // The calls capture the locals by reference and share them as outputs. What they write there is
  // not looked at, only the result and the error.
  const std::vector<std::pair<const char*, std::function<int()>>> accesses = {
      {"getPack", [&] { return range->getPack(&pack); }},
      {"getFieldUID", [&] { return range->getFieldUID(&field); }},
      {"getFieldType", [&] { return range->getFieldType(&value); }},
      {"getDisplayString", [&] { return range->getDisplayString(&text); }},
      {"setItemCount", [&] { return range->setItemCount(1); }},
      {"isExpandable", [&] { return range->isExpandable(&flag); }},
      {"setExpandable", [&] { return range->setExpandable(1); }},
      {"getItemIdentifier", [&] { return range->getItemIdentifier(&item); }},
      {"getTopItems", [&] { return range->getTopItems(&flag, &value); }},
      {"assureTimeZoneOffset", [&] { return range->assureTimeZoneOffset(); }},
  };
  for (const auto& [name, access] : accesses) {
    EXPECT_EQ(0, access()) << name;
    // The error is taken inside the loop, right after its access, so that each one is matched with
    // the name of its own call.
    EXPECT_EQ(kRangeWithoutPack, takeError()) << name;
  }
}

namespace {

// Records of the catalog assigned to `categories`, added through the
// engine.
void addAssignedRecords(IDatabaseClient* client, const std::vector<int>& categories, int count) {
  CInterfacePtr<ITable> table = engineTable(client);
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    std::vector<unsigned char> bytes;
    // Each ID becomes four bytes, highest first, with nothing between the IDs: 300 is stored as 00
    // 00 01 2C, and two categories take eight bytes. The cast to unsigned comes before the shift,
    // so a negative ID would bring in no sign bits.
    for (int id : categories)
      for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<unsigned char>(unsigned(id) >> shift));
    ASSERT_EQ(kcomSuccess, record->putBinary(kRecordEntryCategories, bytes.data(), int(bytes.size())));
    int id = 0;
    ASSERT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
  }
}

// Deletes the top-level categories that a new catalog comes with.
void clearTree(CCatalog* catalog, IDBCategories* engine) {
  CInterfacePtr<CAllCategoriesItemCollection> all;
  CStdVector<int> top;
  ASSERT_EQ(1, catalog->getAllCategoriesItemCollection(&all)) << takeError();
  ASSERT_EQ(1, all->getSubCategories(0, &top)) << takeError();
  for (unsigned index = 0; index < top.size(); ++index) {
    int id = 0;
    ASSERT_EQ(1, top.get(index, &id));
    ASSERT_EQ(kcomSuccess, engine->deleteCategory(id)) << takeError();
  }
}

// Two local catalogs without the categories they come with, the first with 5 plain records and the tree a > b >
// b1, a > c, d (two records in b), the second with 7 records and no
// categories, and a multi-catalog records collection over the component
// double that has the second catalog as its first member.
struct StatisticsScope : RecordsCatalogScope {
  // A constructor cannot use ASSERT, which returns from the function, so failures here are only
  // recorded and the test goes on with what was made.
  StatisticsScope()
      : RecordsCatalogScope(5),
        categories(client),
        secondClient(catalogs.create("Second.vkf")),
        secondCatalog(localCatalog(secondClient)) {
    addNamedRecords(secondCatalog, secondClient, 7);
    // Must run before the test's own categories are added, since "a" and "d" are top-level and
    // would be deleted as well.
    clearTree(catalog, categories.categories);
    // The temporary record set lives until the end of this statement, long enough for the engine
    // pointer taken from it.
    clearTree(secondCatalog, CategoryRecordSet(secondClient).categories);
    a = categories.add(0, "a");
    b = categories.add(a, "b");
    b1 = categories.add(b, "b1");
    c = categories.add(a, "c");
    d = categories.add(0, "d");
    // Brings the first catalog to 5 + 2 = 7 records, as many as the second has. The count does not
    // tell the members apart; their IDs and names do.
    addAssignedRecords(client, {b}, 2);
    EXPECT_EQ(1, catalog->getID(&firstID));
    EXPECT_EQ(1, secondCatalog->getID(&secondID));
    EXPECT_EQ(1, CMultiItemCollection::newObject(CXString("AssetRecords"), component, &multi)) << takeError();
  }
  ~StatisticsScope() {
    // The pointer is empty if the constructor could not make the collection. Otherwise it is reset
    // while the component and both catalogs still exist, as members are destroyed after this body.
    if (multi) multi->reset();
  }

  // Kept out of the constructor so that a test can also ask a collection without members. The
  // second catalog is added first, which makes it index 0 in the expanded ranges.
  void addMembers() {
    CInterfacePtr<CItemCollection> first, second;
    ASSERT_EQ(1, secondCatalog->newItemCollection(CXString("AssetRecords"), 1, &second)) << takeError();
    ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &first)) << takeError();
    ASSERT_EQ(1, multi->addItemCollection(second)) << takeError();
    ASSERT_EQ(1, multi->addItemCollection(first)) << takeError();
  }
  // The finer ranges of a Categories range for `item`.
  std::vector<tRangeView> expand(const tItemIdentifier& item) {
    CInterfacePtr<IPack> pack = rangePack(g_fidCategories);
    CInterfacePtr<CFieldValueRange> range = rangeOver(pack);
    // A catalog ID of -1 leaves the identifier out of the pack, and the range then stands for the
    // whole field.
    if (item.catalogID != -1) {
      EXPECT_EQ(1, range->setItemIdentifier(item));
    }
    CStdPtrVector<CFieldValueRange*> ranges;
    EXPECT_EQ(1, multi->getItemFieldStatistics(range, &ranges)) << takeError();
    return viewsOf(ranges);
  }
  std::string nameOf(CCatalog* of) {
    CXString name;
    EXPECT_EQ(1, of->getName(&name));
    return utf8Of(name);
  }

  CategoryRecordSet categories;
  // Declared before `secondCatalog`, because members are initialised in the order of declaration
  // and the catalog is made from this client.
  CInterfacePtr<IDatabaseClient> secondClient;
  CInterfacePtr<CCatalog> secondCatalog;
  int a = 0, b = 0, b1 = 0, c = 0, d = 0;
  int firstID = 0, secondID = 0;
  // Made before the constructor's body runs, which hands it to the collection. Tests can still set
  // its ranges later, as it is the same object.
  CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
  CInterfacePtr<CMultiItemCollection> multi;
};

}  // namespace

// The component's whole-field ranges come first, in its order, then the
// Categories range, whether it was asked for or not.
TEST(FieldStatistics, TheCategoriesRangeComesLastWithTheNumberOfMembers) {
  // The scope is built inside the lambda, so the catalogs are made and released in the child
  // process.
  inChildProcess([] {
    StatisticsScope scope;
    scope.addMembers();
    scope.component->statisticsRanges = {rangePack(kSizeField), rangePack(kRatingField)};
    CStdPtrVector<CFieldValueRange*> ranges;
    // The set of requested fields is empty, and the Categories range must come all the same.
    ASSERT_EQ(1, scope.multi->getItemFieldsWithStatistics(CStdSet<_GUID>(), CXString("en"), &ranges)) << takeError();
    const std::vector<tRangeView> views = viewsOf(ranges);
    ASSERT_EQ(3u, views.size());
    EXPECT_EQ(kSizeField, views[0].field);
    EXPECT_EQ(kRatingField, views[1].field);
    EXPECT_EQ(g_fidCategories, views[2].field);
    // Counts the two member catalogs, not their 14 records.
    EXPECT_EQ(2u, views[2].count);
    EXPECT_EQ(1, views[2].expandable);
    EXPECT_FALSE(views[2].text.empty());
  });
}

// Without a member catalog there is no layout for the Categories range:
// the call fails and keeps the component's ranges.
TEST(FieldStatistics, WithoutMembersTheCategoriesRangeFails) {
  inChildProcess([] {
    StatisticsScope scope;
    scope.component->statisticsRanges = {rangePack(kSizeField)};
    CStdPtrVector<CFieldValueRange*> ranges;
    EXPECT_EQ(0, scope.multi->getItemFieldsWithStatistics(CStdSet<_GUID>(), CXString("en"), &ranges));
    // The failure is expected, and its error is cleared so that it does not outlast the check.
    uerResetError();
    ASSERT_EQ(1u, viewsOf(ranges).size());
  });
}

// One range per member in the order of adding: the catalog's name, its
// table's records, expandable when its tree has categories.
TEST(FieldStatistics, TheCategoriesRangeExpandsIntoTheMembers) {
  inChildProcess([] {
    StatisticsScope scope;
    scope.addMembers();
    // {-1, -1} asks for the whole field, the level above the catalogs.
    const std::vector<tRangeView> views = scope.expand({-1, -1});
    ASSERT_EQ(2u, views.size());
    // Category 0 stands for the catalog as a whole; the same identifier, sent back in a range,
    // asks for its top-level categories.
    EXPECT_EQ((tItemIdentifier{scope.secondID, 0}), views[0].item);
    EXPECT_EQ(scope.nameOf(scope.secondCatalog), views[0].text);
    EXPECT_EQ(7u, views[0].count);
    // Its tree was emptied in the scope and nothing was added, so there is nothing to expand.
    EXPECT_EQ(0, views[0].expandable);
    EXPECT_EQ((tItemIdentifier{scope.firstID, 0}), views[1].item);
    EXPECT_EQ(scope.nameOf(scope.catalog), views[1].text);
    EXPECT_EQ(7u, views[1].count);
    EXPECT_EQ(1, views[1].expandable);
    EXPECT_EQ(g_fidCategories, views[1].field);
  });
}

// A category's range expands into its sub-categories in tree order, each
// with its records (0 without), expandable when it has sub-categories; a
// leaf expands into nothing; a catalog that is no member, into an error.
TEST(FieldStatistics, ACategoryExpandsIntoItsSubCategories) {
  inChildProcess([] {
    StatisticsScope scope;
    scope.addMembers();
    // Only "a" and "d" are directly below the root; "b" and "c" must not appear until "a" is
    // expanded.
    std::vector<tRangeView> top = scope.expand({scope.firstID, 0});
    ASSERT_EQ(2u, top.size());
    EXPECT_EQ((tItemIdentifier{scope.firstID, scope.a}), top[0].item);
    EXPECT_EQ("a", top[0].text);
    EXPECT_EQ(1, top[0].expandable);
    EXPECT_EQ("d", top[1].text);
    EXPECT_EQ(0u, top[1].count);
    EXPECT_EQ(0, top[1].expandable);
    std::vector<tRangeView> belowA = scope.expand({scope.firstID, scope.a});
    ASSERT_EQ(2u, belowA.size());
    EXPECT_EQ((tItemIdentifier{scope.firstID, scope.b}), belowA[0].item);
    EXPECT_EQ("b", belowA[0].text);
    // The two records assigned to "b" in the scope; "b" is expandable because of "b1" below it.
    EXPECT_EQ(2u, belowA[0].count);
    EXPECT_EQ(1, belowA[0].expandable);
    EXPECT_EQ("c", belowA[1].text);
    EXPECT_EQ(0u, belowA[1].count);
    EXPECT_EQ(0, belowA[1].expandable);
    EXPECT_TRUE(scope.expand({scope.firstID, scope.c}).empty());
    CInterfacePtr<CFieldValueRange> stranger = rangeOver(rangePack(g_fidCategories));
    // With IDs that are not negative, the sum plus 1 is greater than either: 1 and 2 would give 4,
    // which belongs to no member.
    ASSERT_EQ(1, stranger->setItemIdentifier({scope.firstID + scope.secondID + 1, 0}));
    CStdPtrVector<CFieldValueRange*> ranges;
    EXPECT_EQ(0, scope.multi->getItemFieldStatistics(stranger, &ranges));
    EXPECT_EQ(28u, takeError());
  });
}

TEST(FieldStatistics, TopItemsOfTheCategoriesFieldGiveNoRanges) {
  inChildProcess([] {
    StatisticsScope scope;
    scope.addMembers();
    CInterfacePtr<IPack> pack = rangePack(g_fidCategories);
    // No item identifier is set, so without this key the range would expand into the two members.
    ASSERT_EQ(kcomSuccess, pack->putLong("TopI"_4cc, 10));
    CStdPtrVector<CFieldValueRange*> ranges;
    EXPECT_EQ(1, scope.multi->getItemFieldStatistics(rangeOver(pack), &ranges)) << takeError();
    EXPECT_TRUE(viewsOf(ranges).empty());
    // The empty result is the collection's own answer: the component was not asked.
    EXPECT_EQ(0, scope.component->calls("getItemFieldStatistics"));
  });
}

// Another field's range goes to the component with the local offset added
// unless it has one; the component's ranges come back in its order.
TEST(FieldStatistics, OtherFieldsAreTheComponentsWithATimeZoneOffset) {
  inChildProcess([] {
    StatisticsScope scope;
    scope.addMembers();
    scope.component->statisticsRanges = {rangePack(kSizeField), rangePack(kRatingField)};
    CInterfacePtr<IPack> given = rangePack(kRatingField);
    ASSERT_EQ(kcomSuccess, given->putLong("TzOf"_4cc, 77));
    CStdPtrVector<CFieldValueRange*> ranges;
    ASSERT_EQ(1, scope.multi->getItemFieldStatistics(rangeOver(given), &ranges)) << takeError();
    // `statisticsAsked` is the pack that reached the double. The 77 shows that an offset already
    // given is passed on and not computed again.
    EXPECT_EQ(77, longOf(scope.component->statisticsAsked, "TzOf"_4cc));
    const std::vector<tRangeView> views = viewsOf(ranges);
    ASSERT_EQ(2u, views.size());
    EXPECT_EQ(kSizeField, views[0].field);
    EXPECT_EQ(kRatingField, views[1].field);
    CInterfacePtr<IPack> bare = rangePack(kRatingField);
    ASSERT_EQ(1, scope.multi->getItemFieldStatistics(rangeOver(bare), &ranges)) << takeError();
    // Only the presence of the offset is checked here; its value is compared with the local time
    // in the test of assureTimeZoneOffset.
    int has = 0;
    EXPECT_EQ(kcomSuccess, scope.component->statisticsAsked->hasKey("TzOf"_4cc, &has));
    EXPECT_EQ(1, has);
  });
}

// A whole-field range names its field in the locale's language, else in
// language 0, and carries the locale as given.
TEST(FieldStatistics, AWholeFieldRangeNamesItsFieldInTheLocalesLanguageOrLanguageZero) {
  inChildProcess([] {
    // No records are needed, as the range is made from the layout's field definition alone.
    RecordsCatalogScope scope(0);
    CInterfacePtr<CLayout> layout;
    CInterfacePtr<CFieldDefinition> definition;
    ASSERT_EQ(1, scope.catalog->getLayout(CXString("AssetRecords"), &layout)) << takeError();
    ASSERT_EQ(1, layout->getFieldDefinition(g_fidRecordName, &definition)) << takeError();
    CXString neutral;
    // The name in language 0 is read up front as the fallback for both locales.
    ASSERT_EQ(1, definition->getName(0, &neutral, nullptr));
    for (const char* locale : {"en", "x-none"}) {
      SCOPED_TRACE(locale);
      unsigned language = 0;
      CXString named;
      int found = 0;
      ASSERT_EQ(1, CLocaleDescriptor::getLanguageID(CXString(locale), &language));
      ASSERT_EQ(1, definition->getName(language, &named, &found));
      CInterfacePtr<CFieldValueRange> range;
      ASSERT_EQ(1, CFieldValueRange::newObject(definition, CXString(locale), &range)) << takeError();
      CInterfacePtr<IPack> pack;
      ASSERT_EQ(1, range->getPack(&pack));
      _GUID field = {};
      CXString text, given;
      EXPECT_EQ(kcomSuccess, pack->getGUID("GUID"_4cc, &field));
      EXPECT_EQ(g_fidRecordName, field);
      EXPECT_EQ(int(kFieldTypeString), longOf(pack, "Type"_4cc));
      EXPECT_EQ(kcomSuccess, pack->getString("Locl"_4cc, &given));
      EXPECT_EQ(locale, utf8Of(given));
      EXPECT_EQ(kcomSuccess, pack->getString("dStr"_4cc, &text));
      // `found` decides which name is expected, so the check holds whether or not the layout has a
      // name in the locale's language.
      EXPECT_EQ(utf8Of(found ? named : neutral), utf8Of(text));
    }
  });
}
