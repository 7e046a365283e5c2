// The table list of a catalog file (TableList.h) over a real catalog, its
// master table and the engine's temporary file: which class each stored
// table type opens as, loading (also of a damaged catalog, and one with a
// table type the engine does not know), exact names, positions, the
// references the list holds, and closing every table.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "storage/CTempFile.h"
#include "database/DatabaseTestSupport.h"
#include "IIDPairTable.h"
#include "IStringListTable.h"
#include "schema/TableList.h"
#include "TestErrors.h"
#include "common/VlDBEngineErrors.h"

namespace {

// Each live tTable accounts for one reference, and the exact counts checked further down rely on
// that.
typedef CInterfacePtr<ITablePrivate> tTable;

// The reference count of `table` as it stands.
u32 references(ITablePrivate* table) {
  // Release returns the count left after its own decrement, so the added reference cancels out: a
  // table held by the list and one test pointer goes 2, 3, 2 and the result is 2.
  table->AddRef();
  return table->Release();
}

// Asks for an interface and gives back exactly 0 or 1, so callers can compare the result with a
// truth value. The pointer is only tested for null and never called through, which is why IUnknown
// can stand in for whichever interface was asked for.
int answers(ITablePrivate* table, const _GUID& iid) {
  CInterfacePtr<IUnknown> part;
  return !comFailed(table->QueryInterface(iid, reinterpret_cast<void**>(&part))) && part;
}

// Each test starts with three entries in the master table, one per known type, but with an empty
// list; a test opens what it needs through openTable or load.
class TableListTest : public MasterTableTest {
 protected:
  void SetUp() override {
    MasterTableTest::SetUp();
    CInterfacePtr<IUnknown> made;
    ASSERT_EQ(1, createTempFile(&made)) << takeError();
    ASSERT_EQ(kcomSuccess, made->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&tempFile)));
    for (const auto& [name, type] :
         std::vector<std::pair<const char*, unsigned char>>{{"Photos", 1}, {"Labels", 2}, {"Links", 3}}) {
      ASSERT_EQ(1, master->createTableEntry(name, type)) << takeError();
    }
    // The list is given the address of the fixture's database, so it has to be gone before the
    // base class tears that down.
    list = std::make_unique<CTableList>(&database, facade(), manager(), tempFile);
  }
  void TearDown() override {
    // There may be no list here: a failed assertion in SetUp skips the test body but still runs
    // TearDown, and one test destroys the list itself.
    if (list) list->closeAllTables();
    list.reset();
    tempFile = nullptr;
    MasterTableTest::TearDown();
  }

  IMasterTable* facade() { return &database; }
  // The names of the open tables in their positions.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int index = 0; index < list->getCount(); ++index) {
      CXString name;
      EXPECT_EQ(1, list->getIndEntry(index, &name, nullptr)) << takeError();
      out.push_back(name.getCharBuf());
    }
    return out;
  }
  // The names of the master table's tables, in its order.
  std::vector<std::string> stored() {
    int count = 0;
    EXPECT_EQ(1, master->countTables(&count));
    std::vector<std::string> out;
    for (int index = 0; index < count; ++index) {
      CXString name;
      EXPECT_EQ(1, master->getIndTableName(index, &name));
      out.push_back(name.getCharBuf());
    }
    return out;
  }
  // A failed lookup is reported without ending the test, because gtest's ASSERT macros cannot be
  // used in a function that returns a value. The result can then be null, so check it before
  // relying on it.
  tTable get(const char* name) {
    tTable table;
    EXPECT_EQ(1, list->get(name, &table)) << takeError();
    return table;
  }

  CInterfacePtr<ITempFile> tempFile;
  std::unique_ptr<CTableList> list;
};

TEST_F(TableListTest, LoadOpensEveryStoredTableAsTheClassOfItsType) {
  int damaged = 0;
  ASSERT_EQ(1, list->load(&damaged)) << takeError();
  EXPECT_EQ(stored(), names());

  struct tCase {
    const char* name;
    unsigned char type;
    const _GUID* answered;
  };
  const std::vector<_GUID> kinds = {IID_ITable, IID_IStringListTable, IID_IIDPairTable};
  for (const tCase& expected : {tCase{"Photos", 1, &IID_ITable}, tCase{"Labels", 2, &IID_IStringListTable},
                                tCase{"Links", 3, &IID_IIDPairTable}}) {
    SCOPED_TRACE(expected.name);
    tTable table = get(expected.name);
    ASSERT_TRUE(table);
    unsigned char type = 0;
    EXPECT_EQ(kcomSuccess, table->getType_alreadyLocked(&type));
    EXPECT_EQ(expected.type, type);
    CXString name;
    EXPECT_EQ(kcomSuccess, table->getName(&name));
    EXPECT_TRUE(name == expected.name);
    // Every table is asked for all three interfaces: Photos must answer IID_ITable and also refuse
    // the other two.
    for (const _GUID& kind : kinds) EXPECT_EQ(kind == *expected.answered, answers(table, kind));
  }
}

