// The master table of a catalog file (DBMasterTable.h). Relies on the
// named-record store (NamedRecords.h), the field and index definitions of
// an entry (TableRecFields.h, TableRecIndices.h), the mirror manager
// (DBMirrorManager.h) and the system log (EngineEvents.h).

#include "schema/DBMasterTable.h"

#include <new>
#include <string>

#include "common/ResultFlags.h"
#include "CPackUtils.h"
#include "DBMirrorManager.h"
#include "common/EngineEvents.h"
#include "FourCharCode.h"
#include "schema/MasterTableSpecialFields.h"
#include "ModuleIdentity.h"
#include "schema/TableRecFields.h"
#include "schema/TableRecIndices.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr u32 kTypeKey = "TbTp"_4cc;
constexpr u32 kLogicalFilesKey = "RcFl"_4cc;
constexpr u32 kLeftKey = "LefR"_4cc;
constexpr u32 kRightKey = "RigR"_4cc;
constexpr u32 kStringListKey = "StrL"_4cc;
constexpr u32 kStringListMaxKey = "SLMx"_4cc;
constexpr u32 kGlobalPropertiesKey = "GPro"_4cc;

constexpr unsigned char kRecordTable = 1;
constexpr unsigned char kStringListTable = 2;
constexpr unsigned char kRelationTable = 3;
constexpr const char* kRecordCategoryRelations = "RecordCategoryRelations";

bool startsWith(const CXString& text, const CXString& prefix) {
  return text.length() >= prefix.length() && text.substring(0, prefix.length()) == prefix;
}

// The type of a table whose entry does not say.
unsigned char typeByName(const CXString& name) {
  if (name == kAssetRecordsTable || name == kCategoriesTable || startsWith(name, "AssetRecords/") ||
      startsWith(name, "Categories/")) {
    return kRecordTable;
  }
  return name == kRecordCategoryRelations ? kRelationTable : kStringListTable;
}

// The index named in event 286 for kind `bit`.
std::string indexName(unsigned bit) {
  switch (bit) {
    case 1:
      return "Sort Indexing";
    case 2:
      return "Content Indexing";
    case 4:
      return "Word Indexing";
    default:
      return "Indexing " + std::to_string(bit);
  }
}

}  // namespace

CDBMasterTable::CDBMasterTable(CVleDatabase* database, IPhysicalFile* file)
    : m_physicalFile(file), m_database(database) {}

CDBMasterTable::~CDBMasterTable() = default;

// ---- Entry access

int CDBMasterTable::checkEntry(const CXString& name, int line) {
  if (!m_store) return uerNoError(kdbeErrNoLogicalFile);
  if (m_store->hasEntry(name)) return 1;
  uerNoError_func(kdbeErrDamaged, 0, 0, nullptr, __FILE__, line);
  notifyDBDamaged(__FILE__, line);
  return 0;
}

int CDBMasterTable::checkTableName(const CXString& name) {
  if (!m_store) return uerNoError(kdbeErrNoLogicalFile);
  if (m_store->hasEntry(name)) return 1;
  CXString parameter = name;
  return uerNoErrorParam(kdbeErrNoSuchTable, &parameter);
}

int CDBMasterTable::readEntry(const CXString& name, IPack** entry) {
  return checkEntry(name, __LINE__) && m_store->getRecordCopy(name, entry);
}

int CDBMasterTable::mirrorID(_GUID* mirror) { return m_database && m_database->useMirroring(mirror); }

int CDBMasterTable::updateMasterRecord(const CXString& name, IPack* entry) {
  _GUID mirror = {};
  // The cached answers go even when the write fails: the store's copy may
  // have changed before it.
  const int updated = m_store->updateRecord(name, entry);
  if (!resetCache() || !updated) return 0;
  return !mirrorID(&mirror) ||
         CDBMirrorManager::getInstance()->updateTableEntry(mirror, kMirrorMasterTableEntry, name, 0, entry);
}

// ---- The whole table

int CDBMasterTable::newStore() {
  m_store.reset(new (std::nothrow) CNamedRecords);
  return m_store ? resetCache() : uerNoError(kdbeErrOutOfMemory);
}

int CDBMasterTable::create() { return newStore() && m_store->create(kLogicalFile, m_physicalFile); }

