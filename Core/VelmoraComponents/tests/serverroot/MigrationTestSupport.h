// What the migration tests share: catalogs made by the engine's database
// selector (created by class ID from the built engine module) in the test's
// own folder, with the committed locale files installed and the base
// library's field names taken from the test's folder (English and German
// names of a few fields and list values, kFixtureFieldNames), and the means to
// take them back to older schemas through the engine: the schema version
// rewritten or removed, fields and list values removed. Their state is read
// back as text, so that tests compare what a step changed.

#ifndef VELMORACOMPONENTS_TESTS_MIGRATION_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_MIGRATION_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDBSelector.h"
#include "IDatabase.h"
#include "IPack.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "InstalledLocales.h"
#include "TestFolder.h"
#include "TestStrings.h"

// A field name or list value name of the test's resources: the key (the
// field GUID's text, with "_<value>" for a list value) and its English and
// German texts (null: none).
struct tFixtureFieldName {
  std::string key;
  const char* english;
  const char* german;
};
extern const std::vector<tFixtureFieldName> kFixtureFieldNames;

class MigrationTest : public InstalledLocales {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new catalog made by the engine at `fileName` of the test's folder,
  // kept open until the test ends.
  IDatabase* newCatalog(const std::string& fileName = "Photos.vkf");
  CInterfacePtr<ITable> tableOf(IDatabase* db, const char* name);
  CInterfacePtr<IStringListTable> listOf(IDatabase* db, const char* table, const _GUID& field);

  // The schema version 'Vers' of the catalog, -1 when absent; a negative
  // version to set removes it.
  int versionOf(IDatabase* db);
  void setVersion(IDatabase* db, int version);
  // The catalog property pack of kind 0.
  CInterfacePtr<IPack> catalogProperties(IDatabase* db);

  // The short ID of `field` in `table`, 0 when the table lacks it.
  unsigned fieldID(ITable* table, const _GUID& field);
  void removeField(IDatabase* db, const char* table, const _GUID& field);
  // The field's additional properties.
  CInterfacePtr<IPack> additionalOf(ITable* table, const _GUID& field);
  int additionalLong(ITable* table, const _GUID& field, const char* key, int absent = -1);
  void putAdditionalLong(ITable* table, const _GUID& field, const char* key, int value);
  // Makes the sub-table of `field` in "AssetRecords" (a field of type 10).
  CInterfacePtr<ITable> addSubTable(IDatabase* db, const _GUID& field);
  // The field's external name in `language`, "<none>" without one.
  std::string externalName(ITable* table, const _GUID& field, unsigned language);
  void setExternalName(ITable* table, const _GUID& field, unsigned language, const char* name);
  // A list's entries: "id: text per language" lines.
  std::vector<std::string> entriesOf(IStringListTable* list);
  // A new category under `parent`.
  int addCategory(IDatabase* db, int parent, const char* name);
  // The master category's ID, 0 when there is none.
  int masterCategoryNamed(IDatabase* db, const char* name);
  // Everything a migration may change: fields of both tables and their
  // sub-tables with their properties, list entries, the category tree and
  // the catalog properties.
  std::string stateOf(IDatabase* db);

  // The texts of the system-log events reported since the test began.
  static std::vector<std::string> loggedEvents();

  TestFolder folder;
  CInterfacePtr<IDBSelector> selector;
  CXString savedResourcePath;

 private:
  void writeFieldNames();
  std::string fieldsState(IDatabase* db, const CXString& table);
  std::vector<CInterfacePtr<IDatabase>> m_catalogs;
};

#endif  // VELMORACOMPONENTS_TESTS_MIGRATION_TEST_SUPPORT_H
