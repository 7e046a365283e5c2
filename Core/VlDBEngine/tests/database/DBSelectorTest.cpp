// The engine's database selector (DBSelector.h), made by class ID from the
// built module: its registration, a new catalog against the default
// layout, which files it opens, and backups, clones and copies by path,
// never over the catalog's own file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "COrvanCOM.h"
#include "database/CatalogObjectTestSupport.h"
#include "ComponentCategories.h"
#include "database/DBSelector.h"
#include "database/DBSelectorDialogs.h"
#include "schema/DefaultLayout.h"
#include "IComponentRegistry.h"
#include "IMasterTable.h"
#include "IStringListTable.h"
#include "storage/PagedFileTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "common/VlDBEngineErrors.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace {

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A record table's fields as "id name type" lines.
std::vector<std::string> fieldsOf(ITablePrivate* table) {
  CInterfacePtr<ITable> fields;
  EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_ITable, reinterpret_cast<void**>(&fields)));
  int count = 0;
  EXPECT_EQ(kcomSuccess, fields->countFields(&count)) << takeError();
  std::vector<std::string> lines;
  for (int index = 0; index < count; ++index) {
    unsigned id = 0;
    CXString name;
    tFieldType type;
    EXPECT_EQ(kcomSuccess, fields->getIndField(index, &id, &name, &type)) << takeError();
    lines.push_back(std::to_string(id) + " " + utf8Of(name) + " " + std::to_string(type.type) + " " +
                    utf8Of(type.qualifier));
  }
  return lines;
}

// A string list's entries as "id text" lines, in their order.
std::vector<std::string> entriesOf(ITablePrivate* table) {
  CInterfacePtr<IStringListTable> list;
  EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_IStringListTable, reinterpret_cast<void**>(&list)));
  int count = 0;
  EXPECT_EQ(kcomSuccess, list->countEntries(&count)) << takeError();
  std::vector<std::string> lines;
  for (int position = 0; position < count; ++position) {
    int id = 0, inLanguage = 0;
    CXString text;
    EXPECT_EQ(kcomSuccess, list->getIndEntry(position, 0, &id, &text, &inLanguage)) << takeError();
    lines.push_back(std::to_string(id) + " " + utf8Of(text));
  }
  return lines;
}

// The catalog's table of `name`, by its position among the open tables.
CInterfacePtr<ITablePrivate> tableNamed(IDatabasePrivate* tables, const CXString& name) {
  int count = 0;
  tables->countTables(&count);
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<ITablePrivate> table;
    CXString found;
    if (!comFailed(tables->getIndTable(index, &table)) && !comFailed(table->getName(&found)) && found == name) {
      return table;
    }
  }
  ADD_FAILURE() << "no table " << utf8Of(name);
  return {};
}

class DBSelectorTest : public CatalogObjectTest {
 protected:
  void SetUp() override {
    CatalogObjectTest::SetUp();
    const osFileSpec module(VLDBENGINE_MODULE_PATH);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                               reinterpret_cast<void**>(&selector)));
  }

  CInterfacePtr<IDBSelector> selector;
};

// ---- The component

TEST_F(DBSelectorTest, TheModuleRegistersTheSelectorInItsCategoryWithItsInterfacesInTheirOrder) {
  _GUID found[8] = {};
  unsigned returned = 0, total = 0;
  ASSERT_EQ(kcomSuccess,
            com_getComponentRegistryInterface()->getComponentsOfCategory(CATID_DBSelector, found, 8, &returned, &total));
  ASSERT_EQ(1u, returned);
  EXPECT_TRUE(found[0] == CLSID_CDBSelector_vle);
  _GUID clsid = {};
  EXPECT_EQ(kcomSuccess, selector->getClassID(&clsid));
  EXPECT_TRUE(clsid == CLSID_CDBSelector_vle);
  CXString name;
  EXPECT_EQ(kcomSuccess, selector->getDisplayName(&name));
  EXPECT_FALSE(utf8Of(name).empty());
  const tInterfaceEntry* entries = CDBSelector::interfaceMap.entries;
  EXPECT_TRUE(*entries[0].iid == IID_IDBSelector);
  EXPECT_TRUE(*entries[1].iid == IID_IVleDBCommandsSilent);
  EXPECT_EQ(nullptr, entries[2].iid);
  CInterfacePtr<IVleDBCommandsSilent> silent;
  EXPECT_EQ(kcomSuccess, selector->QueryInterface(IID_IVleDBCommandsSilent, reinterpret_cast<void**>(&silent)));
  // No dialogs: the browse operations fail without an error.
  CXString path;
  int flag = 0;
  EXPECT_EQ(kcomFailure, selector->browseForCreate(&path, &flag));
  EXPECT_EQ(kcomFailure, selector->browseForOpen(&path, &flag));
  EXPECT_EQ(0u, takeError());
}