int CDBMasterTable::load(int* damaged) {
  if (!newStore() || !m_store->load(kLogicalFile, m_physicalFile, damaged)) return 0;
  if (damaged && *damaged) return 1;
  CInterfacePtr<ILogicalFileMgr> manager;
  if (!ok(m_physicalFile->QueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)))) {
    return uerNoError(kdbeErrNoInterface);
  }
  return forEachTable([&](const CXString& table) { return checkIndexFiles(manager, table); });
}

int CDBMasterTable::checkIndexFiles(ILogicalFileMgr* manager, const CXString& table) {
  int count = 0;
  if (!countFields(table, &count)) return 0;
  for (int index = 0; index < count; ++index) {
    unsigned id = 0, flags = 0;
    CXString fieldName;
    if (!getIndField(table, index, &id, &fieldName, nullptr) || !getSimpleIndexing(table, id, &flags)) return 0;
    for (int shift = 0; shift < 32; ++shift) {
      const unsigned bit = 1u << shift;
      int file = 0, found = 0, removed = 0;
      unsigned pages = 0;
      if (!(flags & bit)) continue;
      if (!getSimpleIndexFile(table, id, bit, &file, &found)) return 0;
      if (!found) continue;
      if (!ok(manager->getSize(file, &pages))) return 0;
      if (pages != kNoLogicalFileSize) continue;
      {
        const CuerSilentScope silent;
        removeSimpleIndexFile(table, id, bit, &removed);
      }
      dbeReportFailedWrite((indexName(bit) + " removed for field \"" + fieldName.getCharBuf() + "\"").c_str());
    }
  }
  return 1;
}

int CDBMasterTable::repair() {
  if (!m_store) return uerNoError(kdbeErrNoLogicalFile);
  return m_store->repair() && resetCache() && checkAndRepairFields(kAssetRecordsTable) &&
         checkAndRepairFields(kCategoriesTable);
}

int CDBMasterTable::checkAndRepairFields(const CXString& table) {
  int count = 0;
  if (!m_store->hasEntry(table)) return 1;
  countFields(table, &count);
  for (int index = 0; index < count; ++index) {
    unsigned id = 0;
    CXString fieldName, externalName;
    int found = 0;
    if (!getIndField(table, index, &id, &fieldName, nullptr) || specialField(id)) continue;
    if (!getExternalName(table, id, 0, &externalName, &found) || !found || externalName.isEmpty()) {
      setExternalName(table, id, fieldName, 0);
    }
  }
  return 1;
}

int CDBMasterTable::performInitialMirroring() {
  _GUID mirror = {};
  if (!mirrorID(&mirror)) return 1;
  return forEachTable([&](const CXString& table) {
    CInterfacePtr<IPack> entry;
    return readEntry(table, &entry) &&
           CDBMirrorManager::getInstance()->addTableEntry(mirror, kMirrorMasterTableEntry, table, 0, entry);
  });
}

int CDBMasterTable::initMasterRecords() { return 1; }

int CDBMasterTable::notifyDBDamaged(const char* sourceFile, int line) {
  return !m_physicalFile || ok(m_physicalFile->notifyDBDamaged(sourceFile, line));
}

// ---- Entries

int CDBMasterTable::createTableEntry(const CXString& name, unsigned char type) {
  if (!m_store) return uerNoError(kdbeErrNoLogicalFile);
  if (m_store->hasEntry(name)) {
    CXString parameter = name;
    return uerNoErrorParam(kdbeErrTableExists, &parameter);
  }
  CInterfacePtr<IPack> entry;
  _GUID mirror = {};
  if (!ok(createRecPackInstance(&entry)) || !ok(entry->putString(kNamedRecordNameKey, name)) ||
      !ok(entry->putLong(kTypeKey, type)) || !m_store->addRecord(name, entry)) {
    return 0;
  }
  return !mirrorID(&mirror) ||
         CDBMirrorManager::getInstance()->addTableEntry(mirror, kMirrorMasterTableEntry, name, 0, entry);
}

