// The field definitions of a record table (CommonTable.h): the locking
// wrappers with their cache upkeep and layout notices, the forms that
// forward to the master table, the per-language definition cache and the
// clone of another table's definitions.

#include "tables/CommonTable.h"

#include "common/ResultFlags.h"
#include "FourCharCode.h"
#include "common/InstalledLanguages.h"
#include "schema/Int32FieldValues.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kRecordIDField = 0xFFFFFFFE;
constexpr unsigned kCatalogNameField = 0xFFFFFFFB;

// The items of one field's definition pack.
constexpr unsigned kFieldFlagsKey = 33;
constexpr unsigned kFieldIDKey = 34;
constexpr unsigned kFieldNameKey = 35;
constexpr unsigned kFieldTypeKey = 36;
constexpr unsigned kFieldQualifierKey = 37;
constexpr unsigned kNameLanguageKey = 41;
constexpr unsigned kExternalNameKey = 42;
constexpr unsigned kGlobalIDKey = 44;
constexpr unsigned kAdditionalPropertiesKey = 46;
constexpr unsigned kExternalNamesKey = "Nmes"_4cc;

// One field as getIndFieldProperties describes it.
struct tFieldDefinition {
  unsigned id = 0;
  int hasGUID = 0;
  _GUID guid = NULL_GUID;
  tFieldType type;
  unsigned flags = 0;
  CXString name;
  unsigned language = 0;
  CXString externalName;
  CInterfacePtr<IPack> externalNames;
  CInterfacePtr<IPack> additional;
};

int definitionPack(const tFieldDefinition& field, IPack** out) {
  CInterfacePtr<IPack> pack;
  if (!ok(createRecPackInstance(&pack)) ||
      !ok(pack->putGUID(kGlobalIDKey, field.hasGUID ? field.guid : NULL_GUID)) ||
      !ok(pack->putLong(kFieldIDKey, int(field.id))) || !ok(pack->putString(kExternalNameKey, field.externalName)) ||
      !ok(pack->putLong(kNameLanguageKey, int(field.language))) ||
      !ok(pack->putLong(kFieldTypeKey, int(field.type.type))) ||
      !ok(pack->putString(kFieldQualifierKey, field.type.qualifier)) ||
      !ok(pack->putLong(kFieldFlagsKey, int(field.flags))) || !ok(pack->putString(kFieldNameKey, field.name)) ||
      (field.additional && !ok(pack->putPack(kAdditionalPropertiesKey, field.additional))) ||
      (field.externalNames && !ok(pack->putPack(kExternalNamesKey, field.externalNames)))) {
    return 0;
  }
  *out = pack.detach();
  return 1;
}

}  // namespace

// ---- Checks and helpers

int CCommonTable::checkFieldID(unsigned fieldID) {
  return fieldID == kReservedField ? uerNoError(kdbeErrOutOfRange) : 1;
}

template <class Call>
int CCommonTable::forwardToMaster(Call&& call) {
  if (!checkOpen()) return 0;
  IMasterTable* const master = masterTable();
  return master ? ok(call(master)) : uerNoError(kdbeErrTableClosed);
}

template <class Change>
int CCommonTable::changeField(unsigned fieldID, tFieldNotice notice, Change&& change) {
  if (!writeLock()) return 0;
  _GUID guid = NULL_GUID;
  int hasGUID = 0, made = 0, read = 1;
  if (checkOpen() && checkFieldID(fieldID)) {
    const bool readFirst = notice == kFieldDeleted;
    read = !readFirst || getGlobalID_alreadyLocked(fieldID, &guid, &hasGUID);
    made = read && change();
    if (made && notice != kNoNotice && !readFirst) read = getGlobalID_alreadyLocked(fieldID, &guid, &hasGUID);
  }
  const int succeeded = made && read;
  const int unlocked = writeUnlock(succeeded, __FILE__, __LINE__);
  // The change stays made even when what follows fails: readers must not
  // keep the definitions from before it.
  if (made) clearFieldDefinitionCache();
  if (!unlocked || !succeeded) return 0;
  // A field without a global ID is not part of any layout: nobody is told.
  if (hasGUID) notifyFieldChange(notice, fieldID, guid);
  return 1;
}