TEST_F(DBSelectorTest, ACreatedCatalogHasTheTablesFieldsRelationsAndStringListsOfTheDefaultLayout) {
  CInterfacePtr<IDatabase> created;
  ASSERT_EQ(kcomSuccess, selector->create(CXString(catalog.c_str()), &created)) << takeError();
  CInterfacePtr<IDatabasePrivate> tables, layout;
  ASSERT_EQ(kcomSuccess, created->QueryInterface(IID_IDatabasePrivate, reinterpret_cast<void**>(&tables)));
  CDefaultLayout* made = new CDefaultLayout;
  ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IDatabasePrivate, reinterpret_cast<void**>(&layout)));
  made->ExternalRelease();

  int count = 0, expected = 0, relations = -1;
  ASSERT_EQ(kcomSuccess, layout->countTables(&expected));
  ASSERT_EQ(kcomSuccess, tables->countTables(&count));
  EXPECT_EQ(expected, count);
  for (int index = 0; index < expected; ++index) {
    CInterfacePtr<ITablePrivate> wanted;
    CXString name;
    unsigned char wantedType = 0, type = 0;
    ASSERT_EQ(kcomSuccess, layout->getIndTable(index, &wanted));
    ASSERT_EQ(kcomSuccess, wanted->getName(&name));
    SCOPED_TRACE(utf8Of(name));
    CInterfacePtr<ITablePrivate> table = tableNamed(tables, name);
    ASSERT_TRUE(table);
    ASSERT_EQ(kcomSuccess, wanted->getType_alreadyLocked(&wantedType));
    ASSERT_EQ(kcomSuccess, table->getType_alreadyLocked(&type));
    EXPECT_EQ(wantedType, type);
    if (type == 2) {
      EXPECT_EQ(entriesOf(wanted), entriesOf(table));
    } else {
      // The catalog's tables show the special fields besides.
      const std::vector<std::string> wantedFields = fieldsOf(wanted), fields = fieldsOf(table);
      for (const std::string& field : wantedFields) {
        EXPECT_NE(fields.end(), std::find(fields.begin(), fields.end(), field)) << field;
      }
    }
  }
  EXPECT_EQ(kcomSuccess, tables->countRelations(&relations));
  EXPECT_EQ(0, relations);
  EXPECT_EQ(kcomSuccess, created->close()) << takeError();

  // Closed untouched, it opens again undamaged: its empty category tree
  // was stored with it.
  CInterfacePtr<IDatabase> reopened;
  ASSERT_EQ(kcomSuccess, selector->open(CXString(catalog.c_str()), 0, &reopened)) << takeError();
  int damaged = -1;
  EXPECT_EQ(kcomSuccess, reopened->isDamaged(&damaged));
  EXPECT_EQ(0, damaged);
  EXPECT_EQ(kcomSuccess, reopened->close()) << takeError();
}

// ---- Which files open

