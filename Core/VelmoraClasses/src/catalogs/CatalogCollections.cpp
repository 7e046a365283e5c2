// The catalog's collections (CCatalog.h): the factory that picks the
// collection class by the table, and the one collection of all categories.

#include "CCatalog.h"

#include "CCthLockGuard.h"
#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "session/ComponentResult.h"
#include "ICollectionClient.h"
#include "IDBCategories.h"
#include "IDatabaseClient.h"
#include "IQuery.h"
#include "ITableClient.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr char kRecordsTable[] = "AssetRecords";
constexpr char kCategoriesTable[] = "Categories";
// The host item ID of a collection that belongs to no host item.
constexpr int kNoHostItem = -2;

int categoriesOf(ICollectionClient* client, IDBCategories** categories) {
  return succeeded(client->QueryInterface(IID_IDBCategories, reinterpret_cast<void**>(categories)));
}

}  // namespace

int CCatalog::newQuery(const CXString& table, int kind, IQuery** query) {
  CInterfacePtr<IQuery> made;
  if (!succeeded(createQueryInstance(&made)) || !succeeded(made->setTable(table)) ||
      !succeeded(made->setSpecial(tQueryType(kind))))
    return 0;
  *query = made.detach();
  return 1;
}

int CCatalog::newItemCollection(IQuery* query, int hostItemID, const CXString* path, CItemCollection** collection) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IDatabaseClient> database;
  CInterfacePtr<ICollectionClient> client;
  CInterfacePtr<ITableClient> table;
  CXString tableName;
  if (!checkConsistency(&session, &database) || !succeeded(database->createCollection(query, &client)) ||
      !succeeded(client->getTableName(&tableName)) || !succeeded(database->getTable(tableName, &table)))
    return 0;
  if (tableName.equals(CXString(kRecordsTable), kStringCompareExact)) {
    CRecordItemCollection* records = nullptr;
    if (!CRecordItemCollection::newObject(session, this, client, table, hostItemID, &records)) return 0;
    *collection = records;
    return 1;
  }
  if (tableName.equals(CXString(kCategoriesTable), kStringCompareExact)) {
    CInterfacePtr<IDBCategories> tree;
    CCategoryItemCollection* categories = nullptr;
    if (!categoriesOf(client, &tree) ||
        !CCategoryItemCollection::newObject(session, this, client, table, hostItemID, tree, path ? *path : CXString(),
                                            &categories))
      return 0;
    *collection = categories;
    return 1;
  }
  return CItemCollection::newObject(session, this, client, table, hostItemID, collection);
}

int CCatalog::newItemCollection(IQuery* query, CItemCollection** collection) {
  return newItemCollection(query, kNoHostItem, nullptr, collection);
}

int CCatalog::newItemCollection(const CXString& table, int all, CItemCollection** collection) {
  CInterfacePtr<IQuery> query;
  return newQuery(table, all ? kQueryFindAll : kQueryFindNone, &query) &&
         newItemCollection(query, kNoHostItem, nullptr, collection);
}

int CCatalog::newRecordItemCollection(IQuery* query, CRecordItemCollection** collection) {
  CInterfacePtr<CItemCollection> made;
  if (!newItemCollection(query, kNoHostItem, nullptr, &made)) return 0;
  auto* const records = dynamic_cast<CRecordItemCollection*>(static_cast<CItemCollection*>(made));
  if (records) records->AddRef();
  *collection = records;
  return 1;
}

int CCatalog::newRecordItemCollection(int all, CRecordItemCollection** collection) {
  CInterfacePtr<IQuery> query;
  return newQuery(CXString(kRecordsTable), all ? kQueryFindAll : kQueryFindNone, &query) &&
         newRecordItemCollection(query, collection);
}

int CCatalog::newCategoryItemCollection(const CXString& path, CCategoryItemCollection** collection) {
  CInterfacePtr<IQuery> query;
  CInterfacePtr<CItemCollection> made;
  if (!newQuery(CXString(kCategoriesTable), kQueryFindNone, &query) ||
      !newItemCollection(query, kNoHostItem, &path, &made) || !made->findAll())
    return 0;
  auto* const categories = dynamic_cast<CCategoryItemCollection*>(static_cast<CItemCollection*>(made));
  if (categories) categories->AddRef();
  *collection = categories;
  return 1;
}

int CCatalog::newCategoryItemCollection(CCategoryItemCollection** collection) {
  return newCategoryItemCollection(CXString(), collection);
}

// Made outside the lock: of two threads that make it at once the earlier
// one's stays and the later one's is closed.
int CCatalog::getAllCategoriesItemCollection(CAllCategoriesItemCollection** collection) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IDatabaseClient> database;
  if (!checkConsistency(&session, &database)) return 0;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return 0;
    if (m_allCategories) {
      m_allCategories->AddRef();
      *collection = m_allCategories;
      return 1;
    }
  }
  CInterfacePtr<IQuery> query;
  CInterfacePtr<ICollectionClient> client;
  CInterfacePtr<ITableClient> table;
  CInterfacePtr<IDBCategories> tree;
  CInterfacePtr<CAllCategoriesItemCollection> made;
  if (!newQuery(CXString(kCategoriesTable), kQueryFindAll, &query) ||
      !succeeded(database->createCollection(query, &client)) ||
      !succeeded(database->getTable(CXString(kCategoriesTable), &table)) || !categoriesOf(client, &tree) ||
      !CAllCategoriesItemCollection::newObject(session, this, client, table, tree, CXString(), &made))
    return 0;
  CInterfacePtr<CAllCategoriesItemCollection> kept;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return 0;
    if (!m_allCategories) {
      made->AddRef();
      m_allCategories = made;
    }
    kept = m_allCategories;
  }
  if (kept != made) closeCategories(made.detach());
  *collection = kept.detach();
  return 1;
}
