// Sorting record IDs by a field through a record table (VleTable.h) on a
// real catalog: the entries copied into temporary indexes of every key kind
// against a brute-force sort of the records' values, the choice between the
// partial and the whole copy, the sort languages of a text field, the
// missing index, the state checks and the sort information of a field.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CLocaleDescriptor.h"
#include "FourCharCode.h"
#include "IDListTestSupport.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "runtime/locLocaleFiles.h"
#include "tables/SortedTableTestSupport.h"
#include "tables/VleTableTestSupport.h"
#include "uiuLanguage.h"

namespace {

using namespace sorted_table;

constexpr unsigned kUnindexed = 17;

// The values of record `id`; every seventh record has none. The formulas
// give repeated keys, negative numbers and 64-bit values.
bool hasValues(int id) { return id % 7 != 0; }
std::vector<int> rangeOf(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}
std::string nameOf(int id) { return kWords[id % 5]; }
int numberOf(int id) { return (id * 37) % 11 - 5; }
u32 dateOf(int id) { return 1000000000u + u32((id * 13) % 7) * 1000u; }
double realOf(int id) { return ((id * 29) % 9 - 4) * 0.5; }
long long longOf(int id) { return ((id * 31) % 13 - 6) * (1LL << 40); }

// An IIntegerIndex target over a real temporary index that logs the calls
// the table makes on it and offers IAdvancedIndex only when asked to.
class LoggingIntegerTarget : public IIntegerIndex, public IAdvancedIndex {
 public:
  LoggingIntegerTarget(IIntegerIndex* real, int advanced) : m_real(real), m_advanced(advanced) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IIntegerIndex) *out = static_cast<IIntegerIndex*>(this);
    if (iid == IID_IAdvancedIndex && m_advanced) *out = static_cast<IAdvancedIndex*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

#define LOGGING_TARGET_FORWARD(name, parameters, arguments) \
  tResultCode name parameters override {                    \
    calls.insert(#name);                                    \
    return m_real->name arguments;                          \
  }
  IINTEGERINDEX_OPERATIONS(LOGGING_TARGET_FORWARD)
#undef LOGGING_TARGET_FORWARD

  tResultCode retainAll(IIDList* ids) override {
    calls.insert("retainAll");
    CInterfacePtr<IAdvancedIndex> advanced;
    EXPECT_EQ(kcomSuccess, m_real->QueryInterface(IID_IAdvancedIndex, reinterpret_cast<void**>(&advanced)));
    return advanced->retainAll(ids);
  }

  std::set<std::string> calls;

 private:
  IIntegerIndex* m_real;
  int m_advanced;
};

// The table "Sorted" of a catalog of the fixture's format version (the
// current one), with records 1 to 40 added through the table.
class VleTableSortingTest : public VleTableTest {
 protected:
  void SetUp() override {
    VleTableTest::SetUp();
    if (version) useVersion(version);
    defineSortedTable(master.get());
    ASSERT_EQ(1, master->createField("Sorted", kUnindexed, "Plain", tFieldType{2, ""}));
    defineMore();
    loadTable("Sorted");
    for (int i = 1; i <= kRecords; ++i) addRecord(i);
  }

  void addRecord(int id) {
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    if (hasValues(id)) {
      record->putString(kName, CXString(nameOf(id).c_str()));
      record->putInteger(kNumber, numberOf(id));
      record->putDate(kDate, dateOf(id));
      record->putReal(kReal, realOf(id));
      record->putLongInteger(kLong, static_cast<unsigned long long>(longOf(id)));
      record->putInteger(kUnindexed, id);
    }
    ASSERT_EQ(1, table->addRecord(record, id, 0)) << takeError();
  }

