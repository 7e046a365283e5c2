// The restrictions of the engine's collection (VleCollection.h): whether
// one record that joins passes the live filter or the view permission and
// every user filter. Restricting a whole set after a search, the searches
// themselves and the usage log come later: until then a collection that
// has a restriction to apply fails as not implemented rather than hand out
// records its restrictions would hide.

#include <utility>

#include "VlDBEngineErrors.h"
#include "VleCollection.h"
#include "uerErrors.h"

namespace {

// Keeps in `ids` those that `first` (or, alone, `second`) together with
// `second` finds in `table`.
int keepFoundIDs(IQuery* first, IQuery* second, ITable* table, IIDList* work, CStdSet<int>* ids) {
  if (comFailed(work->removeAllIDs())) return 0;
  if (!table || (!first && !second) || ids->isEmpty()) return 1;
  if (!first) std::swap(first, second);
  if (comFailed(table->search(first, work)) || (second && comFailed(table->searchExtend(second, work)))) return 0;
  CStdSet<int> kept;
  CStdSet<int>::CIterator walk;
  int id = 0;
  walk.initialize(*ids);
  while (walk.next(&id)) {
    int present = 0, position = 0;
    if (comFailed(work->hasID(id, &present, &position)) || (present && !kept.add(id))) return 0;
  }
  *ids = kept;
  return 1;
}

}  // namespace

int CVleCollection::getValidItemIDs(const CStdSet<int>& candidates, CStdSet<int>* valid) {
  CStdSet<int> ids = candidates;
  CInterfacePtr<IIDList> work;
  CInterfacePtr<ITable> table;
  valid->clear();
  if (!ok(m_tempFile->createIDListFile(&work))) return 0;
  if (m_table && !ok(m_table->QueryInterface(IID_ITable, reinterpret_cast<void**>(&table)))) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (!keepFoundIDs(m_liveQuery, m_viewPermissionQuery, table, work, &ids)) return 0;
  CStdPtrMap<CXString, IQuery*>::CIterator filters;
  int done = 1;
  filters.initialize(m_userFilters);
  CXString name;
  CInterfacePtr<IQuery> filter;
  while (done && filters.next(&name, &filter)) done = keepFoundIDs(filter, nullptr, table, work, &ids);
  if (done) *valid = ids;
  return done;
}

int CVleCollection::preselectRecordsUsingQuery(IQuery* query, int32) {
  return !query || !m_table || uerNoError(kdbeErrNotImplemented);
}

int CVleCollection::applyLiveQueryAndViewPermissions(int32) {
  return !m_table || !m_liveQuery || !m_viewPermissionQuery || uerNoError(kdbeErrNotImplemented);
}

int CVleCollection::preselectRecordsUsingUserFilters() {
  return m_userFilters.isEmpty() ? CCommonCollection::preselectRecordsUsingUserFilters()
                                 : uerNoError(kdbeErrNotImplemented);
}

#define VLE_COLLECTION_LATER(declaration) \
  int CVleCollection::declaration { return uerNoError(kdbeErrNotImplemented); }
VLE_COLLECTION_LATER(findAll())
VLE_COLLECTION_LATER(queryNew(IQuery*))
VLE_COLLECTION_LATER(queryIn(IQuery*))
VLE_COLLECTION_LATER(queryExtend(IQuery*))
VLE_COLLECTION_LATER(findAll(const CXString*))
VLE_COLLECTION_LATER(queryNew(IQuery*, const CXString*))
VLE_COLLECTION_LATER(queryIn(IQuery*, const CXString*))
VLE_COLLECTION_LATER(queryExtend(IQuery*, const CXString*))
VLE_COLLECTION_LATER(findAll_tableAlreadyLocked())
VLE_COLLECTION_LATER(logUsage(int32, tAssetUsage, const CXString*))
#undef VLE_COLLECTION_LATER
