// The migration's field and string-list routines (MigrationFieldRoutines.h),
// through the engine's table, field-property and string-list interfaces.

#include "serverroot/MigrationFieldRoutines.h"

#include <iterator>
#include <vector>

#include "CInterfacePtr.h"
#include "CLocaleDescriptor.h"
#include "CStdSet.h"
#include "FieldIdentifiers.h"
#include "IDatabase.h"
#include "IIDList.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

template <class Interface>
int interfaceOf(IUnknown* object, const _GUID& iid, Interface** out) {
  return migrationCallSucceeded(object->QueryInterface(iid, reinterpret_cast<void**>(out)));
}

// A standard value of the label and rating lists (the labels' texts are
// their colours), as the engine's default layout gives them to new
// catalogs.
struct tLabelRatingValue {
  unsigned kind;
  int id;
  const char* text;
};

constexpr tLabelRatingValue kLabelRatingValues[] = {
    {"Labl"_4cc, 1, "-34453"},  {"Labl"_4cc, 2, "-214440"},  {"Labl"_4cc, 3, "-990113"},  {"Labl"_4cc, 4, "-4726689"},
    {"Labl"_4cc, 5, "6597630"}, {"Labl"_4cc, 6, "-3106083"}, {"Labl"_4cc, 7, "-4868683"}, {"Labl"_4cc, 8, "-1"},
    {"Ratn"_4cc, 1, "1"},       {"Ratn"_4cc, 2, "2"},        {"Ratn"_4cc, 3, "3"},        {"Ratn"_4cc, 4, "4"},
    {"Ratn"_4cc, 5, "5"},
};

struct tValueInterpretation {
  const _GUID* field;
  int interpretation;
};

const tValueInterpretation kValueInterpretations[] = {
    {&g_fidAssetReference, 1},
    {&g_fidCheckoutLocation, 1},
    {&g_fidVerticalResolution, 2},
    {&g_fidHorizontalResolution, 2},
    {&g_fidWidth, 3},
    {&g_fidHeight, 3},
    {&g_fidAssetDataSize, 4},
    {&g_fidAssetRsrcSize, 4},
    {&g_fidCatalogNames, 7},
    {&g_fidLabel, 8},
    {&g_fidRating, 9},
};

// The fields whose new definitions are marked and carry their value
// interpretation.
const _GUID* const kInterpretedFields[] = {&g_fidLabel, &g_fidRating, &g_fidContainerAssets, &g_fidContainedAssets,
                                           &g_fidCatalogNames};

bool isInterpretedField(const _GUID& field) {
  for (const _GUID* interpreted : kInterpretedFields) {
    if (*interpreted == field) return true;
  }
  return false;
}

// Sets bit 1 of 'fFlg' and the value interpretation of a new field.
int markInterpretedField(IFieldProperties* properties, unsigned shortId, const _GUID& field) {
  CInterfacePtr<IPack> additional;
  int flags = 0, has = 0;
  return migrationCallSucceeded(properties->getFieldAdditionalProperties(shortId, &additional)) &&
         readFieldFlags(additional, &has, &flags) &&
         migrationCallSucceeded(additional->putLong(kFieldFlagsKey, flags | 1)) &&
         migrationCallSucceeded(
             additional->putLong(kFieldValueInterpretationKey, getFieldValueInterpretation(field))) &&
         migrationCallSucceeded(properties->setFieldAdditionalProperties(shortId, additional));
}

// Sets the field's external name in `language` to its resource name where
// there is one.
int setResourceName(IFieldProperties* properties, unsigned shortId, const _GUID& field, unsigned language) {
  CXString name;
  name.loadFieldNameRsrc(field, language);
  return name.isEmpty() || migrationCallSucceeded(properties->setExternalName(shortId, name, language));
}

int makeField(IDatabase* db, ITable* table, IFieldProperties* properties, const _GUID& field, unsigned type,
              unsigned* shortId, IStringListTable** list) {
  CXString name;
  name.loadFieldNameRsrc(field, 0);
  tFieldType fieldType;
  fieldType.type = type;
  if (type == kMigrationFieldStringEnum &&
      (!migrationCallSucceeded(db->verifyTableName(name, &fieldType.qualifier)) ||
       !migrationCallSucceeded(db->createStringListTable(fieldType.qualifier, list)))) {
    return 0;
  }
  if (!migrationCallSucceeded(table->makeNewFieldID(shortId)) ||
      !migrationCallSucceeded(table->createField(*shortId, name, fieldType)) ||
      !migrationCallSucceeded(properties->setGlobalID(*shortId, field))) {
    return 0;
  }
  const unsigned id = *shortId;
  if (!setResourceName(properties, id, field, 0) || !forEachInstalledLanguage([&](unsigned language) -> int {
        return setResourceName(properties, id, field, language);
      })) {
    return 0;
  }
  return !isInterpretedField(field) || markInterpretedField(properties, id, field);
}

