// The category tree of the catalog database object (VleDatabaseObject.h):
// building it over the "Categories" table from its stored copy, marking the
// stored copy stale and writing the current tree back.

#include <iterator>
#include <new>
#include <vector>

#include "CCthLockGuard.h"
#include "schema/CategoryTree.h"
#include "schema/DBMiscTable.h"
#include "FieldIdentifiers.h"
#include "IIDList.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITable.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr const char* kCategoriesTable = "Categories";
constexpr unsigned kIDsKey = "ID# "_4cc;
constexpr unsigned kFlagsKey = "FLG#"_4cc;
constexpr unsigned kNamesKey = "NAM#"_4cc;
// The bits of a tree entry's flags that a record's Type sets: the kind and
// the two read-access bits.
constexpr unsigned kTypeBits = 0x0300007C;
// What a category record without a name shows.
constexpr const char* kNoName = "???";
// Counts every record of a table.
constexpr int kAllRecords = -2;

// The category fields' GUIDs, in the order of the database's field IDs.
const _GUID* const kCategoryFieldIDs[] = {
    &g_fidCategoryName,          &g_fidCategoryType,          &g_fidCategoryOriginalID,  &g_fidCategoryParentID,
    &g_fidCategoryWinFolderPath, &g_fidCategoryURLFolderPath, &g_fidCategoryMacVolumeID, &g_fidCategoryMacDirectoryID};

int hasKey(IPack* pack, unsigned key) {
  int has = 0;
  return !comFailed(pack->hasKey(key, &has)) && has;
}

// The 32-bit array `key` of `pack`.
int longArray(IPack* pack, unsigned key, std::vector<int>* values) {
  unsigned count = 0;
  if (comFailed(pack->getLongArray(key, nullptr, &count))) return 0;
  values->assign(count, 0);
  return !comFailed(pack->getLongArray(key, values->data(), &count));
}

}  // namespace

// ---- The stored copy

int CVleDatabaseObject::readCategoryTree(IPack** tree) { return checkFile() && m_misc->readCategoryTree(tree); }

int CVleDatabaseObject::writeCategoryTree(IPack* tree, int skipChecks, int updateDirtyFlag) {
  if (!skipChecks && !checkFile()) return 0;
  if (!m_misc) {
    if (updateDirtyFlag) m_categoryTreeDirty = 0;
    return 1;
  }
  const int written = m_misc->writeCategoryTree(tree);
  if (updateDirtyFlag) m_categoryTreeDirty = !written;
  return written;
}

int CVleDatabaseObject::setCategoryTreeDirty() {
  if (m_categoryTreeDirty) return 1;
  CInterfacePtr<IPack> marker;
  const int written = !comFailed(createRecPackInstance(&marker)) && !comFailed(marker->putBool(kStaleTreeKey, 1)) &&
                      writeCategoryTree(marker, 0, 0);
  m_categoryTreeDirty = 1;
  return written;
}

int CVleDatabaseObject::writeBackCategoryTree() {
  int readOnly = 1;
  // A mirroring slave is read-only to its clients, not to the mirror that
  // keeps its tree in step: its file decides.
  const int asked = m_mirroringSlave && !m_readOnly && m_physicalFile
                        ? !comFailed(m_physicalFile->isReadOnly(&readOnly))
                        : isReadOnly(&readOnly, 1);
  if (!m_categoryTree || !m_categoryTreeDirty || !asked || readOnly) return 1;
  return storeCategoryTree();
}

int CVleDatabaseObject::storeCategoryTree() {
  const CCthLockGuard<CCommonSimpleLock> guard(m_categoryTreeLock);
  CInterfacePtr<IPack> tree;
  return guard.locked() && m_categoryTree->listToPack(&tree, nullptr, nullptr) && writeCategoryTree(tree, 1, 1);
}

// ---- Building the tree

