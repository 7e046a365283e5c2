// The servers' category assignments of records (CategoryIDs.h).

#include "tables/CategoryIDs.h"

#include "CInterfacePtr.h"
#include "ICollection.h"
#include "IDBCategories.h"
#include "ISessionContext.h"
#include "common/ComponentCalls.h"
#include "scSessionContext.h"
#include "ummBytes.h"

namespace {

constexpr unsigned kCategoriesFieldID = 0xFFFFFFFF;

// The session's collection of the categories its user may access in the
// catalog. A missing one is a failure, never "all categories".
int accessibleCategories(int catalogID, ICollection** collection) {
  CInterfacePtr<ISessionContext> context;
  IUnknown* held = nullptr;  // the session's, lent without a reference
  if (!scGetCurrentSessionContext(&context) || !context) return uerNoError(kgdbErrInvalidArgument);
  if (!succeeded(context->getAllAccessibleCategoriesCollection(catalogID, &held)) || !held)
    return uerNoError(kgdbErrNoCatalogObject);
  return interfaceOf(held, IID_ICollection, collection) ||
         uerNoError(kgdbErrNoCatalogObject);
}

int holds(ICollection* collection, int id, int* held) {
  int32 has = 0;
  if (!succeeded(collection->hasRecord(id, &has))) return 0;
  *held = has != 0;
  return 1;
}

}  // namespace

int CCategoryIDs::initializeFromRecord(IRecord* record) {
  int undefined = 0;
  int has = 0;
  int size = 0;
  m_ids.clear();
  if (!record) return uerNoError(kgdbErrInvalidArgument);
  if (!succeeded(record->isEntryUndefined(kCategoriesFieldID, &undefined)) ||
      !succeeded(record->hasFieldEntry(kCategoriesFieldID, &has)))
    return 0;
  if (undefined || !has) return 1;
  if (!succeeded(record->getBinary(kCategoriesFieldID, nullptr, &size))) return 0;
  std::vector<unsigned char> bytes(size_t(size > 0 ? size : 0));
  if (!bytes.empty() && !succeeded(record->getBinary(kCategoriesFieldID, bytes.data(), &size))) return 0;
  for (size_t at = 0; at + 4 <= bytes.size(); at += 4) m_ids.push_back(int(ummReadBE32(&bytes[at])));
  return 1;
}

int CCategoryIDs::putToRecord(IRecord* record) const {
  if (!record) return uerNoError(kgdbErrInvalidArgument);
  if (m_ids.empty()) return succeeded(record->setEntryUndefined(kCategoriesFieldID));
  std::vector<unsigned char> bytes(m_ids.size() * 4);
  for (size_t i = 0; i < m_ids.size(); ++i) ummWriteBE32(&bytes[i * 4], u32(m_ids[i]));
  return succeeded(record->putBinary(kCategoriesFieldID, bytes.data(), int(bytes.size())));
}

int CCategoryIDs::getCategoryIDs(IRecord* record, CStdSet<int>* ids) {
  CCategoryIDs read;
  if (!read.initializeFromRecord(record) || !ids->clear()) return 0;
  for (int id : read.m_ids)
    if (!ids->add(id)) return uerNoError(kgdbErrOutOfMemory);
  return 1;
}

int CCategoryIDs::putCategoryIDs(const CStdSet<int>& ids, IRecord* record) {
  CCategoryIDs written;
  CStdSet<int>::CIterator it;
  int id = 0;
  if (!ids.iterator(&it)) return 0;
  while (it.next(&id)) written.m_ids.push_back(id);
  return written.putToRecord(record);
}

int removeInaccessibleAssignedCategories(int catalogID, IRecord* record) {
  CInterfacePtr<ICollection> accessible;
  CStdSet<int> ids;
  CStdSet<int> kept;
  CStdSet<int>::CIterator it;
  int id = 0;
  bool removed = false;
  if (!accessibleCategories(catalogID, &accessible) || !CCategoryIDs::getCategoryIDs(record, &ids) ||
      !ids.iterator(&it))
    return 0;
  while (it.next(&id)) {
    int held = 0;
    if (!holds(accessible, id, &held)) return 0;
    if (held ? !kept.add(id) : false) return uerNoError(kgdbErrOutOfMemory);
    removed = removed || !held;
  }
  return !removed || CCategoryIDs::putCategoryIDs(kept, record);
}

int addInaccessibleAssignedCategories(int catalogID, ITable* table, int recordID, IRecord* record) {
  CInterfacePtr<ICollection> accessible;
  CInterfacePtr<IRecord> stored;
  CStdSet<int> storedIDs;
  // No field list: the engine reads nothing for an empty one.
  if (!accessibleCategories(catalogID, &accessible) || !succeeded(table->getRecord(recordID, nullptr, &stored)) ||
      !CCategoryIDs::getCategoryIDs(stored, &storedIDs))
    return 0;
  if (storedIDs.isEmpty()) return 1;
  int undefined = 0;
  int present = 0;
  if (!succeeded(record->isEntryUndefined(kCategoriesFieldID, &undefined)) ||
      (!undefined && !succeeded(record->hasFieldEntry(kCategoriesFieldID, &present))))
    return 0;
  if (!undefined && !present) return CCategoryIDs::putCategoryIDs(storedIDs, record);
  CStdSet<int> sent;
  CStdSet<int>::CIterator it;
  int id = 0;
  bool added = false;
  if (!CCategoryIDs::getCategoryIDs(record, &sent) || !storedIDs.iterator(&it)) return 0;
  while (it.next(&id)) {
    int held = 0;
    if (!holds(accessible, id, &held)) return 0;
    if (held || sent.contains(id)) continue;
    if (!sent.add(id)) return uerNoError(kgdbErrOutOfMemory);
    added = true;
  }
  return !added || CCategoryIDs::putCategoryIDs(sent, record);
}

int isCategoryAccessible(int catalogID, int categoryID) {
  CInterfacePtr<ICollection> accessible;
  int held = 0;
  return accessibleCategories(catalogID, &accessible) && holds(accessible, categoryID, &held) && held;
}

int isCategoryAllowedAsParent(int catalogID, int categoryID) {
  CInterfacePtr<ICollection> accessible;
  CInterfacePtr<IDBCategories> categories;
  return accessibleCategories(catalogID, &accessible) &&
         interfaceOf(static_cast<ICollection*>(accessible), IID_IDBCategories, &categories) &&
         succeeded(categories->checkParentAllowed(categoryID));
}