// Sets a name that the resources give in `language` where the current one
// is missing or still `base`.
template <class CurrentName, class SetName>
int localizeName(const CXString& resourceName, const CXString& base, CurrentName current, SetName set) {
  if (resourceName.isEmpty()) return 1;
  int has = 0;
  CXString name;
  if (!current(&has, &name)) return 0;
  if (has && (name == resourceName || name != base)) return 1;
  return set(resourceName);
}

int localizeFieldNames(IFieldProperties* properties, unsigned shortId, const _GUID& field, const CXString& internalName,
                       IPack* externalNames) {
  return forEachInstalledLanguage([&](unsigned language) -> int {
    CXString resourceName;
    resourceName.loadFieldNameRsrc(field, language);
    return localizeName(
        resourceName, internalName,
        [&](int* has, CXString* name) -> int {
          return migrationCallSucceeded(externalNames->hasKey(language, has)) &&
                 (!*has || migrationCallSucceeded(externalNames->getString(language, name)));
        },
        [&](const CXString& name) -> int {
          return migrationCallSucceeded(properties->setExternalName(shortId, name, language));
        });
  });
}

int localizeListValues(IDatabase* db, const CXString& listName, const _GUID& field) {
  CInterfacePtr<IStringListTable> list;
  CInterfacePtr<IPack> entries;
  unsigned count = 0;
  if (!migrationCallSucceeded(db->getStringListTable(listName, &list)) ||
      !migrationCallSucceeded(list->getEntriesPack(&entries)) || !migrationCallSucceeded(entries->countItems(&count))) {
    return 0;
  }
  // The authentication methods are named by their key-1 text.
  const unsigned baseLanguage = field == g_fidAuthenticationMethod ? 1 : 0;
  for (unsigned index = 0; index < count; ++index) {
    unsigned key = 0;
    CInterfacePtr<IPack> entry;
    CXString base;
    int hasBase = 0;
    if (!migrationCallSucceeded(entries->getIndKey(index, &key)) ||
        !migrationCallSucceeded(entries->getPack(key, &entry)) ||
        !migrationCallSucceeded(entry->hasKey(baseLanguage, &hasBase)) ||
        (hasBase && !migrationCallSucceeded(entry->getString(baseLanguage, &base)))) {
      return 0;
    }
    const int id = int(key);
    const int localized = forEachInstalledLanguage([&](unsigned language) -> int {
      CXString resourceName;
      resourceName.loadStringEnumRsrc(field, unsigned(id), language);
      return localizeName(
          resourceName, base,
          [&](int* has, CXString* text) -> int {
            return migrationCallSucceeded(entry->hasKey(language, has)) &&
                   (!*has || migrationCallSucceeded(entry->getString(language, text)));
          },
          [&](const CXString& text) -> int { return migrationCallSucceeded(list->updateEntry(id, language, &text)); });
    });
    if (!localized) return 0;
  }
  return 1;
}

// A field as the table lists it.
struct tFieldListEntry {
  unsigned shortId;
  CXString name;
};

// The table's fields in index order, read before any of them changes: the
// engine moves a field whose properties are written to the end of the
// list, so a walk by index that writes would miss fields.
int readFieldList(ITable* table, std::vector<tFieldListEntry>* fields) {
  int count = 0;
  if (!migrationCallSucceeded(table->countFields(&count))) return 0;
  for (int index = 0; index < count; ++index) {
    tFieldListEntry field;
    if (!migrationCallSucceeded(table->getIndField(index, &field.shortId, &field.name, nullptr))) return 0;
    fields->push_back(field);
  }
  return 1;
}

}  // namespace

// ---- Shared helpers

int openMigrationTable(IDatabase* db, const CXString& name, ITable** table) {
  return migrationCallSucceeded(db->getTable(name, table));
}

CXString subTableName(const CXString& tableName, const _GUID& field) {
  return tableName + CXString("/") + CXString(field);
}

