// The category collection (CCategoryItemCollection.h): creation over the
// record set and its category interface, the members, the lifecycle and
// the result set, which the record set's category searches fill and the
// tree copy filters.

#include "CCategoryItemCollection.h"

#include <new>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "ICollectionClient.h"
#include "IDBCategories.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITableClient.h"
#include "QueryUtils.h"
#include "catalogs/CategoryTreeAccess.h"
#include "dkwCategoryTree.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "session/HeldReference.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The user's category-search flags stand in for this flag of a statistics
// request.
constexpr unsigned kUserCategorySearchFlags = 0x00100000;

}  // namespace

ORVAN_OFFSETOF_BEGIN
long long CCategoryItemCollection::g_UpdateSourceList[] = {
    UPDATE_SOURCE_ENTRY(CCategoryItemCollection, m_closingChannel),
    UPDATE_SOURCE_ENTRY(CCategoryItemCollection, m_collectionChannel),
    UPDATE_SOURCE_ENTRY(CCategoryItemCollection, m_tableItemsChannel),
    UPDATE_SOURCE_ENTRY(CCategoryItemCollection, m_categoriesChannel), 0};
ORVAN_OFFSETOF_END

// The heap type name is the one the library's stop order names.
CCategoryItemCollection::CCategoryItemCollection() : CObjectHeap("Categories"), CItemCollection("Categories") {}

CCategoryItemCollection::~CCategoryItemCollection() { CCategoryItemCollection::reset(); }

int CCategoryItemCollection::newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client,
                                       ITableClient* table, int hostItemID, IDBCategories* categories,
                                       const CXString& masterCategoryName, CCategoryItemCollection** collection) {
  CCategoryItemCollection* const made = new (std::nothrow) CCategoryItemCollection;
  if (!initialized(made, session, catalog, client, table, hostItemID, categories, masterCategoryName)) return 0;
  *collection = made;
  return 1;
}

int CCategoryItemCollection::initialized(CCategoryItemCollection* made, CVelmoraSession* session, CCatalog* catalog,
                                         ICollectionClient* client, ITableClient* table, int hostItemID,
                                         IDBCategories* categories, const CXString& masterCategoryName) {
  if (!made) return uerNoError(kOutOfMemory);
  if (made->initialize(session, catalog, client, table, hostItemID, categories, masterCategoryName)) return 1;
  made->reset();
  made->Release();
  return 0;
}

int CCategoryItemCollection::initialize(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client,
                                        ITableClient* table, int hostItemID, IDBCategories* categories,
                                        const CXString& masterCategoryName) {
  if (!categories) return uerNoError(kMissingMember);
  if (!CItemCollection::initialize(session, catalog, client, table, hostItemID)) return 0;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    m_dbCategories = categories;
    m_masterCategoryName = masterCategoryName;
  }
  CCategoriesListener::initialize(this);
  return CCategoriesListener::registerTo(static_cast<IUnknown*>(categories));
}

int CCategoryItemCollection::checkConsistency(CVelmoraSession** session, CCatalog** catalog, CLayout** layout,
                                              ICollectionClient** client, ITableClient** table,
                                              IDBCategories** categories) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  const bool complete =
      CItemCollection::checkConsistency(session, nullptr, nullptr, nullptr) &&
      (!catalog || getCatalog(catalog)) && CItemCollection::checkConsistency(nullptr, layout, client, table) &&
      handOutMember(static_cast<IDBCategories*>(m_dbCategories), categories);
  return complete ? 1 : uerNoError(kMissingMember);
}

const CXString* CCategoryItemCollection::masterName() const {
  return m_masterCategoryName.isEmpty() ? nullptr : &m_masterCategoryName;
}

// ---- Lifecycle

void CCategoryItemCollection::reset() {
  CInterfacePtr<IDBCategories> categories;
  {
    Guard guard(m_lock);
    CCategoriesListener::unregisterAll();
    categories = m_dbCategories;
    m_dbCategories = nullptr;
  }
  destroyCategoryTree();
  CItemCollection::reset();
}

void CCategoryItemCollection::clearChildren() {
  CItemCollection::clearChildren();
  Guard guard(m_lock);
  CCategoriesListener::unregisterAll();
}

// Counted as a reset, so that a load under way does not install a pack
// that may be older.
void CCategoryItemCollection::destroyCategoryTree() {
  Guard guard(m_lock);
  if (!guard.locked()) return;
  dkwDispose(m_categoryTree);
  m_categoryTree = nullptr;
  noteTreeChange_locked(nullptr, false);
}

// ---- Channels