void CCommonTable::notifyFieldChange(tFieldNotice notice, unsigned fieldID, const _GUID& guid) {
  const int32 catalog = m_database ? m_database->getDatabaseID() : 0;
  switch (notice) {
    case kFieldAddedAndUpdated:
      m_layoutSource.notifyFieldAdded(this, catalog, tableName(), guid, fieldID);
      m_layoutSource.notifyFieldUpdated(this, catalog, tableName(), guid, fieldID);
      break;
    case kFieldUpdated:
      m_layoutSource.notifyFieldUpdated(this, catalog, tableName(), guid, fieldID);
      break;
    case kFieldDeleted:
      m_layoutSource.notifyFieldDeleted(this, catalog, tableName(), guid, fieldID);
      break;
    case kNoNotice:
      break;
  }
}

// ---- ITable

int CCommonTable::setIndexing(unsigned fieldID, unsigned flags) {
  return changeField(fieldID, kFieldUpdated, [&] { return setIndexing_func_alreadyLocked(fieldID, flags); });
}

int CCommonTable::getIndexing(unsigned fieldID, unsigned* flags) {
  return underReadLock([&] { return getIndexing_alreadyLocked(fieldID, flags); });
}

int CCommonTable::createField(unsigned fieldID, const CXString& name, const tFieldType& type) {
  return changeField(fieldID, kNoNotice, [&] { return createField_func_alreadyLocked(fieldID, name, type); });
}

int CCommonTable::deleteField(unsigned fieldID) {
  return changeField(fieldID, kFieldDeleted, [&] { return deleteField_func_alreadyLocked(fieldID); });
}

int CCommonTable::countFields(int* count) {
  return underReadLock([&] { return countFields_alreadyLocked(count); });
}

int CCommonTable::getIndField(int index, unsigned* fieldID, CXString* name, tFieldType* type) {
  return underReadLock([&] { return getIndField_alreadyLocked(index, fieldID, name, type); });
}

// The new ID is written into the table's master entry.
int CCommonTable::makeNewFieldID(unsigned* fieldID) {
  return underWriteLock([&] { return makeNewFieldID_alreadyLocked(fieldID); });
}

int CCommonTable::hasField(unsigned fieldID, int* has) {
  return forwardToMaster([&](IMasterTable* master) { return master->hasField(tableName(), fieldID, has); });
}

// ---- IFieldProperties

int CCommonTable::setExternalName(unsigned fieldID, const CXString& name, unsigned language) {
  return changeField(fieldID, kFieldUpdated,
                     [&] { return setExternalName_func_alreadyLocked(fieldID, name, language); });
}

int CCommonTable::getExternalName(unsigned fieldID, unsigned language, CXString* name, int* found) {
  return underReadLock([&] { return getExternalName_alreadyLocked(fieldID, language, name, found); });
}

int CCommonTable::setGlobalID(unsigned fieldID, _GUID guid) {
  return changeField(fieldID, kFieldAddedAndUpdated, [&] { return setGlobalID_func_alreadyLocked(fieldID, guid); });
}

int CCommonTable::getGlobalID(unsigned fieldID, _GUID* guid, int* found) {
  return underReadLock([&] { return getGlobalID_alreadyLocked(fieldID, guid, found); });
}

int CCommonTable::getByGlobalID(_GUID guid, unsigned* fieldID, CXString* name, tFieldType* type, unsigned* flags,
                                int* found) {
  return underReadLock([&] { return getByGlobalID_alreadyLocked(guid, fieldID, name, type, flags, found); });
}

int CCommonTable::getFieldAdditionalProperties(unsigned fieldID, IPack** properties) {
  return underReadLock([&] { return getFieldAdditionalProperties_alreadyLocked(fieldID, properties); });
}

int CCommonTable::setFieldAdditionalProperties(unsigned fieldID, IPack* properties) {
  return changeField(fieldID, kFieldUpdated,
                     [&] { return setFieldAdditionalProperties_func_alreadyLocked(fieldID, properties); });
}

int CCommonTable::getGlobalAdditionalProperties(IPack** properties) {
  return underReadLock([&] { return getGlobalAdditionalProperties_alreadyLocked(properties); });
}

// Properties of the table as a whole: no field definition changes.
int CCommonTable::setGlobalAdditionalProperties(IPack* properties) {
  return underWriteLock([&] { return setGlobalAdditionalProperties_func_alreadyLocked(properties); });
}

