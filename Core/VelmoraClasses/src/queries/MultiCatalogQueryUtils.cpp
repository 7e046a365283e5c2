// Queries for every catalog of a multi-catalog collection (QueryUtils.h):
// the text is parsed once per catalog, in ascending catalog ID order, each
// time against that catalog's own field definitions.

#include "queries/MultiCatalogQueryUtils.h"
#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "QueryUtils.h"

namespace {

// Puts the query of each catalog into `out` (emptied by the caller), where
// `memberCatalog(id, &catalog)` finds the catalog of the collection's
// member of catalog `id`.
template <class MemberCatalog>
int parsePerCatalog(const CXString& text, const CXString& locale, CMultiItemCollection* collection,
                    const CXString& table, MemberCatalog memberCatalog, unsigned options,
                    CStdPtrMap<int, IQuery*>* out) {
  return forEachCatalogID(collection, [&](int id) {
    CInterfacePtr<CCatalog> catalog;
    CInterfacePtr<IQuery> query;
    return memberCatalog(id, &catalog) && quFromString(text, locale, catalog, table, options, &query) &&
           out->put(id, query);
  });
}

}  // namespace

int quMultiQueryFromString(const CXString& text, const CXString& locale, CMultiItemCollection* collection,
                           unsigned options, CStdPtrMap<int, IQuery*>* out) {
  CXString table;
  auto memberCatalog = [collection](int id, CCatalog** catalog) {
    CInterfacePtr<CItemCollection> items;
    return collection->getItemCollection(id, &items) && items->getCatalog(catalog);
  };
  return out->clear() && collection->getTableName(&table) &&
         parsePerCatalog(text, locale, collection, table, memberCatalog, options, out);
}

int quMultiCategoryQueryFromString(const CXString& text, const CXString& locale,
                                   CMultiCategoryItemCollection* collection, unsigned options,
                                   CStdPtrMap<int, IQuery*>* out) {
  auto memberCatalog = [collection](int id, CCatalog** catalog) {
    CInterfacePtr<CCategoryItemCollection> categories;
    return collection->getCategoryItemCollection(id, &categories) && categories->getCatalog(catalog);
  };
  return out->clear() && parsePerCatalog(text, locale, collection, CXString("Categories"), memberCatalog, options, out);
}