TEST_F(DBSelectorTest, OnlyCatalogsOpenAndBackupsCountAsOpenableWhileMissingFilesLeaveNoError) {
  {
    tCatalogObject made = layoutCatalog(catalog);
    EXPECT_EQ(1, made->close()) << takeError();
  }
  {
    tPhysicalFile backup = newFile(kEngineFileBackup);
    ASSERT_EQ(1, backup->createAsBackupFile(fileRefFor(folder.path("Catalog.vlbk")), kByteOrderHost, 2))
        << takeError();
  }
  folder.writeFile("Notes.txt", "plain text, long enough to be read");
  struct tCase {
    const char* file;
    int can;
    unsigned openError;
  };
  const tCase cases[] = {{"Catalog.vkf", 1, 0},
                         {"Catalog.vlbk", 1, unsigned(kdbeErrNotCatalogFile)},
                         {"Notes.txt", 0, unsigned(kdbeErrNotCatalogFile)},
                         {"Missing.vkf", 0, 1}};
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.file);
    const CXString path(folder.path(test.file).c_str());
    int can = -1;
    EXPECT_EQ(kcomSuccess, selector->canOpen(path, &can));
    EXPECT_EQ(test.can, can);
    EXPECT_EQ(0u, takeError());
    CInterfacePtr<IDatabase> opened;
    const tResultCode result = selector->open(path, 0, &opened);
    if (test.openError == 0) {
      ASSERT_EQ(kcomSuccess, result) << takeError();
      EXPECT_EQ(kcomSuccess, opened->close()) << takeError();
    } else {
      EXPECT_EQ(kcomFailure, result);
      const unsigned error = takeError();
      if (test.openError == 1) {
        EXPECT_NE(0u, error);
      } else {
        EXPECT_EQ(test.openError, error);
      }
    }
  }
}

// ---- Backup, clone and copy by path