int CCommonTable::setFieldProperties(unsigned fieldID, unsigned indexing, const CXString& name, unsigned language,
                                     const CXString& externalName, IPack* externalNames, IPack* additional) {
  return changeField(fieldID, kFieldUpdated, [&] {
    return setFieldProperties_func_alreadyLocked(fieldID, indexing, name, language, externalName, externalNames,
                                                 additional);
  });
}

// ---- The forms for a caller that holds the lock

int CCommonTable::getExternalName_alreadyLocked(unsigned fieldID, unsigned language, CXString* name, int* found) {
  return checkFieldID(fieldID) && forwardToMaster([&](IMasterTable* master) {
           return master->getExternalName(tableName(), fieldID, language, name, found);
         });
}

int CCommonTable::getGlobalID_alreadyLocked(unsigned fieldID, _GUID* guid, int* found) {
  return checkFieldID(fieldID) &&
         forwardToMaster([&](IMasterTable* master) { return master->getGlobalID(tableName(), fieldID, guid, found); });
}

int CCommonTable::getByGlobalID_alreadyLocked(_GUID guid, unsigned* fieldID, CXString* name, tFieldType* type,
                                              unsigned* flags, int* found) {
  unsigned id = 0;
  int has = 0;
  if (!forwardToMaster([&](IMasterTable* master) { return master->getByGlobalID(tableName(), guid, &id, &has); })) {
    return 0;
  }
  if (fieldID) *fieldID = id;
  if (found) *found = has;
  if (!has) return 1;
  IMasterTable* const master = masterTable();
  return ((!name && !type) || ok(master->getField(tableName(), id, name, type))) &&
         (!flags || ok(master->getSimpleIndexing(tableName(), id, flags)));
}

int CCommonTable::getFieldAdditionalProperties_alreadyLocked(unsigned fieldID, IPack** properties) {
  return checkFieldID(fieldID) && forwardToMaster([&](IMasterTable* master) {
           return master->getFieldAdditionalProperties(tableName(), fieldID, properties);
         });
}

int CCommonTable::getGlobalAdditionalProperties_alreadyLocked(IPack** properties) {
  return forwardToMaster(
      [&](IMasterTable* master) { return master->getGlobalAdditionalProperties(tableName(), properties); });
}

int CCommonTable::setGlobalID_func_alreadyLocked(unsigned fieldID, _GUID guid) {
  return checkFieldID(fieldID) &&
         forwardToMaster([&](IMasterTable* master) { return master->setGlobalID(tableName(), fieldID, guid); });
}

int CCommonTable::setFieldAdditionalProperties_func_alreadyLocked(unsigned fieldID, IPack* properties) {
  return checkFieldID(fieldID) && forwardToMaster([&](IMasterTable* master) {
           return master->setFieldAdditionalProperties(tableName(), fieldID, properties);
         });
}

int CCommonTable::setExternalName_func_alreadyLocked(unsigned fieldID, const CXString& name, unsigned language) {
  return checkFieldID(fieldID) && forwardToMaster([&](IMasterTable* master) {
           return master->setExternalName(tableName(), fieldID, name, language);
         });
}

int CCommonTable::setGlobalAdditionalProperties_func_alreadyLocked(IPack* properties) {
  return forwardToMaster(
      [&](IMasterTable* master) { return master->setGlobalAdditionalProperties(tableName(), properties); });
}

// ---- All field definitions, cached per language

int CCommonTable::getAllFieldDefinitions(unsigned language, IPack** definitions) {
  *definitions = nullptr;
  // The cache is consulted under the read lock too, so a closed table
  // answers as closed rather than from what it knew while open.
  CInterfacePtr<IPack> found;
  if (!underReadLock([&] {
        return cachedFieldDefinitions(language, &found) &&
               (found || (buildFieldDefinitions(language, &found) && cacheFieldDefinitions(language, found)));
      })) {
    return 0;
  }
  *definitions = found.detach();
  return 1;
}

int CCommonTable::cachedFieldDefinitions(unsigned language, IPack** definitions) {
  if (!m_fieldDefinitionCacheLock.lock()) return uerNoError(kdbeErrLockFailed);
  int has = 0;
  const int read = !m_fieldDefinitionCache || (ok(m_fieldDefinitionCache->hasKey(language, &has)) &&
                                               (!has || ok(m_fieldDefinitionCache->getPack(language, definitions))));
  m_fieldDefinitionCacheLock.unlock();
  return read;
}

