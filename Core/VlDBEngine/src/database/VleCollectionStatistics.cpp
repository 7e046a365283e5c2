// Field statistics of the engine's collection (VleCollection.h) and its
// ICollectionStatistics part. The table computes them over the records the
// collection's restrictions admit, not over the current search result:
// every record of the table, kept to the preselection, the live filter and
// the view permission (joined as the collection joins them, the view
// permission to the caller's keys) and every user filter, as a search's own
// set is kept. The set is the collection's own scratch list, so the table
// locks itself and the collection holds no lock while it counts.

#include "common/QueryPart.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleCollection.h"
#include "uerErrors.h"

ORVAN_IMPLEMENT_IUNKNOWN(CVleCollection, ICollectionStatistics)

int CVleCollection::tableServer(ITableServer** server) {
  return (m_table || uerNoError(kdbeErrTableClosed)) && queryPart(m_table, IID_ITableServer, server);
}

int CVleCollection::restrictedSet_locked(IIDList** set) {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IIDList> scratch;
  if (!getITable(&table) || !ok(m_tempFile->createIDListFile(&scratch)) || !ok(table->searchAll(scratch))) return 0;
  // The restriction steps work on the collection's set and note what they
  // find for it: they run on the scratch list in its place, and the set
  // and those notes stay as the last search left them.
  const CInterfacePtr<IIDList> shown = m_recordIDs, tree = m_categoryTreeList;
  const int32 master = m_masterCategoryID;
  const int holdsAll = m_holdsAll;
  m_recordIDs = scratch;
  const int done = preselectRecords(m_preselectionName.isEmpty() ? nullptr : &m_preselectionName);
  m_recordIDs = shown;
  m_categoryTreeList = tree;
  m_masterCategoryID = master;
  m_holdsAll = holdsAll;
  if (!done) return 0;
  *set = scratch.detach();
  return 1;
}

int CVleCollection::restrictedSet(IIDList** set) {
  *set = nullptr;
  if (!writeLock()) return 0;
  const int done = checkNotClosed() && restrictedSet_locked(set);
  return writeUnlock() && done;
}

int CVleCollection::getItemFieldValueRange(unsigned fieldID, unsigned* count, tItemFieldStatisticsEntry* range) {
  CInterfacePtr<ITableServer> server;
  CInterfacePtr<IIDList> admitted;
  return checkAccessible() && tableServer(&server) && restrictedSet(&admitted) &&
         ok(server->getRecordFieldValueRange(fieldID, m_liveQuery, m_viewPermissionQuery, admitted, count, range));
}

int CVleCollection::addItemFieldStatistics(unsigned fieldID, tItemFieldStatisticsEntry* entries, unsigned count) {
  CInterfacePtr<ITableServer> server;
  CInterfacePtr<IIDList> admitted;
  return checkAccessible() && tableServer(&server) && restrictedSet(&admitted) &&
         ok(server->addRecordFieldStatistics(fieldID, m_liveQuery, m_viewPermissionQuery, admitted, entries, count));
}

int CVleCollection::addTopItemFieldStatistics(unsigned fieldID, unsigned top, tItemFieldStatisticsEntry* range,
                                              CStdVector<tItemFieldStatisticsEntry>* entries) {
  CInterfacePtr<ITableServer> server;
  CInterfacePtr<IIDList> admitted;
  return checkAccessible() && tableServer(&server) && restrictedSet(&admitted) &&
         ok(server->addTopRecordFieldStatistics(fieldID, m_liveQuery, m_viewPermissionQuery, admitted, top, range,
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