TEST_F(DBSelectorTest, ABackupOverTheCatalogsOwnFileIsRefusedHoweverThePathReachesIt) {
  tCatalogObject source = layoutCatalog(catalog);
  addAssets(source.get(), {"first", "second"});
  const std::map<int, std::string> assets = assetNames(source.get());
  CInterfacePtr<IDatabase> database = interfaceOf<IDatabase>(source.get(), IID_IDatabase);
  folder.makeFolder("sub");
  ASSERT_EQ(0, symlink(catalog.c_str(), folder.path("Link.vkf").c_str()));
  for (const std::string& path : {catalog, folder.path("Link.vkf"), folder.path("sub/../Catalog.vkf"),
                                  folder.path(".//Catalog.vkf")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(kcomFailure, selector->backup(database, CXString(path.c_str()), nullptr));
    EXPECT_EQ(unsigned(kdbeErrBadArgument), takeError());
    EXPECT_TRUE(std::filesystem::exists(catalog));
  }
  EXPECT_EQ(assets, assetNames(source.get()));
  // Some other file at the path is replaced by the backup.
  const std::string other = folder.writeFile("Other.vkf", "an older backup");
  ASSERT_EQ(kcomSuccess, selector->backup(database, CXString(other.c_str()), nullptr)) << takeError();
  EXPECT_NE("an older backup", contentOf(other));
  EXPECT_EQ(1, source->close()) << takeError();
  EXPECT_EQ(assets, assetNames(openCatalogAt(catalog).get()));
  tCatalogObject image = openCatalogAt(other);
  EXPECT_EQ(assets, assetNames(image.get()));
  EXPECT_EQ(1, image->close());
}

// A backup takes its target's name only once it is complete: a cancelled
// one leaves the earlier file, and neither a folder nor another catalog
// that this process has open is ever a target.
TEST_F(DBSelectorTest, ABackupReplacesItsTargetOnlyWhenCompleteAndNeverAnOpenCatalogOrAFolder) {
  tCatalogObject source = layoutCatalog(catalog);
  addAssets(source.get(), {"first"});
  CInterfacePtr<IDatabase> database = interfaceOf<IDatabase>(source.get(), IID_IDatabase);
  const std::string openCatalog = folder.path("Open.vkf");
  tCatalogObject other = layoutCatalog(openCatalog);
  addAssets(other.get(), {"kept"});
  const std::map<int, std::string> otherAssets = assetNames(other.get());
  const std::string otherBytes = contentOf(openCatalog);
  EXPECT_EQ(kcomFailure, selector->backup(database, CXString(openCatalog.c_str()), nullptr));
  EXPECT_EQ(unsigned(kdbeErrFileInUse), takeError());
  EXPECT_EQ(otherBytes, contentOf(openCatalog));
  EXPECT_EQ(otherAssets, assetNames(other.get()));

  const std::string sub = folder.makeFolder("Folder.vkf");
  EXPECT_EQ(kcomFailure, selector->backup(database, CXString(sub.c_str()), nullptr));
  EXPECT_EQ(unsigned(kdbeErrBadArgument), takeError());
  EXPECT_TRUE(std::filesystem::is_directory(sub));

  const std::string earlier = folder.writeFile("Earlier.vkf", "an older backup");
  TestProgress progress;
  progress.canceled = 1;
  EXPECT_EQ(kcomSuccess, selector->backup(database, CXString(earlier.c_str()), &progress)) << takeError();
  EXPECT_EQ("an older backup", contentOf(earlier));

  // Nothing but the files the test made is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    if (entry.path().filename().string().find(".redo") == std::string::npos) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"Catalog.vkf", "Earlier.vkf", "Folder.vkf", "Open.vkf"}), names);
  EXPECT_EQ(1, other->close()) << takeError();
  EXPECT_EQ(1, source->close()) << takeError();
}

TEST_F(DBSelectorTest, ACloneIsHandedOutOpenAndACopyIsClosedWithItsRecords) {
  tCatalogObject source = layoutCatalog(catalog);
  addAssets(source.get(), {"first"});
  CInterfacePtr<IDatabase> database = interfaceOf<IDatabase>(source.get(), IID_IDatabase);
  CInterfacePtr<IDatabase> clone;
  ASSERT_EQ(kcomSuccess, selector->clone(database, CXString(folder.path("Clone.vkf").c_str()), &clone))
      << takeError();
  CInterfacePtr<ITable> table;
  ASSERT_EQ(kcomSuccess, clone->getTable("AssetRecords", &table)) << takeError();
  unsigned count = 1;
  EXPECT_EQ(kcomSuccess, table->countRecords(-2, &count));
  EXPECT_EQ(0u, count);
  table = nullptr;
  EXPECT_EQ(kcomSuccess, clone->close());

  const std::string copyPath = folder.path("Copy.vkf");
  ASSERT_EQ(kcomSuccess, selector->copy(database, CXString(copyPath.c_str()), nullptr)) << takeError();
  tCatalogObject copy = openCatalogAt(copyPath);
  EXPECT_EQ(assetNames(source.get()), assetNames(copy.get()));
  EXPECT_EQ(1, copy->close());
  EXPECT_EQ(1, source->close());
}

// The three dialogs, whatever numbers they are made with, answer as
// dialogs the user cancelled.
TEST(DBSelectorDialogs, AnswerCancelledWithNoPath) {
  CDBSelectorBackupDlg backup(7, 1, CXString());
  CDBSelectorNewDlg made(0, -1, CXString());
  CDBSelectorOpenBrwsDlg open(3, 0);
  for (CDBSelectorDialog* dialog : std::vector<CDBSelectorDialog*>{&backup, &made, &open}) {
    EXPECT_EQ(kDBSelectorDialogCancelled, dialog->DoModal());
    CXString path("left over");
    EXPECT_EQ(0, dialog->getPath(&path));
    EXPECT_TRUE(path.isEmpty());
    osFileSpec file;
    file = CXString("/left/over");
    EXPECT_EQ(0, dialog->getFileSpec(&file));
    EXPECT_TRUE(file.isEmpty());
  }
}

// The path a dialog is offered is no choice: it never comes back.
TEST(DBSelectorDialogs, NeverGiveBackTheOfferedPath) {
  const CXString offered("/catalogs/Offered.vkf");
  CDBSelectorBackupDlg backup(0, 0, offered);
  CDBSelectorNewDlg made(0, 0, offered);
  for (CDBSelectorDialog* dialog : std::vector<CDBSelectorDialog*>{&backup, &made}) {
    CXString path;
    dialog->getPath(&path);
    EXPECT_NE(offered, path);
  }
}

}  // namespace
