// Multi-catalog query test support (MultiCatalogQueryTestSupport.h).

#include "queries/MultiCatalogQueryTestSupport.h"

#include <gtest/gtest.h>

#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

namespace {

// Additional field properties: the find-window flag and the value
// interpretation.
CInterfacePtr<IPack> fieldProperties(const tCatalogField& field) {
  CInterfacePtr<IPack> options;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&options));
  if (!options) return options;
  options->putLong("fFlg"_4cc, int(kFieldFlagEditable) | (field.hiddenInFind ? int(kFieldFlagHiddenInFind) : 0));
  options->putLong("fVlI"_4cc, int(field.interpretation));
  return options;
}

void addFields(ITable* table, const std::vector<tCatalogField>& fields) {
  for (const tCatalogField& field : fields) {
    addSearchField(table, field.uid, field.name, field.name, field.type, field.indexing, fieldProperties(field),
                   field.qualifier);
  }
}

// The table field kVersionsField of the records and its rows' fields.
void addVersions(IDatabaseClient* client, ITable* records, const std::vector<tCatalogField>& fields) {
  const CXString rowsTable = CXString("AssetRecords/") + CXString(kVersionsField);
  CInterfacePtr<ITable> rows;
  ASSERT_EQ(kcomSuccess, engineDatabase(client)->createTableWithFieldProperties(rowsTable, &rows)) << takeError();
  addFields(rows, fields);
  addSearchField(records, kVersionsField, "Versions", "Versionen", 10, 0, nullptr, utf8Of(rowsTable).c_str());
}

}  // namespace

const _GUID kVersionsField = {0x7C5E0100, 0x51A7, 0x4B2E, {0x9D, 0x11, 0, 0, 0, 0, 0, 0x42}};

_GUID testFieldID(unsigned n) { return {0x7C5E0000 + n, 0x51A7, 0x4B2E, {0x9D, 0x11, 0, 0, 0, 0, 0, 0x42}}; }

std::string fieldText(const _GUID& uid) { return utf8Of(CXString(uid)); }

QueryCatalogs::QueryCatalogs(const std::vector<tCatalogFields>& catalogs) {
  component = SuperCollectionClientDouble::make();
  EXPECT_EQ(1, CMultiItemCollection::newObject(CXString("AssetRecords"), component, &collection)) << takeError();
  for (const tCatalogFields& described : catalogs) {
    const std::string file = "C" + std::to_string(described.id) + ".vkf";
    CatalogClientDouble& client = m_clients.emplace_back(files.create(file.c_str()));
    client.answers = {{"getID", described.id}};
    CInterfacePtr<ITable> records = engineTable(client.real);
    addFields(records, described.fields);
    if (!described.versionFields.empty()) addVersions(client.real, records, described.versionFields);
    CInterfacePtr<CCatalog>& catalog = m_catalogs[described.id] = localCatalog(&client);
    CInterfacePtr<CItemCollection> items;
    EXPECT_TRUE(catalog && catalog->newItemCollection(CXString("AssetRecords"), 0, &items)) << takeError();
    if (collection && items) {
      EXPECT_EQ(1, collection->addItemCollection(items)) << takeError();
    }
  }
}

QueryCatalogs::~QueryCatalogs() {
  collection = nullptr;
  m_catalogs.clear();
}

std::string QueryCatalogs::describe(const CStdPtrMap<int, IQuery*>& queries) {
  CStdPtrMap<int, IQuery*>::CIterator it;
  queries.iterator(&it);
  std::string text;
  for (int id = 0;;) {
    CInterfacePtr<IQuery> query;
    if (!it.next(&id, &query)) return text;
    text += (text.empty() ? "" : "\n") + std::to_string(id) + ": " + describe(id, query);
  }
}