  static std::vector<int> withoutValues(const std::vector<int>& ids) {
    std::vector<int> out;
    for (const int id : ids) {
      if (!hasValues(id)) out.push_back(id);
    }
    return out;
  }
  // The (key, ID) pairs of the given records with a value, sorted.
  template <class Key>
  static std::vector<std::pair<Key, int>> bruteForce(const std::vector<int>& ids, Key (*value)(int)) {
    std::vector<std::pair<Key, int>> pairs;
    for (const int id : ids) {
      if (hasValues(id)) pairs.emplace_back(value(id), id);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }
  // The (key, ID) pairs of a target in its order, its raw keys converted
  // to the values' type.
  template <class Raw, class Index, class Convert>
  static auto entriesOf(const CInterfacePtr<Index>& target, Convert convert) {
    int count = 0;
    EXPECT_EQ(kcomSuccess, target->getCount(&count));
    std::vector<Raw> keys(std::max(count, 1));
    std::vector<int> ids(std::max(count, 1));
    int gotKeys = count, gotIDs = count;
    if (count > 0) {
      EXPECT_EQ(kcomSuccess, target->getKeys(0, &gotKeys, keys.data()));
      EXPECT_EQ(kcomSuccess, target->getValues(0, &gotIDs, ids.data()));
    }
    std::vector<std::pair<decltype(convert(Raw())), int>> out;
    for (int i = 0; i < count; ++i) out.emplace_back(convert(keys[i]), ids[i]);
    return out;
  }
  static std::vector<std::pair<std::string, int>> textEntriesOf(IStringIndex* target) {
    int count = 0;
    EXPECT_EQ(kcomSuccess, target->getCount(&count));
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < count; ++i) {
      CXString key;
      int id = 0, one = 1;
      EXPECT_EQ(kcomSuccess, target->getKey(i, &key));
      EXPECT_EQ(kcomSuccess, target->getValues(i, &one, &id));
      out.emplace_back(utf8Of(key), id);
    }
    return out;
  }

  // Further definitions before the table loads.
  virtual void defineMore() {}

  unsigned version = 0;

  // Sorts `ids` into `target`; the IDs without a value come back.
  std::vector<int> sort(const std::vector<int>& ids, unsigned field, tSortIndexType type, IUnknown* target) {
    CInterfacePtr<IIDList> left;
    EXPECT_EQ(1, table->sortIDs(sortedList(ids), field, type, target, &left)) << takeError();
    return left ? idsOf(left) : std::vector<int>{-1};
  }
};

// All records, a tenth of them (copied entry by entry) and half of them
// (copied whole and trimmed by a B-tree target; entry by entry into the
// sorted-array target of reals, which cannot trim).
const std::vector<std::vector<int>> kSelections = {
    rangeOf(1, kRecords),
    {3, 14, 22, 39},
    {2, 5, 7, 8, 11, 13, 14, 17, 19, 20, 21, 23, 26, 28, 29, 31, 33, 35, 36, 40},
    {}};

// The stored bits of the numbers as unsigned keys.
u32 unsignedNumberOf(int id) { return u32(numberOf(id)); }
unsigned long long unsignedLongOf(int id) { return static_cast<unsigned long long>(longOf(id)); }

// Catalogs before format version 14 index 32-bit and 64-bit integers as
// unsigned keys, later ones as signed keys.
class VleTableKeyKindsTest : public VleTableSortingTest, public testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    version = GetParam();
    VleTableSortingTest::SetUp();
  }
};