int CDBMasterTable::removeTableEntry(const CXString& name) {
  _GUID mirror = {};
  if (!m_store) return uerNoError(kdbeErrNoLogicalFile);
  // The cache goes even when the delete fails part way: the entry may be gone.
  const int deleted = m_store->deleteRecord(name);
  if (!resetCache() || !deleted) return 0;
  if (mirrorID(&mirror) &&
      !CDBMirrorManager::getInstance()->deleteTableEntry(mirror, kMirrorMasterTableEntry, name, 0)) {
    return 0;
  }
  int count = 0;
  if (!countRelations(&count)) return 0;
  for (int index = count - 1; index >= 0; --index) {
    CXString relation, left, right;
    if (!getIndRelation(index, &relation, &left, &right)) return 0;
    if (!left.equals(name, kStringCompareIgnoreCase) && !right.equals(name, kStringCompareIgnoreCase)) continue;
    if (!changeEntry(relation, [&](IPack* entry) -> int {
          return ok(entry->deleteItem(kLeftKey)) && ok(entry->deleteItem(kRightKey)) && resetCache();
        })) {
      return 0;
    }
  }
  return 1;
}

int CDBMasterTable::addMasterRecord(const CXString& name, IPack* entry) {
  if (!m_store) return uerNoError(kdbeErrNoLogicalFile);
  return m_store->addRecord(name, entry) && resetCache();
}

int CDBMasterTable::countTables(int* count) {
  return m_store ? m_store->countRecords(count) : uerNoError(kdbeErrNoLogicalFile);
}

int CDBMasterTable::getIndTableName(int index, CXString* name) {
  return m_store ? m_store->getIndName(index, name) : uerNoError(kdbeErrNoLogicalFile);
}

int CDBMasterTable::getAllTableNames(CStdSet<CXString>* names) {
  return m_store ? m_store->getAllRecordNames(names) : uerNoError(kdbeErrNoLogicalFile);
}

int CDBMasterTable::countRecords(unsigned* count) {
  int tables = 0;
  if (!countTables(&tables)) return 0;
  *count = unsigned(tables);
  return 1;
}

int CDBMasterTable::getIndRecord(unsigned index, IPack** entry) {
  CXString name;
  return getIndTableName(int(index), &name) && m_store->getRecordCopy(name, entry);
}

int CDBMasterTable::verifyTableName(const CXString& name, CXString* result) {
  return m_store ? m_store->makeUniqueName(name, result) : uerNoError(kdbeErrNoLogicalFile);
}

int CDBMasterTable::isUnwritable() {
  int readOnly = 0, backup = 0;
  return (ok(m_physicalFile->isReadOnly(&readOnly)) && readOnly) ||
         (ok(m_physicalFile->isBackupFile(&backup)) && backup);
}

int CDBMasterTable::getTableType(const CXString& name, unsigned char* type) {
  CInterfacePtr<IPack> entry;
  if (!readEntry(name, &entry)) return 0;
  if (packHasKey(entry, kTypeKey)) {
    int stored = 0;
    if (!ok(entry->getLong(kTypeKey, &stored))) return 0;
    *type = static_cast<unsigned char>(stored);
    return 1;
  }
  *type = typeByName(name);
  if (isUnwritable()) return 1;
  const CuerSilentScope silent;
  return changeEntry(name, [&](IPack* stored) -> int { return ok(stored->putLong(kTypeKey, *type)); });
}

// ---- Logical files

int CDBMasterTable::getLogicalFile(const CXString& name, unsigned kind, int* file, int* found) {
  CInterfacePtr<IPack> entry;
  CInterfacePtr<IPack> files;
  *found = 0;
  if (!readEntry(name, &entry)) return 0;
  if (!packHasKey(entry, kLogicalFilesKey)) return 1;
  if (!ok(entry->getPack(kLogicalFilesKey, &files))) return 0;
  if (!packHasKey(files, kind)) return 1;
  *found = 1;
  return ok(files->getLong(kind, file));
}

int CDBMasterTable::setLogicalFile(const CXString& name, unsigned kind, int file) {
  return changeEntry(name, [&](IPack* entry) -> int {
    CInterfacePtr<IPack> files;
    const int read = packHasKey(entry, kLogicalFilesKey) ? ok(entry->getPack(kLogicalFilesKey, &files))
                                                         : ok(createRecPackInstance(&files));
    return read && ok(files->putLong(kind, file)) && ok(entry->putPack(kLogicalFilesKey, files));
  });
}