int CCommonTable::cacheFieldDefinitions(unsigned language, IPack* definitions) {
  if (!m_fieldDefinitionCacheLock.lock()) return uerNoError(kdbeErrLockFailed);
  const int cached = (m_fieldDefinitionCache || ok(createRecPackInstance(&m_fieldDefinitionCache))) &&
                     ok(m_fieldDefinitionCache->putPack(language, definitions));
  m_fieldDefinitionCacheLock.unlock();
  return cached;
}

int CCommonTable::buildFieldDefinitions(unsigned language, IPack** definitions) {
  CInterfacePtr<IMasterTable2> master;
  CInterfacePtr<IPack> result;
  int count = 0;
  if (!masterInterface(IID_IMasterTable2, &master) || !ok(createRecPackInstance(&result)) ||
      !ok(masterTable()->countFields(tableName(), &count))) {
    return 0;
  }
  for (int index = 0; index < count; ++index) {
    tFieldDefinition field;
    field.language = language;
    CInterfacePtr<IPack> pack;
    if (!ok(master->getIndFieldProperties(tableName(), index, &field.id, &field.hasGUID, &field.guid, &field.type,
                                          &field.flags, &field.name, &field.language, &field.externalName,
                                          &field.externalNames, &field.additional)) ||
        !definitionPack(field, &pack) || !ok(result->putPack(field.id, pack))) {
      return 0;
    }
  }
  *definitions = result.detach();
  return 1;
}

// ---- Cloning another table's definitions

int CCommonTable::cloneFrom_alreadyLocked(ITablePrivate* source) {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IFieldPropertiesPrivate> properties;
  if (!source || comFailed(source->QueryInterface(IID_ITable, reinterpret_cast<void**>(&table))) || !table) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (m_hasFieldProperties &&
      (comFailed(source->QueryInterface(IID_IFieldPropertiesPrivate, reinterpret_cast<void**>(&properties))) ||
       !properties)) {
    return uerNoError(kdbeErrNoInterface);
  }
  int count = 0;
  if (!ok(table->countFields(&count))) return 0;
  for (int index = 0; index < count; ++index) {
    unsigned id = 0;
    CXString name;
    tFieldType type;
    if (!ok(table->getIndField(index, &id, &name, &type))) return 0;
    if (id == kRecordIDField || id == kCatalogNameField || !supportsFieldType(type.type)) continue;
    if (!cloneField(table, properties, id, name, type)) return 0;
  }
  CInterfacePtr<IPack> global;
  return !properties || (ok(properties->getGlobalAdditionalProperties_alreadyLocked(&global)) &&
                         (!global || setGlobalAdditionalProperties_func_alreadyLocked(global)));
}

int CCommonTable::cloneField(ITable* source, IFieldPropertiesPrivate* properties, unsigned fieldID,
                             const CXString& name, const tFieldType& type) {
  // A table that shows the categories field has it without storing it;
  // storing it as well would show it twice.
  int has = 0;
  if (fieldID == kCategoriesFieldID && !hasField(fieldID, &has)) return 0;
  if (!has && !createField_func_alreadyLocked(fieldID, name, type)) return 0;
  if (properties && !cloneFieldProperties(properties, fieldID)) return 0;
  if (fieldID == kCategoriesFieldID) return 1;
  unsigned flags = 0;
  return ok(source->getIndexing(fieldID, &flags)) && setIndexing_func_alreadyLocked(fieldID, flags) &&
         rebuildFieldIndex_alreadyLocked(fieldID, 1, nullptr, 0);
}

int CCommonTable::cloneFieldProperties(IFieldPropertiesPrivate* properties, unsigned fieldID) {
  _GUID guid = NULL_GUID;
  int has = 0;
  CInterfacePtr<IPack> additional;
  if (!ok(properties->getGlobalID_alreadyLocked(fieldID, &guid, &has)) ||
      (has && !setGlobalID_func_alreadyLocked(fieldID, guid)) ||
      !ok(properties->getFieldAdditionalProperties_alreadyLocked(fieldID, &additional)) ||
      (additional && !setFieldAdditionalProperties_func_alreadyLocked(fieldID, additional))) {
    return 0;
  }
  return forEachLanguageAndDefault([&](unsigned language) {
    CXString name;
    int found = 0;
    return ok(properties->getExternalName_alreadyLocked(fieldID, language, &name, &found)) &&
           (!found || setExternalName_func_alreadyLocked(fieldID, name, language));
  });
}