int findFieldByGUID(ITable* table, const _GUID& field, int* found, unsigned* shortId, unsigned* type,
                    CXString* qualifier, unsigned* indexBits) {
  CInterfacePtr<IFieldProperties> properties;
  unsigned id = 0;
  tFieldType fieldType;
  *found = 0;
  if (!interfaceOf(table, IID_IFieldProperties, &properties) ||
      !migrationCallSucceeded(properties->getByGlobalID(field, &id, nullptr, &fieldType, nullptr, found))) {
    return 0;
  }
  if (!*found) return 1;
  if (shortId) *shortId = id;
  if (type) *type = fieldType.type;
  if (qualifier) *qualifier = fieldType.qualifier;
  return !indexBits || migrationCallSucceeded(table->getIndexing(id, indexBits));
}

int openFieldStringList(IDatabase* db, ITable* table, const _GUID& field, IStringListTable** list, int* found) {
  unsigned type = 0;
  CXString listName;
  if (!findFieldByGUID(table, field, found, nullptr, &type, &listName)) return 0;
  *found = *found && type == kMigrationFieldStringEnum;
  return !*found || migrationCallSucceeded(db->getStringListTable(listName, list));
}

int forEachFieldProperties(
    ITable* table, const unsigned* skipped,
    const std::function<int(IFieldProperties*, unsigned, const CXString&, IPack*, int*)>& action) {
  CInterfacePtr<IFieldProperties> properties;
  std::vector<tFieldListEntry> fields;
  if (!interfaceOf(table, IID_IFieldProperties, &properties) || !readFieldList(table, &fields)) return 0;
  for (const tFieldListEntry& field : fields) {
    bool skip = false;
    for (const unsigned* id = skipped; *id; ++id) skip = skip || *id == field.shortId;
    if (skip) continue;
    CInterfacePtr<IPack> additional;
    int changed = 0;
    if (!migrationCallSucceeded(properties->getFieldAdditionalProperties(field.shortId, &additional)) ||
        !action(properties, field.shortId, field.name, additional, &changed) ||
        (changed && !migrationCallSucceeded(properties->setFieldAdditionalProperties(field.shortId, additional)))) {
      return 0;
    }
  }
  return 1;
}

int readFieldFlags(IPack* additional, int* has, int* flags) {
  *flags = 0;
  return migrationCallSucceeded(additional->hasKey(kFieldFlagsKey, has)) &&
         (!*has || migrationCallSucceeded(additional->getLong(kFieldFlagsKey, flags)));
}

int forEachInstalledLanguage(const std::function<int(unsigned)>& action) {
  CStdSet<unsigned> languages;
  if (!CLocaleDescriptor::getInstalledLanguageIDs(&languages)) return 0;
  CStdSet<unsigned>::CIterator it;
  languages.iterator(&it);
  unsigned language = 0;
  while (it.next(&language)) {
    if (!action(language)) return 0;
  }
  return 1;
}

// ---- The routines

int createField(IDatabase* db, ITable* table, const _GUID& field, unsigned int type, unsigned int* shortId,
                IStringListTable** list, int* created) {
  CInterfacePtr<IFieldProperties> properties;
  int found = 0;
  unsigned id = 0, existingType = 0;
  CXString listName;
  if (!interfaceOf(table, IID_IFieldProperties, &properties) ||
      !findFieldByGUID(table, field, &found, &id, &existingType, &listName)) {
    return 0;
  }
  CInterfacePtr<IStringListTable> fieldList;
  if (found) {
    if (list && !migrationCallSucceeded(db->getStringListTable(listName, &fieldList))) return 0;
  } else if (!makeField(db, table, properties, field, type, &id, &fieldList)) {
    return 0;
  }
  if (shortId) *shortId = id;
  if (list) *list = fieldList.detach();
  if (created) *created = found ? 0 : 1;
  return 1;
}

int renameField(ITable* table, const _GUID& field) {
  CInterfacePtr<IFieldProperties> properties;
  int found = 0;
  unsigned shortId = 0;
  if (!interfaceOf(table, IID_IFieldProperties, &properties) || !findFieldByGUID(table, field, &found, &shortId)) {
    return 0;
  }
  return !found || forEachInstalledLanguage(
                       [&](unsigned language) -> int { return setResourceName(properties, shortId, field, language); });
}

