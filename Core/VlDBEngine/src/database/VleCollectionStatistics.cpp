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

template <class Statistics>
int CVleCollection::overShownRecords(Statistics&& statistics) {
  CInterfacePtr<ITableServer> server;
  if (!checkAccessible() || !tableServer(&server) || !readLock()) return 0;
  const int done = checkNotClosed() && ok(statistics(static_cast<ITableServer*>(server)));
  return readUnlock() && done;
}

int CVleCollection::getItemFieldValueRange(unsigned fieldID, unsigned* count, tItemFieldStatisticsEntry* range) {
  return overShownRecords([&](ITableServer* server) {
    return server->getRecordFieldValueRange(fieldID, m_liveQuery, m_viewPermissionQuery, m_recordIDs, count, range);
  });
}

int CVleCollection::addItemFieldStatistics(unsigned fieldID, tItemFieldStatisticsEntry* entries, unsigned count) {
  return overShownRecords([&](ITableServer* server) {
    return server->addRecordFieldStatistics(fieldID, m_liveQuery, m_viewPermissionQuery, m_recordIDs, entries, count);
  });
}

int CVleCollection::addTopItemFieldStatistics(unsigned fieldID, unsigned top, tItemFieldStatisticsEntry* range,
                                              CStdVector<tItemFieldStatisticsEntry>* entries) {
  return overShownRecords([&](ITableServer* server) {
    return server->addTopRecordFieldStatistics(fieldID, m_liveQuery, m_viewPermissionQuery, m_recordIDs, top, range,
                                               entries);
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
