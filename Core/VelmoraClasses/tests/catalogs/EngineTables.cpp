// The engine behind a local catalog (EngineTables.h).

#include "catalogs/EngineTables.h"

#include <gtest/gtest.h>

#include "CFieldDefinition.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IGetBaseObject.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

// Reaches beneath the class library to the engine's own objects and changes table fields through
// them. The path runs from the client over its base object to the database, from there to a table
// by name, and from the table to a new field ID, the field and its GUID. The lookups report a
// failed step as a test failure and hand back an empty pointer, so callers test what they get. The
// helpers that return nothing may use ASSERT, which ends only the helper: the calling test runs
// on.
CInterfacePtr<IDatabase> engineDatabase(IDatabaseClient* client) {
  CInterfacePtr<IGetBaseObject> base;
  CInterfacePtr<IUnknown> object;
  CInterfacePtr<IDatabase> database;
  EXPECT_EQ(kcomSuccess, client->QueryInterface(IID_IGetBaseObject, reinterpret_cast<void**>(&base)));
  if (!base) return database;
  EXPECT_EQ(kcomSuccess, base->getSingleObject(&object));
  if (!object) return database;
  EXPECT_EQ(kcomSuccess, object->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&database)));
  return database;
}

CInterfacePtr<ITable> engineTable(IDatabaseClient* client, const char* name) {
  const CInterfacePtr<IDatabase> database = engineDatabase(client);
  CInterfacePtr<ITable> table;
  if (database) {
    EXPECT_EQ(kcomSuccess, database->getTable(CXString(name), &table)) << takeError();
  }
  return table;
}

// The ID comes first, because both the field's creation and its GUID refer to it. The GUID is set
// in a separate step through IFieldProperties.
unsigned addEngineField(ITable* table, const _GUID& guid, const tFieldType& type) {
  unsigned id = 0;
  CInterfacePtr<IFieldProperties> properties;
  EXPECT_EQ(kcomSuccess, table->makeNewFieldID(&id)) << takeError();
  EXPECT_EQ(kcomSuccess, table->createField(id, CXString("Caption"), type)) << takeError();
  EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  if (properties) {
    EXPECT_EQ(kcomSuccess, properties->setGlobalID(id, guid)) << takeError();
  }
  return id;
}

void setEngineFieldOptions(ITable* table, unsigned id, IPack* options) {
  CInterfacePtr<IFieldProperties> properties;
  EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  if (properties) {
    EXPECT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, options)) << takeError();
  }
}

void addMissingEngineFields(IDatabaseClient* client, const std::vector<std::pair<_GUID, u32>>& fields) {
  const CInterfacePtr<ITable> table = engineTable(client);
  CInterfacePtr<IFieldProperties> properties;
  ASSERT_TRUE(table);
  ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  // The lookup goes by GUID alone: a field that exists with another type stays as it is, since
  // `current` is not compared.
  for (const auto& [guid, type] : fields) {
    unsigned id = 0, flags = 0;
    int found = 0;
    CXString name;
    tFieldType current;
    ASSERT_EQ(kcomSuccess, properties->getByGlobalID(guid, &id, &name, &current, &flags, &found)) << takeError();
    if (!found) addEngineField(table, guid, tFieldType{type, CXString()});
  }
}

void addLinkedTextField(IDatabaseClient* client, const _GUID& guid) {
  const CInterfacePtr<ITable> table = engineTable(client);
  ASSERT_TRUE(table);
  const unsigned id = addEngineField(table, guid);
  CInterfacePtr<IPack> options;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&options));
  // The three flags are joined into one long, the only entry put into the options.
  options->putLong("fFlg"_4cc, int(kFieldFlagEditable | kFieldFlagLinkOnSave | kFieldFlagLinkAllMatching));
  setEngineFieldOptions(table, id, options);
}