TEST_F(TableListTest, ADamagedCatalogLoadsNothingAndALoadedListIsLeftAlone) {
  // The flag is read on the way in: with 1, load still reports success but opens nothing.
  int damaged = 1;
  EXPECT_EQ(1, list->load(&damaged));
  EXPECT_EQ(0, list->getCount());

  damaged = 0;
  ASSERT_EQ(1, list->load(&damaged)) << takeError();
  const tTable first = get("Photos");
  // The master table now has four entries, so a second load that read it again would give a count
  // of 4 instead of 3.
  ASSERT_EQ(1, master->createTableEntry("Later", 2));
  ASSERT_EQ(1, list->load(&damaged));
  EXPECT_EQ(3, list->getCount());
  // Comparing addresses is meaningful because `first` keeps the original table alive, so a new
  // table cannot reuse its address.
  EXPECT_EQ(first.operator->(), get("Photos").operator->());
}

TEST_F(TableListTest, AnUnknownStoredTypeIsRefusedAndOpensNothing) {
  ASSERT_EQ(1, master->createTableEntry("Odd", 9));
  EXPECT_EQ(0, list->openTable("Odd", nullptr));
  EXPECT_EQ(unsigned(kdbeErrDamaged), takeError());
  EXPECT_EQ(0, list->hasEntry("Odd"));
  EXPECT_EQ(0, list->getCount());

  // A load stops at it and keeps the tables that opened before it.
  const std::vector<std::string> order = stored();
  // The expected names are whatever precedes Odd in the master table's own order, so the test does
  // not depend on where that entry lands.
  const auto odd = std::find(order.begin(), order.end(), "Odd");
  int damaged = 0;
  EXPECT_EQ(0, list->load(&damaged));
  EXPECT_EQ(unsigned(kdbeErrDamaged), takeError());
  EXPECT_EQ(std::vector<std::string>(order.begin(), odd), names());
}

TEST_F(TableListTest, ATableThatFailsToLoadIsNotAdded) {
  // A record table cannot load without the database's update source.
  database.offersUpdateSource = 0;
  EXPECT_EQ(0, list->openTable("Photos", nullptr));
  // The code is not compared: the test settles that opening fails, not which error it gives.
  takeError();
  EXPECT_EQ(0, list->hasEntry("Photos"));
  database.offersUpdateSource = 1;
  EXPECT_EQ(1, list->openTable("Photos", nullptr)) << takeError();
}

TEST_F(TableListTest, OpeningAnOpenNameIsRefusedAndLeavesTheOpenTable) {
  ASSERT_EQ(1, list->openTable("Labels", nullptr)) << takeError();
  const tTable open = get("Labels");
  EXPECT_EQ(0, list->openTable("Labels", nullptr));
  // The parameter belongs to the pending error, so it is read before takeError.
  EXPECT_EQ("Labels", pendingErrorParam());
  EXPECT_EQ(unsigned(kdbeErrTableExists), takeError());
  EXPECT_EQ(open.operator->(), get("Labels").operator->());
  EXPECT_EQ(1, list->getCount());
  CXString name;
  EXPECT_EQ(kcomSuccess, open->getName(&name)) << "the open table is still open";
}

TEST_F(TableListTest, NamesAreComparedExactly) {
  ASSERT_EQ(1, list->openTable("Photos", nullptr)) << takeError();
  EXPECT_EQ(1, list->hasEntry("Photos"));
  // These differ from the stored name only by case, by a trailing space or by a missing last
  // letter.
  for (const char* other : {"photos", "PHOTOS", "Photos ", "Photo"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(0, list->hasEntry(other));
    tTable table;
    EXPECT_EQ(0, list->get(other, &table));
    EXPECT_EQ(other, pendingErrorParam());
    EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());
    EXPECT_EQ(0, list->getAndRemove(other, &table));
    EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());
  }
  EXPECT_EQ(1, list->getCount());
}

