// The field definitions of the record table of a catalog file (VleTable.h):
// the master table's operations behind the table's state check, the upkeep
// of the index files after a change of indexing, the field-properties
// parts IFieldProperties2, 4 and 5, and the values of the string-enumeration
// fields (their lists, and the filter that drops the values that left
// them from a record pack).

#include "tables/VleTable.h"

#include <vector>

#include "common/ResultFlags.h"
#include "IStringListTable.h"
#include "schema/DBMasterTable.h"

namespace {

constexpr unsigned kStringEnumType = 7;

// The values of a string-list table as keys (field << 32) | value ID.
int addStringListKeys(IStringListTable* list, unsigned field, CStdSet<unsigned long long>* keys) {
  int count = 0;
  if (!ok(list->countEntries(&count))) return 0;
  for (int position = 0; position < count; ++position) {
    int id = 0, inLanguage = 0;
    CXString text;
    if (!ok(list->getIndEntry(position, 0, &id, &text, &inLanguage))) return 0;
    if (!keys->add((static_cast<unsigned long long>(field) << 32) | u32(id))) return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}

}  // namespace

// ---- Reading

int CVleTable::countFields_alreadyLocked(int* count) {
  return checkState(0) && ok(masterTable()->countFields(tableName(), count));
}

int CVleTable::getIndField_alreadyLocked(int index, unsigned* fieldID, CXString* name, tFieldType* type) {
  return checkState(0) && ok(masterTable()->getIndField(tableName(), index, fieldID, name, type));
}

int CVleTable::makeNewFieldID_alreadyLocked(unsigned* fieldID) {
  if (!checkState() || !ok(masterTable()->makeNewFieldID(tableName(), fieldID))) return 0;
  return *fieldID == kReservedField ? uerNoError(kdbeErrNoMoreFieldIDs) : 1;
}

int CVleTable::getIndexing_alreadyLocked(unsigned fieldID, unsigned* flags) {
  return checkState() && checkFieldID(fieldID) &&
         ok(masterTable()->getSimpleIndexing(tableName(), fieldID, flags));
}

int CVleTable::getFieldProperties(_GUID guid, unsigned* fieldID, tFieldType* type, unsigned* indexing,
                                  CXString* name, unsigned* language, CXString* externalName, IPack** externalNames,
                                  IPack** additional) {
  return underReadLock([&] {
    CInterfacePtr<IMasterTable2> master;
    return masterInterface(IID_IMasterTable2, &master) &&
           ok(master->getFieldProperties(tableName(), guid, fieldID, type, indexing, name, language, externalName,
                                         externalNames, additional));
  });
}

int CVleTable::getIndFieldProperties(int index, unsigned* fieldID, int* hasGUID, _GUID* guid, tFieldType* type,
                                     unsigned* indexing, CXString* name, unsigned* language, CXString* externalName,
                                     IPack** externalNames, IPack** additional) {
  return underReadLock([&] {
    CInterfacePtr<IMasterTable2> master;
    return masterInterface(IID_IMasterTable2, &master) &&
           ok(master->getIndFieldProperties(tableName(), index, fieldID, hasGUID, guid, type, indexing, name,
                                            language, externalName, externalNames, additional));
  });
}

int CVleTable::getFieldsProperties(IPack** fields) {
  return underReadLock([&] {
    CInterfacePtr<IMasterTable4> master;
    return masterInterface(IID_IMasterTable4, &master) && ok(master->getFieldsProperties(tableName(), fields));
  });
}

int CVleTable::getSortLanguages(unsigned fieldID, unsigned*** languages) {
  return underReadLock([&] { return ok(masterTable()->getSortIndexLanguages(tableName(), fieldID, languages)); });
}

// ---- Changing

int CVleTable::removeObsoleteIndexFiles() { return logicalFilesOpen() && m_indexFiles->removeObsoleteIndexFiles(); }

// The master table stores no indexing of the record ID and the catalog
// name, and no indexing given with the properties of any special field.
int CVleTable::checkStoredIndexing(unsigned fieldID, unsigned flags, bool withProperties) {
  const bool special = fieldID == CDBMasterTable::kRecordIDField || fieldID == CDBMasterTable::kCatalogNameField ||
                       (withProperties && fieldID == CDBMasterTable::kCategoriesField);
  if (special) return 1;
  return m_indexFiles ? m_indexFiles->checkIndexing(fieldID, flags) : uerNoError(kdbeErrOutOfRange);
}

int CVleTable::setIndexing_func_alreadyLocked(unsigned fieldID, unsigned flags) {
  unsigned previous = 0;
  return checkFieldID(fieldID) && checkState() &&
         ok(masterTable()->getSimpleIndexing(tableName(), fieldID, &previous)) &&
         checkStoredIndexing(fieldID, flags, false) &&
         ok(masterTable()->setSimpleIndexing(tableName(), fieldID, flags)) && removeObsoleteIndexFiles();
}

int CVleTable::createField_func_alreadyLocked(unsigned fieldID, const CXString& name, const tFieldType& type) {
  return checkState() && checkFieldID(fieldID) && ok(masterTable()->createField(tableName(), fieldID, name, type));
}

// The field's index files go first, while its definition still names them.
int CVleTable::deleteField_func_alreadyLocked(unsigned fieldID) {
  return checkState() && checkFieldID(fieldID) && setIndexing_func_alreadyLocked(fieldID, 0) &&
         ok(masterTable()->deleteField(tableName(), fieldID));
}

int CVleTable::setFieldProperties_func_alreadyLocked(unsigned fieldID, unsigned indexing, const CXString& name,
                                                     unsigned language, const CXString& externalName,
                                                     IPack* externalNames, IPack* additional) {
  unsigned previous = 0;
  CInterfacePtr<IMasterTable3> master;
  return checkFieldID(fieldID) && checkState() &&
         ok(masterTable()->getSimpleIndexing(tableName(), fieldID, &previous)) &&
         checkStoredIndexing(fieldID, indexing, true) && masterInterface(IID_IMasterTable3, &master) &&
         ok(master->setFieldProperties(tableName(), fieldID, indexing, name, language, externalName, externalNames,
                                       additional)) &&
         removeObsoleteIndexFiles();
}

// The index files that the new languages call for are added when the
// index-file set next loads.
int CVleTable::setSortLanguages(unsigned fieldID, unsigned* languages, unsigned count) {
  if (!writeLock()) return 0;
  const int set = checkOpen() && ok(masterTable()->setSortIndexLanguages(tableName(), fieldID, languages, count)) &&
                  removeObsoleteIndexFiles();
  return writeUnlock(set, __FILE__, __LINE__) && set;
}

// ---- String-enumeration values

int CVleTable::catalogDatabase(IDatabase** catalog) {
  *catalog = nullptr;
  IMasterTable* const master = masterTable();
  if (!master) return checkOpen() ? uerNoError(kdbeErrTableClosed) : 0;
  if (comFailed(master->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(catalog))) || !*catalog) {
    return uerNoError(kdbeErrNoInterface);
  }
  return 1;
}