TEST_P(VleTableKeyKindsTest, EveryKeyKindSortsLikeABruteForceSortOfItsPairs) {
  const bool signedKeys = GetParam() >= 14;
  tSortIndexType numberType = kSortIndexNone, longType = kSortIndexNone;
  ASSERT_EQ(1, table->getSortIndexType(kNumber, &numberType)) << takeError();
  ASSERT_EQ(1, table->getSortIndexType(kLong, &longType)) << takeError();
  EXPECT_EQ(signedKeys ? kSortIndexSigned32 : kSortIndexUnsigned32, numberType);
  EXPECT_EQ(signedKeys ? kSortIndexSigned64 : kSortIndexUnsigned64, longType);
  for (const std::vector<int>& ids : kSelections) {
    SCOPED_TRACE(ids.size());
    CInterfacePtr<IIntegerIndex> integers;
    ASSERT_EQ(kcomSuccess, tempInterface()->createIntegerIndexFile(&integers));
    EXPECT_EQ(withoutValues(ids), sort(ids, kNumber, numberType, integers));
    if (signedKeys) {
      EXPECT_EQ(bruteForce(ids, numberOf), (entriesOf<u32>(integers, [](u32 key) { return int(key); })));
    } else {
      EXPECT_EQ(bruteForce(ids, unsignedNumberOf), (entriesOf<u32>(integers, [](u32 key) { return key; })));
    }
    EXPECT_EQ(withoutValues(ids), sort(ids, kDate, kSortIndexUnsigned32, integers));
    EXPECT_EQ(bruteForce(ids, dateOf), (entriesOf<u32>(integers, [](u32 key) { return key; })));

    CInterfacePtr<ILongIntegerIndex> longs;
    ASSERT_EQ(kcomSuccess, tempInterface()->createLongIntegerIndexFile(&longs));
    EXPECT_EQ(withoutValues(ids), sort(ids, kLong, longType, longs));
    if (signedKeys) {
      EXPECT_EQ(bruteForce(ids, longOf), (entriesOf<u64>(longs, [](u64 key) { return (long long)key; })));
    } else {
      EXPECT_EQ(bruteForce(ids, unsignedLongOf),
                (entriesOf<u64>(longs, [](u64 key) { return (unsigned long long)key; })));
    }

    CInterfacePtr<IRealIndex> reals;
    ASSERT_EQ(kcomSuccess, tempInterface()->createRealIndexFile(&reals));
    EXPECT_EQ(withoutValues(ids), sort(ids, kReal, kSortIndexReal, reals));
    EXPECT_EQ(bruteForce(ids, realOf), (entriesOf<double>(reals, [](double key) { return key; })));

    CInterfacePtr<IStringIndex> texts;
    ASSERT_EQ(kcomSuccess, tempInterface()->createStringIndexFile(&texts));
    EXPECT_EQ(withoutValues(ids), sort(ids, kName, kSortIndexString, texts));
    EXPECT_EQ(bruteForce(ids, nameOf), textEntriesOf(texts));
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, VleTableKeyKindsTest, testing::Values(12u, 16u));

TEST_F(VleTableSortingTest, ATenthOfTheTableIsCopiedEntryByEntryAndMoreIsCopiedWholeWhenTheTargetCanTrim) {
  struct tCase {
    std::vector<int> ids;
    int advanced;
    bool whole;
    bool trimmed;
  };
  const std::vector<tCase> cases = {
      {rangeOf(1, kRecords), 1, true, false},  // all records: whole, nothing to trim
      {rangeOf(1, kRecords), 0, true, false}, {{3, 14, 22, 39}, 1, false, false},  // n = N / 10
      {{3, 14, 22, 38, 39}, 1, true, true},   {{3, 14, 22, 38, 39}, 0, false, false}, {rangeOf(5, 30), 0, false, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ids.size() << " IDs, advanced " << c.advanced);
    CInterfacePtr<IIntegerIndex> real;
    ASSERT_EQ(kcomSuccess, tempInterface()->createIntegerIndexFile(&real));
    ASSERT_EQ(kcomSuccess, real->addEntry(7, 99, nullptr));  // emptied first
    LoggingIntegerTarget target(real, c.advanced);
    EXPECT_EQ(withoutValues(c.ids), sort(c.ids, kNumber, kSortIndexSigned32, static_cast<IIntegerIndex*>(&target)));
    EXPECT_EQ(bruteForce(c.ids, numberOf), (entriesOf<u32>(real, [](u32 key) { return int(key); })));
    EXPECT_EQ(c.whole, target.calls.count("copyFrom") == 1);
    EXPECT_EQ(!c.whole, target.calls.count("appendEntries") == 1);
    EXPECT_EQ(c.trimmed, target.calls.count("retainAll") == 1);
  }
}

// A list as long as the table is all of it only when it is the table or
// holds the same IDs; other IDs of the same count are sorted as a part.
TEST_F(VleTableSortingTest, AListIsAllRecordsByItsIDsNotByItsLength) {
  std::vector<int> others = rangeOf(2, kRecords);
  others.push_back(kRecords + 5);  // no record, and no value
  CInterfacePtr<IIDList> own;
  ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_IIDList, reinterpret_cast<void**>(&own)));
  struct tCase {
    const char* name;
    CInterfacePtr<IIDList> list;
    std::vector<int> ids;
  };
  const std::vector<tCase> cases = {
      {"other IDs", sortedList(others), others},
      {"the same IDs", sortedList(rangeOf(1, kRecords)), rangeOf(1, kRecords)},
      {"the table itself", own, rangeOf(1, kRecords)},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IIntegerIndex> integers;
    ASSERT_EQ(kcomSuccess, tempInterface()->createIntegerIndexFile(&integers));
    CInterfacePtr<IIDList> left;
    ASSERT_EQ(1, table->sortIDs(c.list, kNumber, kSortIndexSigned32, integers, &left)) << takeError();
    std::vector<int> expectedLeft = withoutValues(c.ids);
    if (c.ids.back() > kRecords) expectedLeft.push_back(c.ids.back());
    std::sort(expectedLeft.begin(), expectedLeft.end());
    EXPECT_EQ(expectedLeft, idsOf(left));
    std::vector<int> records = c.ids;
    records.erase(std::remove_if(records.begin(), records.end(), [](int id) { return id > kRecords; }), records.end());
    EXPECT_EQ(bruteForce(records, numberOf), (entriesOf<u32>(integers, [](u32 key) { return int(key); })));
  }
}