TEST_F(TableListTest, PositionsRunInOrderOfAdditionAndCloseUpOnRemoval) {
  // This order is neither that of creation in SetUp nor alphabetical, so only the order of opening
  // can produce the expected positions.
  for (const char* name : {"Links", "Photos", "Labels"}) ASSERT_EQ(1, list->openTable(name, nullptr)) << takeError();
  EXPECT_EQ((std::vector<std::string>{"Links", "Photos", "Labels"}), names());
  // With three tables the valid positions are 0 to 2, so these are the nearest values outside on
  // either side.
  for (const int outside : {-1, 3}) {
    SCOPED_TRACE(outside);
    CXString name;
    tTable table;
    EXPECT_EQ(0, list->getIndEntry(outside, &name, &table));
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
  }

  tTable removed;
  ASSERT_EQ(1, list->getAndRemove("Links", &removed)) << takeError();
  ASSERT_TRUE(removed);
  EXPECT_EQ((std::vector<std::string>{"Photos", "Labels"}), names());
  EXPECT_EQ(0, list->hasEntry("Links"));
  // Photos has moved from position 1 to 0. The name is not wanted here, and a null output is
  // accepted for it.
  tTable atZero;
  ASSERT_EQ(1, list->getIndEntry(0, nullptr, &atZero));
  EXPECT_EQ(get("Photos").operator->(), atZero.operator->());
  // closeAllTables in TearDown no longer reaches this table, so the test closes it.
  EXPECT_EQ(kcomSuccess, removed->close()) << "a removed table is the caller's to close";
}

TEST_F(TableListTest, TheListHoldsOneReferencePerTable) {
  ASSERT_EQ(1, list->openTable("Labels", nullptr)) << takeError();
  const tTable labels = get("Labels");
  EXPECT_EQ(2u, references(labels)) << "the list's and the test's";

  // Put under a new name adds a reference; under an open name it
  // replaces the table and lets go of the one it held.
  ASSERT_EQ(1, list->put("Alias", labels));
  // Labels is now held under two names and by the test, which makes 3. Pointing Alias at Links
  // takes one away, leaving 2, and brings Links to 3.
  EXPECT_EQ(3u, references(labels));
  ASSERT_EQ(1, list->openTable("Links", nullptr)) << takeError();
  const tTable links = get("Links");
  ASSERT_EQ(1, list->put("Alias", links));
  EXPECT_EQ(2u, references(labels));
  EXPECT_EQ(3u, references(links));
  // Alias keeps position 1 although its table was opened last: replacing a table does not move its
  // name.
  EXPECT_EQ((std::vector<std::string>{"Labels", "Alias", "Links"}), names());

  tTable removed;
  ASSERT_EQ(1, list->getAndRemove("Alias", &removed));
  EXPECT_EQ(3u, references(links)) << "the list's reference went to the caller";
  // Dropped before the list goes, so that the test's own pointer is the single reference left on
  // Links.
  removed = nullptr;
  list.reset();
  EXPECT_EQ(1u, references(labels));
  EXPECT_EQ(1u, references(links));
  // With the list destroyed, TearDown has nothing to close, so both tables are closed by hand.
  labels->close();
  links->close();
}

TEST_F(TableListTest, ClosingAllTablesClosesEachAndEmptiesTheList) {
  int damaged = 0;
  ASSERT_EQ(1, list->load(&damaged)) << takeError();
  std::vector<tTable> tables;
  for (int index = 0; index < list->getCount(); ++index) {
    tables.emplace_back();
    // The table is written straight into the vector's element, so each one has just one test
    // reference. The element's address is used at once, before the next emplace_back can move the
    // elements.
    ASSERT_EQ(1, list->getIndEntry(index, nullptr, &tables.back()));
  }
  ASSERT_EQ(1, list->closeAllTables());
  EXPECT_EQ(0, list->getCount());
  for (const tTable& table : tables) {
    // The list has let go and only the vector's reference remains. It keeps the closed table
    // alive, so the call below can be refused with an error.
    EXPECT_EQ(1u, references(table));
    unsigned char type = 0;
    EXPECT_TRUE(comFailed(table->getType_alreadyLocked(&type)));
    EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError());
  }
  // A list emptied so loads again.
  ASSERT_EQ(1, list->load(&damaged)) << takeError();
  EXPECT_EQ(3, list->getCount());
}

}  // namespace