int CVleDatabaseObject::initCategoryMembers() {
  m_categoryTable = nullptr;
  m_categoryTree.reset(new (std::nothrow) CCategoryTree);
  if (!m_categoryTree) return uerNoError(kdbeErrOutOfMemory);
  if (checkCategoryTable()) return 1;
  m_categoryTree.reset();
  return 0;
}

// The field IDs come from the master table, whose entry of "Categories"
// is what the table's own field lookup reads.
int CVleDatabaseObject::checkCategoryTable() {
  m_categoryTable = nullptr;
  CInterfacePtr<ITable> table;
  if (!getTable(kCategoriesTable, &table)) return 0;
  static_assert(std::size(kCategoryFieldIDs) == kCategoryFieldCount);
  for (int field = 0; field < kCategoryFieldCount; ++field) {
    int found = 0;
    if (!getByGlobalID(kCategoriesTable, *kCategoryFieldIDs[field], &m_categoryFields[field], &found)) return 0;
    if (!found) return uerNoError(kdbeErrUnknownField);
  }
  m_categoryTable = table;
  return 1;
}

int CVleDatabaseObject::initCategoryTree(int* invalid) {
  if (!checkNotClosed() || !initCategoryMembers()) return 0;
  CInterfacePtr<IPack> stored;
  if (!readCategoryTree(&stored)) return 0;
  int loaded = 0;
  {
    const CuerSilentScope silent;
    loaded = hasKey(stored, kIDsKey) && hasKey(stored, kFlagsKey);
  }
  if (loaded && !hasKey(stored, kNamesKey) && !addCategoryNamesAndFlagsToPack(stored)) return 0;
  if (loaded) {
    const CuerSilentScope silent;
    loaded = m_categoryTree->packToList(stored, 1);
  }
  *invalid = !loaded;
  m_categoryTreeDirty = 0;
  return 1;
}

int CVleDatabaseObject::addCategoryNamesAndFlagsToPack(IPack* tree) {
  CInterfacePtr<ITablePrivate> table;
  if (!m_categoryTable ||
      comFailed(m_categoryTable->QueryInterface(IID_ITablePrivate, reinterpret_cast<void**>(&table))) || !table) {
    return uerNoError(kdbeErrNoInterface);
  }
  int wanted[] = {int(m_categoryFields[kCategoryName]), int(m_categoryFields[kCategoryType])};
  CInterfacePtr<IIDList> fields;
  CInterfacePtr<IPack> names;
  std::vector<int> ids, flags;
  unsigned count = 0;
  if (comFailed(createMemIDListInstanceFromIDs(wanted, 2, &fields)) || comFailed(createListPackInstance(&names)) ||
      comFailed(table->countRecords_alreadyLocked(kAllRecords, &count)) || !longArray(tree, kIDsKey, &ids) ||
      !longArray(tree, kFlagsKey, &flags) || flags.size() < ids.size()) {
    return 0;
  }
  for (size_t index = 0; index < ids.size(); ++index) {
    CInterfacePtr<IRecord> record;
    CXString name;
    int type = 0;
    if (comFailed(table->getRecord_alreadyLocked(ids[index], fields, &record, 0)) || !hlp_getTypeField(record, &type)) {
      return 0;
    }
    if (comFailed(record->getString(m_categoryFields[kCategoryName], &name))) name = kNoName;
    if (comFailed(names->appendString(name))) return 0;
    int hasType = 0;
    if (!comFailed(record->hasFieldEntry(m_categoryFields[kCategoryType], &hasType)) && hasType) {
      flags[index] = int((unsigned(flags[index]) & ~kTypeBits) | (unsigned(type) & kTypeBits));
    }
  }
  return !comFailed(tree->putPack(kNamesKey, names)) &&
         !comFailed(tree->putLongArray(kFlagsKey, flags.data(), unsigned(flags.size())));
}

int CVleDatabaseObject::hlp_getTypeField(IRecord* record, int* type) {
  int has = 0;
  *type = 0;
  return comFailed(record->hasFieldEntry(m_categoryFields[kCategoryType], &has)) || !has ||
         !comFailed(record->getInteger(m_categoryFields[kCategoryType], type));
}
