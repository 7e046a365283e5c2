// Real catalogs for the tests of the category tree of the catalog database
// object (VleDatabaseObject.h): the "Categories" table with the category
// fields, a catalog in the test's folder that also has "AssetRecords", and
// a listener that writes the category events down as text.

#ifndef VLDBENGINE_TESTS_CATEGORY_CATALOG_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_CATEGORY_CATALOG_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "schema/CategoryTree.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "storage/PhysicalFileTestSupport.h"
#include "TestErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "intf_ICategoriesListener.h"

// The field IDs of the category fields in the "Categories" table that
// addCategoriesTable makes.
enum tCategoryTestField : unsigned {
  kTestCategoryName = 1,
  kTestCategoryType,
  kTestCategoryOriginal,
  kTestCategoryParent,
  kTestCategoryFolderPath,
  kTestCategoryURL,
  kTestCategoryVolume,
  kTestCategoryDirectory
};

// Gives the open catalog a "Categories" table with the category fields
// (IDs as tCategoryTestField) and an empty stored category tree.
inline void addCategoriesTable(CVleDatabaseObject* database) {
  CInterfacePtr<ITable> table;
  ASSERT_EQ(1, database->createTableWithFieldProperties("Categories", &table)) << takeError();
  const _GUID* const fields[] = {&g_fidCategoryName,        &g_fidCategoryType,          &g_fidCategoryOriginalID,
                                 &g_fidCategoryParentID,    &g_fidCategoryWinFolderPath, &g_fidCategoryURLFolderPath,
                                 &g_fidCategoryMacVolumeID, &g_fidCategoryMacDirectoryID};
  ASSERT_EQ(1, database->writeLock());
  for (unsigned id = kTestCategoryName; id <= kTestCategoryDirectory; ++id) {
    const bool text = id == kTestCategoryName || id == kTestCategoryFolderPath || id == kTestCategoryURL;
    ASSERT_EQ(
        1, database->createField("Categories", id, ("F" + std::to_string(id)).c_str(), tFieldType{text ? 0u : 2u, ""}))
        << takeError();
    ASSERT_EQ(1, database->setGlobalID("Categories", id, *fields[id - 1])) << takeError();
  }
  CCategoryTree empty;
  CInterfacePtr<IPack> tree;
  ASSERT_EQ(1, empty.listToPack(&tree, nullptr, nullptr)) << takeError();
  ASSERT_EQ(1, database->writeCategoryTree(tree, 0, 1)) << takeError();
  ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
}

struct CategoryCatalogRelease {
  void operator()(CVleDatabaseObject* database) const { database->ExternalRelease(); }
};
typedef std::unique_ptr<CVleDatabaseObject, CategoryCatalogRelease> tCategoryCatalog;

// Events of a listener written down as text, in order; `onEvent` runs
// inside each event that is noted.
class ListenerEventNotes {
 public:
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return std::exchange(m_events, {});
  }
  std::function<void()> onEvent;

 protected:
  tResultCode note(const std::string& event) {
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      m_events.push_back(event);
    }
    if (onEvent) onEvent();
    return kcomSuccess;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_events;
};