TEST_F(VleTableSortingTest, AnEmptySetGivesAnEmptyTargetAndAnEmptyList) {
  CInterfacePtr<IRealIndex> reals;
  ASSERT_EQ(kcomSuccess, tempInterface()->createRealIndexFile(&reals));
  ASSERT_EQ(kcomSuccess, reals->addEntry(1.5, 3, nullptr));
  EXPECT_EQ(std::vector<int>{}, sort({}, kReal, kSortIndexReal, reals));
  int count = -1;
  ASSERT_EQ(kcomSuccess, reals->getCount(&count));
  EXPECT_EQ(0, count);
}

TEST_F(VleTableSortingTest, BadRequestsFailWithTheirErrorsAndReturnNoList) {
  CInterfacePtr<IIntegerIndex> integers;
  CInterfacePtr<IRealIndex> reals;
  ASSERT_EQ(kcomSuccess, tempInterface()->createIntegerIndexFile(&integers));
  ASSERT_EQ(kcomSuccess, tempInterface()->createRealIndexFile(&reals));
  const std::vector<int> ids = {1, 2, 3};
  struct tCase {
    unsigned field;
    tSortIndexType type;
    IUnknown* target;
    unsigned error;
  };
  const std::vector<tCase> cases = {
      {kNumber, kSortIndexNone, integers, 8010},    {kNumber, tSortIndexType(7), integers, 8010},
      {kNumber, kSortIndexSigned32, reals, 8016},  // the target lacks the type's interface
      {kNumber, kSortIndexSigned32, nullptr, 8016}, {kUnindexed, kSortIndexSigned32, integers, 8049},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.field << " type " << c.type);
    IIDList* left = reinterpret_cast<IIDList*>(1);
    EXPECT_EQ(0, table->sortIDs(sortedList(ids), c.field, c.type, c.target, &left));
    EXPECT_EQ(c.error, takeError());
    EXPECT_EQ(nullptr, left);
  }
}

TEST_F(VleTableSortingTest, DuringARebuildSortingIsRefusedButTheSortInformationIsRead) {
  // A rebuild reads the values of string lists, and "Colors" is none.
  ASSERT_EQ(1, table->deleteField(kColor)) << takeError();
  RecordingListener& listener = *newListener("l");
  int checked = 0;
  listener.onReIndexed = [&](int) {
    if (checked++) return;
    CInterfacePtr<IIntegerIndex> integers;
    ASSERT_EQ(kcomSuccess, tempInterface()->createIntegerIndexFile(&integers));
    IIDList* left = nullptr;
    EXPECT_EQ(0, table->sortIDs(sortedList({1, 2}), kNumber, kSortIndexSigned32, integers, &left));
    EXPECT_EQ(8055u, takeError());
    tSortIndexType type = kSortIndexNone;
    EXPECT_EQ(1, table->getSortIndexType(kNumber, &type)) << takeError();
    EXPECT_EQ(kSortIndexSigned32, type);
    tFieldType fieldType;
    EXPECT_EQ(1, table->getSortIndexInfo_alreadyLocked(kName, &fieldType, nullptr, nullptr, nullptr, nullptr))
        << takeError();
    EXPECT_EQ(0u, fieldType.type);
  };
  listen(IID_INotifyTableRecordsInternal2, static_cast<INotifyTableRecordsInternal2*>(&listener));
  int canceled = 0;
  ASSERT_EQ(1, table->rebuildIndices_alreadyLocked(nullptr, &canceled)) << takeError();
  EXPECT_EQ(1, checked > 0);
  ASSERT_EQ(1, table->close());
  tSortIndexType type = kSortIndexNone;
  EXPECT_EQ(0, table->getSortIndexInfo_alreadyLocked(kNumber, nullptr, &type, nullptr, nullptr, nullptr));
  EXPECT_EQ(8026u, takeError());
}