int CDBMasterTable::removeLogicalFile(const CXString& name, unsigned kind, int* removed) {
  *removed = 0;
  return changeEntry(name, [&](IPack* entry) -> int {
    CInterfacePtr<IPack> files;
    if (!packHasKey(entry, kLogicalFilesKey)) return 1;
    if (!ok(entry->getPack(kLogicalFilesKey, &files))) return 0;
    *removed = packHasKey(files, kind);
    return !*removed || (ok(files->deleteItem(kind)) && ok(entry->putPack(kLogicalFilesKey, files)));
  });
}

// ---- Relations

int CDBMasterTable::defineRelation(const CXString& relation, const CXString& left, const CXString& right) {
  for (const CXString* name : {&relation, &left, &right}) {
    if (!checkTableName(*name)) return 0;
  }
  unsigned char leftType = 0, rightType = 0;
  if (!getTableType(left, &leftType) || !getTableType(right, &rightType)) return 0;
  if (leftType != kRecordTable || rightType != kRecordTable) return uerNoError(kdbeErrOutOfRange);
  return changeEntry(relation, [&](IPack* entry) -> int {
    return ok(entry->putString(kLeftKey, left)) && ok(entry->putString(kRightKey, right));
  });
}

int CDBMasterTable::enumRelations(int index, int* lastIndex, CXString* relation, CXString* left, CXString* right) {
  *lastIndex = -1;
  bool reached = false;
  return forEachTable([&](const CXString& table) -> int {
    CInterfacePtr<IPack> entry;
    if (reached) return 1;
    if (!readEntry(table, &entry)) return 0;
    if (!packHasKey(entry, kLeftKey) || ++*lastIndex < index) return 1;
    reached = true;
    *relation = table;
    return ok(entry->getString(kLeftKey, left)) && ok(entry->getString(kRightKey, right));
  });
}

int CDBMasterTable::countRelations(int* count) {
  CXString relation, left, right;
  int last = -1;
  if (!enumRelations(0x7FFFFFFF, &last, &relation, &left, &right)) return 0;
  *count = last + 1;
  return 1;
}

int CDBMasterTable::getIndRelation(int index, CXString* relation, CXString* left, CXString* right) {
  if (index < 0) return uerNoError(kdbeErrOutOfRange);
  int last = -1;
  return enumRelations(index, &last, relation, left, right) && last == index;
}

// ---- String lists and global properties

int CDBMasterTable::getStringList(const CXString& name, IPack** list) {
  CInterfacePtr<IPack> entry;
  if (!readEntry(name, &entry)) return 0;
  return packHasKey(entry, kStringListKey) ? ok(entry->getPack(kStringListKey, list))
                                           : ok(createListPackInstance(list));
}

int CDBMasterTable::putStringList(const CXString& name, IPack* list) {
  if (!list) return uerNoError(kdbeErrOutOfRange);
  return changeEntry(name, [&](IPack* entry) -> int { return ok(entry->putPack(kStringListKey, list)); });
}

int CDBMasterTable::getStringListTableMaxID(const CXString& name, int* maxID) {
  CInterfacePtr<IPack> entry;
  *maxID = -1;
  if (!readEntry(name, &entry)) return 0;
  return !packHasKey(entry, kStringListMaxKey) || ok(entry->getLong(kStringListMaxKey, maxID));
}

int CDBMasterTable::setStringListTableMaxID(const CXString& name, int maxID) {
  return changeEntry(name, [&](IPack* entry) -> int { return ok(entry->putLong(kStringListMaxKey, maxID)); });
}

int CDBMasterTable::globalProperties(IPack* entry, IPack** properties) {
  return packHasKey(entry, kGlobalPropertiesKey) ? ok(entry->getPack(kGlobalPropertiesKey, properties))
                                                 : ok(createRecPackInstance(properties));
}

int CDBMasterTable::putGlobalProperties(IPack* entry, IPack* properties) {
  return ok(entry->putPack(kGlobalPropertiesKey, properties));
}

int CDBMasterTable::getGlobalAdditionalProperties(const CXString& name, IPack** properties) {
  CInterfacePtr<IPack> entry;
  return readEntry(name, &entry) && globalProperties(entry, properties);
}

int CDBMasterTable::setGlobalAdditionalProperties(const CXString& name, IPack* properties) {
  return changeEntry(name, [&](IPack* entry) -> int { return putGlobalProperties(entry, properties) && resetCache(); });
}