int addFieldIndexing(ITable* table, _GUID field, unsigned int indexBits, int rebuild) {
  int found = 0;
  unsigned shortId = 0, bits = 0;
  if (!findFieldByGUID(table, field, &found, &shortId, nullptr, nullptr, &bits)) return 0;
  if (!found || (bits & indexBits) == indexBits) return 1;
  CInterfacePtr<ITableServer> server;
  return interfaceOf(table, IID_ITableServer, &server) &&
         migrationCallSucceeded(table->setIndexing(shortId, bits | indexBits)) &&
         migrationCallSucceeded(server->rebuildFieldIndex(shortId, rebuild, nullptr, 0));
}

int getFieldValueInterpretation(const _GUID& field) {
  for (const tValueInterpretation& row : kValueInterpretations) {
    if (*row.field == field) return row.interpretation;
  }
  return 0;
}

int assureStringEnumValue(IStringListTable* list, const _GUID& field, int id, const CXString& defaultName) {
  int exists = 0;
  {
    CuerSilentScope silent;
    CXString name;
    int inLanguage = 0;
    exists = migrationCallSucceeded(list->getEntryByID(id, 0, &name, &inLanguage));
  }
  if (!exists && !migrationCallSucceeded(list->appendEntryGivenID(0, &defaultName, id))) return 0;
  return forEachInstalledLanguage([&](unsigned language) -> int {
    CXString name;
    int inLanguage = 0;
    if (!migrationCallSucceeded(list->getEntryByID(id, language, &name, &inLanguage))) return 0;
    if (inLanguage) return 1;
    name.loadStringEnumRsrc(field, unsigned(id), language);
    return name.isEmpty() || migrationCallSucceeded(list->updateEntry(id, language, &name));
  });
}

int addLabelRatingEnumValue(IStringListTable* list, unsigned int kind, int id) {
  for (const tLabelRatingValue& row : kLabelRatingValues) {
    if (row.kind != kind || row.id != id) continue;
    {
      CuerSilentScope silent;
      CXString name;
      int inLanguage = 0;
      if (migrationCallSucceeded(list->getEntryByID(id, 0, &name, &inLanguage))) return 1;
    }
    const CXString text(row.text);
    return migrationCallSucceeded(list->appendEntryGivenID(0, &text, id));
  }
  return 1;
}

int localizeAllFields(IDatabase* db, const CXString& tableName) {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IFieldProperties> properties;
  CInterfacePtr<IFieldProperties2> properties2;
  std::vector<tFieldListEntry> fields;
  if (!openMigrationTable(db, tableName, &table) || !interfaceOf(table, IID_IFieldProperties, &properties) ||
      !interfaceOf(table, IID_IFieldProperties2, &properties2) || !readFieldList(table, &fields)) {
    return 0;
  }
  for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
    unsigned shortId = 0, indexing = 0, language = 0;
    _GUID guid = {};
    tFieldType type;
    CXString internalName, externalName;
    CInterfacePtr<IPack> externalNames, additional;
    int hasGUID = 0;
    if (!migrationCallSucceeded(properties->getGlobalID(field->shortId, &guid, &hasGUID))) return 0;
    if (!hasGUID) continue;
    if (!migrationCallSucceeded(properties2->getFieldProperties(
            guid, &shortId, &type, &indexing, &internalName, &language, &externalName, &externalNames, &additional)) ||
        !localizeFieldNames(properties, shortId, guid, internalName, externalNames)) {
      return 0;
    }
    if (type.type == kMigrationFieldSubTable && !localizeAllFields(db, type.qualifier)) return 0;
    if (type.type == kMigrationFieldStringEnum && !localizeListValues(db, type.qualifier, guid)) return 0;
  }
  return 1;
}

int forEachFoundRecord(ITable* table, IQuery* query, const std::function<int(int id, IRecord* record)>& action) {
  CInterfacePtr<IIDList> found;
  int count = 0;
  if (!migrationCallSucceeded(createMemIDListInstance(&found)) ||
      !migrationCallSucceeded(table->search(query, found)) || !migrationCallSucceeded(found->countIDs(&count))) {
    return 0;
  }
  for (int index = 0; index < count; ++index) {
    int id = 0, got = 0;
    CInterfacePtr<IRecord> record;
    if (!migrationCallSucceeded(found->getIDs(index, 1, &id, &got)) ||
        !migrationCallSucceeded(table->getRecord(id, nullptr, &record)) || !action(id, record)) {
      return 0;
    }
  }
  return 1;
}
