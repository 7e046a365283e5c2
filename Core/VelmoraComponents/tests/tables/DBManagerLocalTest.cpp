// The local catalog manager, made by class ID from the built module: it
// creates, opens and clones catalog files through the engine's selector and
// hands them out as local catalogs, migrated unless the caller skips it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "COrvanCOM.h"
#include "serverroot/DatabaseMigration.h"
#include "FieldIdentifiers.h"
#include "ISuperCollectionClient.h"
#include "IVleDB.h"
#include "tables/LocalCatalogTestSupport.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace {

class DBManagerLocalTest : public LocalCatalogTest {
 protected:
  // A closed catalog file at `fileName` whose schema version is `version`.
  void prepareOlderCatalog(const std::string& fileName, int version) {
    CInterfacePtr<IDatabase> db;
    ASSERT_EQ(kcomSuccess, selector->create(CXString(folder.path(fileName).c_str()), &db)) << takeError();
    setVersion(db, version);
    closeWithTree(db);
  }

  // Closes a new catalog after a category edit: a catalog closed before its
  // category tree was first written opens again as damaged, and the
  // migration leaves damaged catalogs alone.
  void closeWithTree(IDatabase* db) {
    addCategory(db, 0, "Prepared");
    ASSERT_EQ(kcomSuccess, db->close());
  }

  // A closed catalog file of version 14 whose migration fails: its
  // comment-thread field names a sub-table that the catalog lacks.
  void prepareFailingCatalog(const std::string& fileName) {
    CInterfacePtr<IDatabase> db;
    ASSERT_EQ(kcomSuccess, selector->create(CXString(folder.path(fileName).c_str()), &db)) << takeError();
    CInterfacePtr<ITable> records = MigrationTest::tableOf(db, "AssetRecords");
    CInterfacePtr<IFieldProperties> properties;
    ASSERT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    unsigned id = 0;
    tFieldType type;
    type.type = kMigrationFieldSubTable;
    type.qualifier = CXString("AssetRecords/") + CXString(g_fidUserCommentThread);
    ASSERT_EQ(kcomSuccess, records->makeNewFieldID(&id));
    ASSERT_EQ(kcomSuccess, records->createField(id, CXString("Thread"), type)) << takeError();
    ASSERT_EQ(kcomSuccess, properties->setGlobalID(id, g_fidUserCommentThread));
    setVersion(db, 14);
    records = nullptr;
    closeWithTree(db);
  }
};

// A catalog client of a served catalog: no engine database behind it.
class RemoteCatalogDouble : public IDatabaseClient {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IDatabaseClient ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
#define REMOTE_CATALOG_LEAVES_OUT(name, parameters, arguments) \
  tResultCode name parameters override { return kcomNotImplemented; }
  IDATABASECLIENT_OPERATIONS(REMOTE_CATALOG_LEAVES_OUT)
#undef REMOTE_CATALOG_LEAVES_OUT
};

TEST_F(DBManagerLocalTest, CreateOpenAndCloneGiveLocalCatalogsOverMigratedFiles) {
  CInterfacePtr<IDatabaseClient> created = newLocalCatalog("Created.vkf");
  ASSERT_TRUE(created);
  EXPECT_EQ(kCurrentCatalogSchemaVersion, versionOf(engineOf(created)));
  int can = 0;
  EXPECT_EQ(kcomSuccess, manager->canOpenCatalog(CXString(folder.path("Created.vkf").c_str()), &can));
  EXPECT_EQ(1, can);

  CInterfacePtr<IDatabaseClient> clone;
  ASSERT_EQ(kcomSuccess, manager->cloneCatalog(created, CXString(folder.path("Clone.vkf").c_str()), &clone))
      << takeError();
  keep(clone);
  EXPECT_TRUE(std::filesystem::exists(folder.path("Clone.vkf")));
  EXPECT_EQ(kCurrentCatalogSchemaVersion, versionOf(engineOf(clone)));

  prepareOlderCatalog("Older.vkf", 15);
  CInterfacePtr<IDatabaseClient> opened = openLocalCatalog("Older.vkf");
  ASSERT_TRUE(opened);
  EXPECT_EQ(kCurrentCatalogSchemaVersion, versionOf(engineOf(opened)));
}