// Writes each category event down ("added 0 5 8 Name", ...) but not
// recordAssignmentChanged, which the record tables send.
class CategoryEventLog : public ICategoriesListener, public ListenerEventNotes {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_ICategoriesListener || iid == IID_IUnknown) {
      *out = static_cast<ICategoriesListener*>(this);
      return kcomSuccess;
    }
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode categoryAdded(long long, int32, int32 parent, int32 id, unsigned type, const CXString& name) override {
    return note("added " + std::to_string(parent) + " " + std::to_string(id) + " " + std::to_string(type) + " " +
                name.getCharBuf());
  }
  tResultCode relatedCategoryAdded(long long, int32, int32 parent, int32 original, int32 id,
                                   const CXString& name) override {
    return note("related " + std::to_string(parent) + " " + std::to_string(original) + " " + std::to_string(id) + " " +
                name.getCharBuf());
  }
  tResultCode categoryDeleted(long long, int32, int32 id) override { return note("deleted " + std::to_string(id)); }
  tResultCode categoryChangedParent(long long, int32, int32 id, int32 parent) override {
    return note("parent " + std::to_string(id) + " " + std::to_string(parent));
  }
  tResultCode categoryChangedType(long long, int32, int32 id, unsigned type) override {
    return note("type " + std::to_string(id) + " " + std::to_string(type));
  }
  tResultCode categoryChangedToRelated(long long, int32, int32 id, int32 original) override {
    return note("to related " + std::to_string(id) + " " + std::to_string(original));
  }
  tResultCode categoryRenamed(long long, int32, int32 id, const CXString& name) override {
    return note("renamed " + std::to_string(id) + " " + name.getCharBuf());
  }
  tResultCode categoryTreeReset(long long, int32) override { return note("reset"); }
  tResultCode recordAssignmentChanged(long long, int32, const CStdSet<int32>&) override { return kcomSuccess; }
};

// An open catalog with "Categories" and "AssetRecords" and an empty
// category tree, its category events written down in `events`.
class CategoryCatalogTest : public PhysicalFileTest {
 protected:
  void SetUp() override {
    PhysicalFileTest::SetUp();
    {
      tCategoryCatalog made(new CVleDatabaseObject);
      ASSERT_EQ(1, made->newDatabaseFile(fileRefFor(catalog))) << takeError();
      addCategoriesTable(made.get());
      CInterfacePtr<ITable> records;
      ASSERT_EQ(1, made->createTableWithFieldProperties("AssetRecords", &records)) << takeError();
      records = nullptr;
      ASSERT_EQ(1, made->close()) << takeError();
    }
    reopen();
  }
  void TearDown() override {
    if (database) {
      database->unregisterUpdateInterface(IID_ICategoriesListener, &events);
      EXPECT_EQ(1, database->close()) << takeError();
    }
    database.reset();
  }

  // Closes the catalog and opens it again.
  void reopen() {
    if (database) {
      database->unregisterUpdateInterface(IID_ICategoriesListener, &events);
      ASSERT_EQ(1, database->close()) << takeError();
    }
    database.reset(new CVleDatabaseObject);
    ASSERT_EQ(1, database->initFromPath(fileRefFor(catalog), 0)) << takeError();
    ASSERT_EQ(1, database->registerUpdateInterface(IID_ICategoriesListener, &events)) << takeError();
  }
  // A new normal category; its ID.
  int add(int parent, const char* name) {
    int id = 0;
    EXPECT_EQ(1, database->addCategory(parent, name, &id, nullptr)) << name << " " << takeError();
    return id;
  }
  int addRelated(int parent, int original, const char* name) {
    int id = 0;
    EXPECT_EQ(1, database->addRelatedCategory(parent, original, name, &id, nullptr)) << name << " " << takeError();
    return id;
  }
  // The stored record of category `id`.
  CInterfacePtr<IRecord> record(int id) {
    CInterfacePtr<ITable> table;
    CInterfacePtr<IRecord> read;
    EXPECT_EQ(1, database->getTable("Categories", &table)) << takeError();
    EXPECT_EQ(kcomSuccess, table->getRecord(id, nullptr, &read)) << takeError();
    return read;
  }
  unsigned categoryRecords() {
    unsigned count = 0;
    EXPECT_EQ(1, database->countCategories(&count)) << takeError();
    return count;
  }
  // Whether the stored tree is the stale marker.
  bool storedTreeIsStale() {
    CInterfacePtr<IPack> tree;
    int has = 0;
    EXPECT_EQ(1, database->readCategoryTree(&tree)) << takeError();
    return tree && !comFailed(tree->hasKey(CVleDatabaseObject::kStaleTreeKey, &has)) && has;
  }
  int damaged() {
    int flag = -1;
    EXPECT_EQ(1, database->isDamaged(&flag));
    return flag;
  }

  tCategoryCatalog database;
  CategoryEventLog events;
};

#endif  // VLDBENGINE_TESTS_CATEGORY_CATALOG_TEST_SUPPORT_H
