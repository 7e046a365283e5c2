// Field statistics of the engine's collection (VleCollection.h) and its
// ICollectionStatistics part. The table computes them over the records the
// collection shows: those its restriction queries admit, narrowed to its
// current set, which its user filters, its preselection and the rule that
// joins the live filter and the view permission have shaped. The
// collection's read lock keeps the set; the table locks itself after it.

#include "common/QueryPart.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleCollection.h"
#include "uerErrors.h"

ORVAN_IMPLEMENT_IUNKNOWN(CVleCollection, ICollectionStatistics)

int CVleCollection::tableServer(ITableServer** server) {
  return (m_table || uerNoError(kdbeErrTableClosed)) && queryPart(m_table, IID_ITableServer, server);
}

namespace {

// `statistics` under the collection's read lock, which keeps the set it
// counts.
template <class Statistics>
int whileShown(CVleCollection* collection, Statistics&& statistics) {
  if (!collection->readLock()) return 0;
  const int done = collection->checkNotClosed() && statistics();
  return collection->readUnlock() && done;
}

}  // namespace

int CVleCollection::getItemFieldValueRange(unsigned fieldID, unsigned* count, tItemFieldStatisticsEntry* range) {
  CInterfacePtr<ITableServer> server;
  return checkAccessible() && tableServer(&server) && whileShown(this, [&] {
           return ok(server->getRecordFieldValueRange(fieldID, m_liveQuery, m_viewPermissionQuery, m_recordIDs, count,
                                                      range));
         });
}

int CVleCollection::addItemFieldStatistics(unsigned fieldID, tItemFieldStatisticsEntry* entries, unsigned count) {
  CInterfacePtr<ITableServer> server;
  return checkAccessible() && tableServer(&server) && whileShown(this, [&] {
           return ok(server->addRecordFieldStatistics(fieldID, m_liveQuery, m_viewPermissionQuery, m_recordIDs,
                                                      entries, count));
         });
}

int CVleCollection::addTopItemFieldStatistics(unsigned fieldID, unsigned top, tItemFieldStatisticsEntry* range,
                                              CStdVector<tItemFieldStatisticsEntry>* entries) {
  CInterfacePtr<ITableServer> server;
  return checkAccessible() && tableServer(&server) && whileShown(this, [&] {
           return ok(server->addTopRecordFieldStatistics(fieldID, m_liveQuery, m_viewPermissionQuery, m_recordIDs,
                                                         top, range, entries));
         });
}

tResultCode CVleCollection::XICollectionStatistics::getItemFieldValueRange(unsigned fieldID, unsigned* count,
                                                                           tItemFieldStatisticsEntry* range) {
  ORVAN_METHOD_PROLOGUE(CVleCollection, ICollectionStatistics);
  return comResultOf(pThis->getItemFieldValueRange(fieldID, count, range));
}

tResultCode CVleCollection::XICollectionStatistics::addItemFieldStatistics(unsigned fieldID,
                                                                           tItemFieldStatisticsEntry* entries,
                                                                           unsigned count) {
  ORVAN_METHOD_PROLOGUE(CVleCollection, ICollectionStatistics);
  return comResultOf(pThis->addItemFieldStatistics(fieldID, entries, count));
}

tResultCode CVleCollection::XICollectionStatistics::addTopItemFieldStatistics(
    unsigned fieldID, unsigned top, tItemFieldStatisticsEntry* range, CStdVector<tItemFieldStatisticsEntry>* entries) {
  ORVAN_METHOD_PROLOGUE(CVleCollection, ICollectionStatistics);
  return comResultOf(pThis->addTopItemFieldStatistics(fieldID, top, range, entries));
}