TEST_F(DBManagerLocalTest, OpeningWithoutMigrationLeavesAnOlderVersion) {
  prepareOlderCatalog("Older.vkf", 15);
  CInterfacePtr<IDatabaseClient> opened = openLocalCatalog("Older.vkf", 1);
  ASSERT_TRUE(opened);
  EXPECT_EQ(15, versionOf(engineOf(opened)));
}

// The failed open closed the database again: the file opens once more.
TEST_F(DBManagerLocalTest, AFailingMigrationClosesTheCatalogAndTheOpenFailsWithItsError) {
  prepareFailingCatalog("Failing.vkf");
  IDatabaseClient* catalog = nullptr;
  EXPECT_NE(kcomSuccess, manager->openCatalog(CXString(folder.path("Failing.vkf").c_str()), 0, &catalog));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(nullptr, catalog);
  CInterfacePtr<IDatabaseClient> again = openLocalCatalog("Failing.vkf", 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(14, versionOf(engineOf(again)));
}

TEST_F(DBManagerLocalTest, CloningACatalogThatIsNotLocalFailsAndMakesNoFile) {
  RemoteCatalogDouble remote;
  IDatabaseClient* clone = nullptr;
  EXPECT_NE(kcomSuccess, manager->cloneCatalog(&remote, CXString(folder.path("Clone.vkf").c_str()), &clone));
  EXPECT_EQ(6u, takeError());
  EXPECT_EQ(nullptr, clone);
  EXPECT_FALSE(std::filesystem::exists(folder.path("Clone.vkf")));
}

// Every operation needs the engine's selector; the first one after the
// engine registers makes it.
TEST_F(DBManagerLocalTest, WithoutTheEngineEveryOperationFailsUntilTheEngineIsRegistered) {
  ASSERT_EQ(1, comregUnregister(&CLSID_CDBSelector_vle));
  CInterfacePtr<ILocalDatabases> fresh;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CDBManagerLocal, IID_ILocalDatabases,
                                                             reinterpret_cast<void**>(&fresh)));
  const CXString path(folder.path("Local.vkf").c_str());
  CXString browsed;
  int flag = 0;
  IDatabaseClient* catalog = nullptr;
  ISuperCollectionClient* collection = nullptr;
  RemoteCatalogDouble remote;
  const std::vector<std::pair<const char*, std::function<tResultCode()>>> operations = {
      {"browseForCreateCatalog", [&] { return fresh->browseForCreateCatalog(&browsed, &flag); }},
      {"createCatalog", [&] { return fresh->createCatalog(path, &catalog); }},
      {"browseForOpenCatalog", [&] { return fresh->browseForOpenCatalog(&browsed, &flag); }},
      {"canOpenCatalog", [&] { return fresh->canOpenCatalog(path, &flag); }},
      {"openCatalog", [&] { return fresh->openCatalog(path, 0, &catalog); }},
      {"cloneCatalog", [&] { return fresh->cloneCatalog(&remote, path, &catalog); }},
      {"createSuperCollection", [&] { return fresh->createSuperCollection(CXString("All"), &collection); }},
  };
  for (const auto& [name, operation] : operations) {
    EXPECT_EQ(kcomFailure, operation()) << name;
    EXPECT_EQ(70u, takeError()) << name;
  }
  EXPECT_EQ(nullptr, catalog);
  EXPECT_EQ(nullptr, collection);

  const osFileSpec engine(VLDBENGINE_MODULE_PATH);
  ASSERT_EQ(1, comregRegister(&engine, &CLSID_CDBSelector_vle, nullptr, nullptr, 0, nullptr));
  CInterfacePtr<IDatabaseClient> created;
  EXPECT_EQ(kcomSuccess, fresh->createCatalog(path, &created)) << takeError();
  keep(created);
}

}  // namespace
