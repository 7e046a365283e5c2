#include "catalogs/CategoryTreeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "CCatalog.h"
#include "CVelmoraSession.h"
#include "IQuery.h"
#include "ITableClient.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "support/VectorContents.h"
#include "uerErrors.h"

namespace {

constexpr char kCategoriesTable[] = "Categories";
constexpr int kRefusal = 28;

CInterfacePtr<ICollectionClient> allCategoriesOf(IDatabaseClient* client) {
  CInterfacePtr<IQuery> query;
  CInterfacePtr<ICollectionClient> records;
  EXPECT_EQ(1, quCreateFindAllQuery(CXString(kCategoriesTable), &query)) << takeError();
  EXPECT_EQ(kcomSuccess, client->createCollection(query, &records)) << takeError();
  return records;
}

}  // namespace

CategoryRecordSet::CategoryRecordSet(IDatabaseClient* client) : records(allCategoriesOf(client)) {
  if (records) {
    EXPECT_EQ(kcomSuccess, records->QueryInterface(IID_IDBCategories, reinterpret_cast<void**>(&categories)));
  }
}

int CategoryRecordSet::add(int parent, const char* name) {
  int id = -1;
  EXPECT_EQ(kcomSuccess, categories->addCategory(parent, CXString(name), &id)) << name << " " << takeError();
  return id;
}

CategoriesScope::CategoriesScope() : engine(client) {
  EXPECT_EQ(1, catalog->newCategoryItemCollection(&categories)) << takeError();
}

std::vector<int> CategoriesScope::topLevel() {
  CStdVector<int> ids;
  EXPECT_EQ(1, categories->getSubCategories(0, &ids)) << takeError();
  return contentsOf(ids);
}

CInterfacePtr<CCategoryItem> CategoriesScope::item(int id) {
  CInterfacePtr<CCategoryItem> made;
  EXPECT_EQ(1, categories->getCategoryItemByID(id, &made)) << id << " " << takeError();
  return made;
}

int CategoriesDouble::calls(const std::string& name) const {
  return int(std::count(m_calls.begin(), m_calls.end(), name));
}

bool CategoriesDouble::refused(const char* name) {
  m_calls.push_back(name);
  if (!failing.count(name)) return false;
  uerNoError(kRefusal);
  return true;
}

CInterfacePtr<CCategoryItemCollection> collectionOver(CategoriesScope& scope, IDBCategories* categories,
                                                      ICollectionClient* records) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<ITableClient> table;
  CInterfacePtr<CCategoryItemCollection> made;
  EXPECT_EQ(1, scope.catalog->getVelmoraSession(&session)) << takeError();
  EXPECT_EQ(kcomSuccess, scope.client->getTable(CXString(kCategoriesTable), &table));
  EXPECT_EQ(1, CCategoryItemCollection::newObject(session, scope.catalog, records, table, -2, categories, CXString(),
                                                  &made))
      << takeError();
  return made;
}