int CCategoryItemCollection::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CCategoryItemCollection::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

// ---- The result set

int CCategoryItemCollection::clone(CCategoryItemCollection** copy) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<ICollectionClient> client;
  CInterfacePtr<ITableClient> table;
  CInterfacePtr<IDBCategories> categories;
  int hostItemID = 0;
  if (!prepareClone(&session, &catalog, &client, &table, &hostItemID) ||
      !succeeded(client->QueryInterface(IID_IDBCategories, reinterpret_cast<void**>(&categories))))
    return 0;
  CXString master;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    master = m_masterCategoryName;
  }
  return newObject(session, catalog, client, table, hostItemID, categories, master, copy);
}

int CCategoryItemCollection::clone(CItemCollection** copy) {
  CCategoryItemCollection* made = nullptr;
  if (!clone(&made)) return 0;
  *copy = made;
  return 1;
}

int CCategoryItemCollection::hasItem(int id, int* has) { return hasCategoryTreeItem(id, has); }

int CCategoryItemCollection::getItemIDs(int start, int count, CStdVector<int>* ids) {
  CStdVector<int> found;
  if (!CItemCollection::getItemIDs(start, count, &found)) return 0;
  return withTree([&](unsigned char** tree) {
    ids->clear();
    CStdVector<int>::CIterator it;
    found.iterator(&it);
    int id = 0;
    while (it.next(&id))
      if (dkwIDExists(tree, id) && !ids->add(id)) return 0;
    return 1;
  });
}

int CCategoryItemCollection::getItemByID(int id, CItem** item) {
  CCategoryItem* category = nullptr;
  if (!getCategoryItemByID(id, &category)) return 0;
  *item = category;
  return 1;
}

int CCategoryItemCollection::find(IQuery* query, tQueryCombine mode) {
  CInterfacePtr<IDBCategories> categories;
  CInterfacePtr<IQuery> nothing;
  CXString table;
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr, nullptr, &categories)) return 0;
  if (!query) {
    if (!getTableName(&table) || !quCreateFindNothingQuery(table, &nothing)) return 0;
    query = nothing;
  }
  tResultCode result = kcomSuccess;
  if (mode == kQueryCombineNew)
    result = categories->queryNew(query, masterName());
  else if (mode == kQueryCombineWithin)
    result = categories->queryIn(query, masterName());
  else if (mode == kQueryCombineExtend)
    result = categories->queryExtend(query, masterName());
  clearIDCache();
  return succeeded(result);
}

int CCategoryItemCollection::find(CAsset*) { return find(static_cast<IQuery*>(nullptr), kQueryCombineNew); }

int CCategoryItemCollection::findAll() {
  CInterfacePtr<IDBCategories> categories;
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr, nullptr, &categories)) return 0;
  const tResultCode result = categories->findAll(masterName());
  clearIDCache();
  return succeeded(result);
}

// ---- Record-set operations

int CCategoryItemCollection::getCategoryStatistics(const CStdSet<int>& ids, unsigned flags,
                                                   CStdMap<int, unsigned>* counts) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<ICollectionClient> client;
  if (!checkConsistency(&session, nullptr, nullptr, &client, nullptr, nullptr)) return 0;
  if ((flags & kUserCategorySearchFlags) && !quGetCategorySearchUserSearchFlags(session, &flags)) return 0;
  return succeeded(client->getCategoryStatistics(ids, flags, counts));
}

// Only the entry is copied: the fetched record marks the other fields asked
// for undefined.
int CCategoryItemCollection::getPermissions(IRecord* loaded) {
  CInterfacePtr<ITableClient> table;
  CInterfacePtr<IRecord> fetched;
  CStdSet<unsigned> entry;
  int id = 0;
  int has = 0;
  int size = 0;
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr, &table, nullptr) || !succeeded(loaded->getID(&id)) ||
      !entry.add(kRecordEntryPermissions) || !succeeded(table->getRecord(id, entry, &fetched)) ||
      !succeeded(fetched->hasFieldEntry(kRecordEntryPermissions, &has)))
    return 0;
  if (!has) return succeeded(loaded->setEntryUndefined(kRecordEntryPermissions));
  if (!succeeded(fetched->getBinary(kRecordEntryPermissions, nullptr, &size)) || size < 0) return 0;
  CStdArray<unsigned char> bytes;
  return bytes.initialize(u32(size)) &&
         succeeded(fetched->getBinary(kRecordEntryPermissions, bytes.elements, &size)) &&
         succeeded(loaded->putBinary(kRecordEntryPermissions, bytes.elements, size));
}