int CVleTable::findStringEnumValue(const CXString& listName, const CXString& text, int* valueID) {
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<IStringListTable> list;
  int found = 0;
  return catalogDatabase(&catalog) && ok(catalog->getStringListTable(listName, &list)) && list &&
         ok(list->findEntryByName(text, valueID, &found)) && found;
}

int CVleTable::getValidStringEnumValues(tStringEnumValues* valid) {
  IMasterTable* const master = masterTable();
  if (!master) return checkOpen();
  int count = 0;
  if (!ok(master->countFields(tableName(), &count))) return 0;
  for (int index = 0; index < count; ++index) {
    unsigned field = 0;
    tFieldType type;
    if (!ok(master->getIndField(tableName(), index, &field, nullptr, &type)) ||
        !addValidStringEnumValues(field, type, valid)) {
      return 0;
    }
  }
  return 1;
}

int CVleTable::addValidStringEnumValues(unsigned field, const tFieldType& type, tStringEnumValues* valid) {
  if (type.type != kStringEnumType) return 1;
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<IStringListTable> list;
  if (!catalogDatabase(&catalog) || !ok(catalog->getStringListTable(type.qualifier, &list)) || !list) return 0;
  return valid->fields.add(field) && addStringListKeys(list, field, &valid->keys);
}

int CVleTable::removeInvalidStringEnumValues(IPack* pack, int, const tStringEnumValues& valid, int* changed) {
  CStdSet<unsigned>::CIterator it;
  unsigned field = 0;
  if (!valid.fields.iterator(&it)) return 0;
  while (it.next(&field)) {
    int has = 0;
    unsigned count = 0;
    if (!ok(pack->hasKey(field, &has))) return 0;
    if (!has) continue;
    if (!ok(pack->getLongArray(field, nullptr, &count))) return 0;
    std::vector<int> values(count);
    if (count && !ok(pack->getLongArray(field, values.data(), &count))) return 0;
    values.resize(count);
    std::vector<int> kept;
    for (const int value : values) {
      if (valid.keys.contains((static_cast<unsigned long long>(field) << 32) | u32(value))) kept.push_back(value);
    }
    if (kept.size() == values.size()) continue;
    const tResultCode written =
        kept.empty() ? pack->deleteItem(field) : pack->putLongArray(field, kept.data(), unsigned(kept.size()));
    if (!ok(written)) return 0;
    *changed = 1;
  }
  return 1;
}
