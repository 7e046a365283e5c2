// What the tests of catalogs made through the catalog database object
// share (CatalogObjectTestSupport.h).

#include "database/CatalogObjectTestSupport.h"

#include "schema/CategoryTree.h"
#include "schema/DefaultLayout.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "storage/PagedFileTestSupport.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

// These helpers fill catalogs and read them back through the same database object that the tests
// use. A catalog starts as a clone of the default layout or is opened from a path, and the caller
// owns the object returned. Assets and categories become records whose fields are found by global
// ID, so no field number is fixed here. Categories also go into a tree that is stored beside their
// records. Most failures are reported with EXPECT, so a helper carries on and still returns a
// value.
unsigned fieldOf(CVleDatabaseObject* database, const char* table, const _GUID& guid) {
  unsigned id = 0;
  int found = 0;
  EXPECT_EQ(1, database->getByGlobalID(table, guid, &id, &found)) << takeError();
  EXPECT_EQ(1, found);
  return id;
}

CInterfacePtr<ITable> tableOf(CVleDatabaseObject* database, const char* name) {
  CInterfacePtr<ITable> table;
  EXPECT_EQ(1, database->getTable(name, &table)) << takeError();
  return table;
}

// Adds a record of `table` with the given field values; its ID.
int addRecord(ITable* table, const std::vector<std::pair<unsigned, std::string>>& texts,
              const std::vector<std::pair<unsigned, int>>& numbers) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  for (const auto& [field, text] : texts) record->putString(field, CXString(text.c_str()));
  for (const auto& [field, number] : numbers) record->putInteger(field, number);
  int id = 0;
  // The table chooses the ID and returns it through `id`, which stays 0 if the call fails without
  // setting it.
  EXPECT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
  return id;
}

}  // namespace

tCatalogObject CatalogObjectTest::layoutCatalog(const std::string& path) {
  tCatalogObject database = newCatalogObject();
  CInterfacePtr<IDatabasePrivate> layout = interfaceOf<IDatabasePrivate>(new CDefaultLayout, IID_IDatabasePrivate);
  // The layout's own reference goes with the interface's.
  layout->Release();
  // The layout is only the source of the clone; the database object creates the catalog at `path`
  // and remains open on it for the caller.
  EXPECT_EQ(1, database->cloneFrom(layout, fileRefFor(path))) << takeError();
  return database;
}

tCatalogObject CatalogObjectTest::openCatalogAt(const std::string& path) {
  tCatalogObject database = newCatalogObject();
  EXPECT_EQ(1, database->initFromPath(fileRefFor(path), 0)) << takeError();
  return database;
}

std::vector<int> CatalogObjectTest::addAssets(CVleDatabaseObject* database, const std::vector<std::string>& names) {
  CInterfacePtr<ITable> table = tableOf(database, "AssetRecords");
  const unsigned nameField = fieldOf(database, "AssetRecords", g_fidRecordName);
  std::vector<int> ids;
  // Records are added one at a time in the order of `names`, so the ID at an index belongs to the
  // name at that index; equal names still give separate records.
  for (const std::string& name : names) ids.push_back(addRecord(table, {{nameField, name}}, {}));
  return ids;
}

void CatalogObjectTest::addCategories(CVleDatabaseObject* database, const std::vector<std::string>& names) {
  CInterfacePtr<ITable> table = tableOf(database, "Categories");
  const unsigned nameField = fieldOf(database, "Categories", g_fidCategoryName);
  const unsigned parentField = fieldOf(database, "Categories", g_fidCategoryParentID);
  const unsigned typeField = fieldOf(database, "Categories", g_fidCategoryType);
  // The tree starts empty and is not read from the catalog, so the one stored below lists this
  // call's names only, not categories added by an earlier call.
  CCategoryTree tree;
  for (const std::string& name : names) {
    const int id = addRecord(table, {{nameField, name}}, {{parentField, 0}, {typeField, 0}});
    // The tree entry carries the ID that the table has just given the record, which ties the two
    // together; the record must therefore be added first. Parent 0 puts both at the top level.
    ASSERT_EQ(1, tree.addCategory(0, id, CXString(name.c_str()), 0)) << takeError();
  }
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(1, tree.listToPack(&pack, nullptr, nullptr)) << takeError();
  // The lock is taken here for storing the tree, after the records have been added, and is
  // released before returning.
  ASSERT_EQ(1, database->writeLock());
  // Starting from -1 makes the check for 0 pass only if initCategoryTree has really set the value.
  int invalid = -1;
  EXPECT_EQ(1, database->writeCategoryTree(pack, 0, 1)) << takeError();
  // The object loads the tree just written, which also checks that it is accepted as valid.
  EXPECT_EQ(1, database->initCategoryTree(&invalid)) << takeError();
  EXPECT_EQ(0, invalid);
  ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
}

std::map<int, std::string> CatalogObjectTest::assetNames(CVleDatabaseObject* database) {
  CInterfacePtr<ITable> table = tableOf(database, "AssetRecords");
  CInterfacePtr<ITableBrowsing> browsing;
  EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&browsing)));
  const unsigned nameField = fieldOf(database, "AssetRecords", g_fidRecordName);
  unsigned count = 0, cursor = 0;
  EXPECT_EQ(kcomSuccess, table->countRecords(-2, &count)) << takeError();
  std::map<int, std::string> names;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IRecord> record;
    // The first call sets the cursor and the later ones move it on, so the same variable must be
    // passed throughout.
    const tResultCode read = index == 0 ? browsing->getFirstRecord(&cursor, &record)
                                        : browsing->getNextRecord(&cursor, &record);
    EXPECT_EQ(kcomSuccess, read) << takeError();
    // A failed read or a null record ends the loop early, since the record is used right below.
    if (comFailed(read) || !record) break;
    int id = 0;
    CXString name;
    record->getID(&id);
    record->getString(nameField, &name);
    // Keying by ID makes the result independent of the order in which the table is browsed.
    names[id] = name.getUTF8String();
  }
  return names;
}

std::string CatalogObjectTest::storedTree(CVleDatabaseObject* database) {
  CInterfacePtr<IPack> tree;
  EXPECT_EQ(1, database->readCategoryTree(&tree)) << takeError();
  return tree ? bytesOf(tree) : "";
}
