// Table entries of the catalog database object (VleDatabaseObject.h) as a
// mirror or a rebuild hands them over, whole master-table entries and the
// clone of another catalog's table, and the rebuild entry points that take
// a catalog's entries, miscellaneous records and records table by table.
// The entries come from outside: a missing key that the work needs is
// 8010, and a table name the catalog lacks is 8024 without damage.

#include <algorithm>
#include <iterator>
#include <vector>

#include "CStdSet.h"
#include "common/ResultFlags.h"
#include "schema/DBMasterTable.h"
#include "schema/DBMiscTable.h"
#include "common/EngineStrings.h"
#include "IIDPairTable.h"
#include "IPack.h"
#include "IProgress.h"
#include "IRecord.h"
#include "schema/TableList.h"
#include "common/UncheckedChangeScope.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "uscProgress.h"

namespace {

constexpr unsigned kLogicalFilesKey = "RcFl"_4cc;
constexpr unsigned kIndexesKey = "Ilis"_4cc;
constexpr unsigned kFieldsKey = "Flis"_4cc;
constexpr unsigned kGlobalPropertiesKey = "GPro"_4cc;
constexpr unsigned kStringListMaxKey = "SLMx"_4cc;
constexpr unsigned kStringListKey = "StrL"_4cc;
// An index item: field ID, index kind, sort languages.
constexpr unsigned kIndexFieldKey = "FiID"_4cc;
constexpr unsigned kIndexKindKey = "IxKd"_4cc;
constexpr unsigned kSortLanguagesKey = "SorL"_4cc;
// A field: internal name, type, type qualifier, global ID, external names
// ({language, name} items), additional properties.
constexpr unsigned kFieldNameKey = "FINm"_4cc;
constexpr unsigned kFieldTypeKey = "BasT"_4cc;
constexpr unsigned kQualifierKey = "SENm"_4cc;
constexpr unsigned kGlobalIDKey = "GlID"_4cc;
constexpr unsigned kExternalNamesKey = "FENm"_4cc;
constexpr unsigned kLanguageKey = "LaID"_4cc;
constexpr unsigned kExternalNameKey = "ExNm"_4cc;
constexpr unsigned kFieldPropertiesKey = "FPro"_4cc;

// The field types that name a string list or a sub-table.
constexpr unsigned kStringEnumType = 7;
constexpr unsigned kTableType = 10;

// The fields every record table has without defining them: an entry never
// creates or deletes them.
constexpr unsigned g_ulVirtualFields[] = {0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC, 0xFFFFFFFB};

// Catalogs below this format keep the categories of records in a
// relation table of their own.
constexpr unsigned kCategoryIndexVersion = 12;
constexpr const char* kCategoryRelationsTable = "RecordCategoryRelations";

bool isVirtualField(unsigned id) {
  return std::find(std::begin(g_ulVirtualFields), std::end(g_ulVirtualFields), id) != std::end(g_ulVirtualFields);
}

int hasKey(IPack* pack, unsigned key) {
  int has = 0;
  return ok(pack->hasKey(key, &has)) && has;
}

// The item `key` of `pack` when the pack has one; 0 without an error when
// not.
int packItem(IPack* pack, unsigned key, IPack** item) { return hasKey(pack, key) && ok(pack->getPack(key, item)); }

// A value the entry must have: 8010 when missing.
int requiredLong(IPack* pack, unsigned key, int* value) {
  return (hasKey(pack, key) && ok(pack->getLong(key, value))) || uerNoError(kdbeErrOutOfRange);
}

int requiredString(IPack* pack, unsigned key, CXString* text) {
  return (hasKey(pack, key) && ok(pack->getString(key, text))) || uerNoError(kdbeErrOutOfRange);
}

// 'Ilis' keeping only field ID and kind of each item, in their order.
int strippedIndexList(IPack* indexes, IPack** stripped) {
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  if (!ok(createListPackInstance(&list)) || !ok(indexes->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> item, kept;
    int field = 0, kind = 0;
    if (!ok(indexes->getIndPack(index, &item)) || !requiredLong(item, kIndexFieldKey, &field) ||
        !requiredLong(item, kIndexKindKey, &kind) || !ok(createRecPackInstance(&kept)) ||
        !ok(kept->putLong(kIndexFieldKey, field)) || !ok(kept->putLong(kIndexKindKey, kind)) ||
        !ok(list->appendPack(kept))) {
      return 0;
    }
  }
  *stripped = list.detach();
  return 1;
}

// The external names of a field item as a record pack keyed by language.
int externalNamesOf(IPack* names, IPack** byLanguage) {
  CInterfacePtr<IPack> pack;
  unsigned count = 0;
  if (!ok(createRecPackInstance(&pack)) || !ok(names->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> item;
    int language = 0;
    CXString name;
    if (!ok(names->getIndPack(index, &item)) || !requiredLong(item, kLanguageKey, &language) ||
        !requiredString(item, kExternalNameKey, &name) || !ok(pack->putString(unsigned(language), name))) {
      return 0;
    }
  }
  *byLanguage = pack.detach();
  return 1;
}

// The sort languages of an index item.
int sortLanguagesOf(IPack* item, std::vector<unsigned>* languages) {
  unsigned count = 0;
  if (!ok(item->getLongArray(kSortLanguagesKey, nullptr, &count))) return 0;
  try {
    languages->assign(count, 0);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  return !count || ok(item->getLongArray(kSortLanguagesKey, reinterpret_cast<int*>(languages->data()), &count));
}

// The table's fields that `fields` lacks go, from the last one down; the
// virtual ones stay.
int deleteFieldsMissingFrom(CDBMasterTable* master, const CXString& table, IPack* fields) {
  int count = 0;
  if (!master->countFields(table, &count)) return 0;
  for (int index = count - 1; index >= 0; --index) {
    unsigned id = 0;
    CXString name;
    tFieldType type;
    if (!master->getIndField(table, index, &id, &name, &type)) return 0;
    if (!isVirtualField(id) && !hasKey(fields, id) && !master->deleteField(table, id)) return 0;
  }
  return 1;
}

// Makes the field of `item` when the table lacks it, and gives it the
// item's global ID when it has none.
int defineField(CDBMasterTable* master, const CXString& table, unsigned id, IPack* item) {
  int has = 0;
  if (!master->hasField(table, id, &has)) return 0;
  if (!has) {
    CXString name;
    int type = 0;
    tFieldType fieldType;
    if (!requiredString(item, kFieldNameKey, &name) || !requiredLong(item, kFieldTypeKey, &type)) return 0;
    fieldType.type = u32(type);
    if ((fieldType.type == kStringEnumType || fieldType.type == kTableType) &&
        !requiredString(item, kQualifierKey, &fieldType.qualifier)) {
      return 0;
    }
    if (!master->createField(table, id, name, fieldType)) return 0;
  }
  _GUID guid = {};
  int hasGUID = 0;
  if (!master->getGlobalID(table, id, &guid, &hasGUID)) return 0;
  if (hasGUID || !hasKey(item, kGlobalIDKey)) return 1;
  return ok(item->getGUID(kGlobalIDKey, &guid)) && master->setGlobalID(table, id, guid);
}

// Names, index kind and additional properties of the field, when the item
// has both names and properties. Without an indexing map the field keeps
// its index kind; with one, a field the map lacks gets none.
int setFieldPropertiesOf(CDBMasterTable* master, const CXString& table, unsigned id, IPack* item, IPack* indexing) {
  CInterfacePtr<IPack> names, properties, byLanguage;
  if (!packItem(item, kExternalNamesKey, &names) || !packItem(item, kFieldPropertiesKey, &properties)) return 1;
  unsigned kind = 0;
  if (indexing) {
    int mapped = 0;
    if (hasKey(indexing, id) && !ok(indexing->getLong(id, &mapped))) return 0;
    kind = unsigned(mapped);
  } else if (!master->getSimpleIndexing(table, id, &kind)) {
    return 0;
  }
  CXString name;
  tFieldType type;
  const int named = hasKey(item, kFieldNameKey) ? ok(item->getString(kFieldNameKey, &name))
                                                : master->getField(table, id, &name, &type);
  return named && externalNamesOf(names, &byLanguage) &&
         master->setFieldProperties(table, id, kind, name, 0, CXString(""), byLanguage, properties);
}

int setSortLanguagesOf(CDBMasterTable* master, const CXString& table, unsigned id, IPack* item, IPack* languages) {
  CInterfacePtr<IPack> index;
  if (!languages || !hasKey(item, kSortLanguagesKey) || !packItem(languages, id, &index)) return 1;
  std::vector<unsigned> ids;
  return sortLanguagesOf(index, &ids) && master->setSortIndexLanguages(table, id, ids.data(), unsigned(ids.size()));
}

}  // namespace

// ---- Whole entries

int CVleDatabaseObject::addMasterTableEntry(const CXString& name, IPack* entry) {
  CDBMasterTable* master = nullptr;
  int skip = 0;
  if (!masterTable(&master) || !skipsTable(name, &skip)) return 0;
  if (skip) return 1;
  if (!entry) return uerNoError(kdbeErrNoObject);
  if (hasKey(entry, kLogicalFilesKey) && !ok(entry->deleteItem(kLogicalFilesKey))) return 0;
  CInterfacePtr<IPack> indexes, stripped;
  if (packItem(entry, kIndexesKey, &indexes) &&
      (!strippedIndexList(indexes, &stripped) || !ok(entry->putPack(kIndexesKey, stripped)))) {
    return 0;
  }
  return master->addMasterRecord(name, entry) && addCategoryIndexEntry(name) && m_tables->openTable(name, nullptr);
}

int CVleDatabaseObject::buildIndexingMap(IPack* entry, IPack** indexing, IPack** languages) {
  CInterfacePtr<IPack> indexes, kinds, sortLanguages;
  unsigned count = 0;
  if (!ok(createRecPackInstance(&kinds)) || !ok(createRecPackInstance(&sortLanguages))) return 0;
  if (packItem(entry, kIndexesKey, &indexes) && !ok(indexes->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> item;
    int field = 0, kind = 0;
    if (!ok(indexes->getIndPack(index, &item)) || !requiredLong(item, kIndexFieldKey, &field) ||
        !requiredLong(item, kIndexKindKey, &kind) || !ok(kinds->putLong(unsigned(field), kind))) {
      return 0;
    }
    if (hasKey(item, kSortLanguagesKey) && !ok(sortLanguages->putPack(unsigned(field), item))) return 0;
  }
  *indexing = kinds.detach();
  *languages = sortLanguages.detach();
  return 1;
}

int CVleDatabaseObject::updatePlainMasterTableEntry(const CXString& name, IPack* entry) {
  CDBMasterTable* master = nullptr;
  if (!masterTable(&master) || !master->checkTableName(name)) return 0;
  if (!entry) return uerNoError(kdbeErrNoObject);
  CInterfacePtr<IPack> properties, indexing, languages, fields;
  if (packItem(entry, kGlobalPropertiesKey, &properties) && !master->setGlobalAdditionalProperties(name, properties)) {
    return 0;
  }
  if (hasKey(entry, kIndexesKey) && !buildIndexingMap(entry, &indexing, &languages)) return 0;
  if (!packItem(entry, kFieldsKey, &fields)) return 1;
  unsigned count = 0;
  if (!deleteFieldsMissingFrom(master, name, fields) || !ok(fields->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    unsigned id = 0;
    CInterfacePtr<IPack> item;
    if (!ok(fields->getIndKey(index, &id))) return 0;
    if (isVirtualField(id)) continue;
    if (!ok(fields->getPack(id, &item)) || !defineField(master, name, id, item) ||
        !setFieldPropertiesOf(master, name, id, item, indexing) ||
        !setSortLanguagesOf(master, name, id, item, languages)) {
      return 0;
    }
  }
  return 1;
}

int CVleDatabaseObject::updateStringListMasterTableEntry(const CXString& name, IPack* entry) {
  CDBMasterTable* master = nullptr;
  if (!masterTable(&master) || !master->checkTableName(name)) return 0;
  if (!entry) return uerNoError(kdbeErrNoObject);
  int maxID = 0;
  CInterfacePtr<IPack> list;
  if (hasKey(entry, kStringListMaxKey) &&
      (!ok(entry->getLong(kStringListMaxKey, &maxID)) || !master->setStringListTableMaxID(name, maxID))) {
    return 0;
  }
  return !packItem(entry, kStringListKey, &list) || master->putStringList(name, list);
}

int CVleDatabaseObject::createTableClone(ITablePrivate* source) {
  CXString name;
  int skip = 0;
  if (!checkNotClosedNorMaintenance() || !checkAccessible()) return 0;
  if (!source) return uerNoError(kdbeErrNoObject);
  if (!ok(source->getName(&name)) || !skipsTable(name, &skip)) return 0;
  if (skip) return 1;
  if (!writeLock()) return 0;
  unsigned char type = 0;
  CInterfacePtr<ITablePrivate> table;
  int cloned = ok(source->getType_alreadyLocked(&type));
  if (cloned && (type < 1 || type > 3)) cloned = uerNoError(kdbeErrOutOfRange);
  cloned = cloned && createTableGeneric(name, type, &table) && ok(table->cloneFrom_alreadyLocked(source));
  return writeUnlock(cloned, __FILE__, __LINE__) && cloned;
}

int CVleDatabaseObject::deleteMasterTableEntry(const CXString& name) { return deleteTable(name); }

// ---- Rebuild entry points

int CVleDatabaseObject::beginTable(tMirrorTableType kind, const CXString& name, unsigned count) {
  m_rebuildKind = kind;
  m_rebuildTable = nullptr;
  CInterfacePtr<IProgress> progress;
  uscGetCurrentProgress(&progress);
  if (kind == kMirrorMasterTableEntry || kind == kMirrorMiscTableEntry) {
    return !progress || ok(progress->setString(dbeModuleString(kdbeStrRebuildingTables)));
  }
  if (kind != kMirrorRecord) return 1;
  const unsigned caption =
      name == CXString("AssetRecords") ? kdbeStrRebuildingAssetRecords : kdbeStrRebuildingRecords;
  if (progress && (!ok(progress->setString(dbeModuleString(caption))) || !ok(progress->setMaxValue(count)) ||
                   !ok(progress->setValue(0)))) {
    return 0;
  }
  return (m_tables || closedError()) && m_tables->get(name, &m_rebuildTable);
}

int CVleDatabaseObject::addTableEntry(const CXString& name, IPack* entry) {
  if (m_rebuildKind == kMirrorMiscTableEntry) {
    if (!m_misc) return closedError();
    return name == CXString("Categories") ? writeCategoryTree(entry, 1, 1) : m_misc->updateMiscRecord(name, entry);
  }
  if (m_rebuildKind != kMirrorMasterTableEntry) return 1;
  unsigned version = 0;
  CStdSet<CXString> tables;
  if (!addMasterTableEntry(name, entry) || !getDBVersion(&version, nullptr) || !getAllTableNames(&tables)) return 0;
  if (version >= kCategoryIndexVersion || tables.contains(kCategoryRelationsTable) ||
      !tables.contains("AssetRecords") || !tables.contains("Categories")) {
    return 1;
  }
  // An older catalog relates records to categories through a table of its
  // own, which the entries of a newer source do not bring. Both calls
  // refuse to run under maintenance, which a rebuild is.
  const int maintenance = m_maintenance;
  m_maintenance = 0;
  CInterfacePtr<IIDPairTable> relations;
  const int made = createIDPairTable(kCategoryRelationsTable, &relations) &&
                   defineRelation(kCategoryRelationsTable, "AssetRecords", "Categories");
  m_maintenance = maintenance;
  return made;
}

int CVleDatabaseObject::addTableEntry(int recordID, IPack* record) {
  if (m_rebuildKind != kMirrorRecord) return 1;
  if (!m_rebuildTable) return uerNoError(kdbeErrNoObject);
  CInterfacePtr<IRecord> made;
  // A rebuild writes back what the catalog held: the records are the
  // engine's, not the user's who asked for it.
  const CUncheckedChangeScope rebuilt;
  if (!ok(createRecordInstance(&made)) || !ok(made->putDataPack(record)) ||
      !ok(m_rebuildTable->addRecord_func_alreadyLocked(recordID, made))) {
    return 0;
  }
  CInterfacePtr<IProgress> progress;
  uscGetCurrentProgress(&progress);
  return !progress || ok(progress->addValue(1));
}
