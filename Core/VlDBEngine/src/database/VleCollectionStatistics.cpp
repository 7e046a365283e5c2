// Field statistics of the engine's collection (VleCollection.h) and its
// ICollectionStatistics part. The table computes them over the records that
// the collection's live filter and view-permission queries admit, not over
// the current search result; the table locks itself, so the collection
// takes no lock of its own.

#include "common/QueryPart.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleCollection.h"
#include "uerErrors.h"

ORVAN_IMPLEMENT_IUNKNOWN(CVleCollection, ICollectionStatistics)

int CVleCollection::tableServer(ITableServer** server) {
  return (m_table || uerNoError(kdbeErrTableClosed)) && queryPart(m_table, IID_ITableServer, server);
}

int CVleCollection::getItemFieldValueRange(unsigned fieldID, unsigned* count, tItemFieldStatisticsEntry* range) {
  CInterfacePtr<ITableServer> server;
  return checkAccessible() && tableServer(&server) &&
         ok(server->getRecordFieldValueRange(fieldID, m_liveQuery, m_viewPermissionQuery, nullptr, count, range));
}

int CVleCollection::addItemFieldStatistics(unsigned fieldID, tItemFieldStatisticsEntry* entries, unsigned count) {
  CInterfacePtr<ITableServer> server;
  return checkAccessible() && tableServer(&server) &&
         ok(server->addRecordFieldStatistics(fieldID, m_liveQuery, m_viewPermissionQuery, nullptr, entries, count));
}

int CVleCollection::addTopItemFieldStatistics(unsigned fieldID, unsigned top, tItemFieldStatisticsEntry* range,
                                              CStdVector<tItemFieldStatisticsEntry>* entries) {
  CInterfacePtr<ITableServer> server;
  return checkAccessible() && tableServer(&server) &&
         ok(server->addTopRecordFieldStatistics(fieldID, m_liveQuery, m_viewPermissionQuery, nullptr, top, range,
                                                entries));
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