TEST_F(VleTableSortingTest, TheSortInformationGivesTypesAndLeavesTheEnumerationOrderOfAClosedCatalog) {
  struct tCase {
    unsigned field;
    u32 fieldType;
    tSortIndexType sortType;
  };
  for (const tCase& c : std::vector<tCase>{{kName, 0, kSortIndexString},
                                           {kNumber, 2, kSortIndexSigned32},
                                           {kDate, 4, kSortIndexUnsigned32},
                                           {kReal, 3, kSortIndexReal},
                                           {kLong, 9, kSortIndexSigned64},
                                           {kColor, 7, kSortIndexSigned32}}) {
    SCOPED_TRACE(c.field);
    tSortIndexType type = kSortIndexNone;
    ASSERT_EQ(1, table->getSortIndexType(c.field, &type)) << takeError();
    EXPECT_EQ(c.sortType, type);
    // The catalog is not open in the process as a catalog object: the
    // enumeration outputs stay as the caller set them.
    tFieldType fieldType;
    tStringEnumSortType enumSort = 77;
    CStdVector<int> valueIDs;
    CStdMap<int, CXString> valueNames;
    ASSERT_EQ(1, valueIDs.add(5));
    ASSERT_EQ(1, valueNames.put(5, "five"));
    type = kSortIndexNone;
    ASSERT_EQ(1, table->getSortIndexInfo_alreadyLocked(c.field, &fieldType, &type, &enumSort, &valueIDs, &valueNames))
        << takeError();
    EXPECT_EQ(c.fieldType, fieldType.type);
    EXPECT_EQ(c.sortType, type);
    EXPECT_EQ(77, enumSort);
    EXPECT_EQ(1u, valueIDs.size());
    CXString name;
    EXPECT_EQ(1, valueNames.get(5, &name));
    EXPECT_EQ(1u, valueNames.size());
  }
  // Each output may be left out.
  EXPECT_EQ(1, table->getSortIndexInfo_alreadyLocked(kColor, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// A text field with a sort index of one language (whose locale file gives
// its sort map) beside its language-neutral one: the neutral index is
// emptied behind the table's back, so a sort shows which of the two it
// read.
class VleTableSortLanguageTest : public VleTableSortingTest {
 protected:
  void SetUp() override {
    locUseFolder((std::string(VELMORA_SOURCE_DIR) + "/conf/locales").c_str());
    ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
    VleTableSortingTest::SetUp();
    ASSERT_EQ(1, table->close());
    table.reset();
    {
      CTableIndexFiles set(facade(), "Sorted", manager());
      CIndexFile* neutral = nullptr;
      int found = 0;
      ASSERT_EQ(1, set.load(nullptr));
      ASSERT_EQ(1, set.openAllFiles(0)) << takeError();
      ASSERT_EQ(1, set.getIndexFile(kName, 1, &neutral, &found));
      ASSERT_EQ(1, found);
      ASSERT_EQ(1, neutral->resetIndex()) << takeError();
      neutral->Release();
    }
    loadTable("Sorted");
  }
  void defineMore() override {
    unsigned language = kLanguage;
    ASSERT_EQ(1, master->setSortIndexLanguages("Sorted", kName, &language, 1)) << takeError();
  }
  void TearDown() override {
    VleTableSortingTest::TearDown();
    CLocaleDescriptor::exitModule();
    locUseFolder(nullptr);
  }
  void useLanguage(int multiLanguage, int language) {
    CInterfacePtr<IPack> properties = newRecordPack();
    properties->putLong("MlFT"_4cc, multiLanguage);
    properties->putLong("Lang"_4cc, language);
    ASSERT_EQ(1, master->setFieldAdditionalProperties("Sorted", kName, properties)) << takeError();
  }
  // The number of entries that sorting all records copies.
  int sortedEntries() {
    CInterfacePtr<IStringIndex> texts;
    EXPECT_EQ(kcomSuccess, tempInterface()->createStringIndexFile(&texts));
    sort(rangeOf(1, kRecords), kName, kSortIndexString, texts);
    return int(textEntriesOf(texts).size());
  }

  static constexpr unsigned kLanguage = 3;
};

TEST_F(VleTableSortLanguageTest, AMultiLanguageFieldSortsByItsLanguageElseByTheNeutralIndex) {
  const int withValue = int(bruteForce(rangeOf(1, kRecords), nameOf).size());
  useLanguage(1, kLanguage);
  EXPECT_EQ(withValue, sortedEntries());
  useLanguage(1, 5);  // no index of that language: the neutral one
  EXPECT_EQ(0, sortedEntries());
  useLanguage(0, kLanguage);  // not multi-language: the module's language
  EXPECT_EQ(uiuGetModuleDefaultLanguage() == kLanguage ? withValue : 0, sortedEntries());
}

}  // namespace
