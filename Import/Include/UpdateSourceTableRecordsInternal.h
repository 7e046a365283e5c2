// CUpdateSourceTableRecordsInternal: the channel of
// INotifyTableRecordsInternal, fired by the catalog engine's table after
// each stored change. The engine's values pass through unchanged.

#ifndef UPDATE_SOURCE_TABLE_RECORDS_INTERNAL_H
#define UPDATE_SOURCE_TABLE_RECORDS_INTERNAL_H

#include "UpdateSource.h"
#include "intf_INotifyTableRecordsInternal.h"

class CUpdateSourceTableRecordsInternal : public CUpdateSource {
 public:
  CUpdateSourceTableRecordsInternal();

  void notifyRecordAdded(int recordID, IRecord* record, IPack* pack);
  void notifyRecordUpdated(int recordID, IRecord* first, IRecord* second, IPack* pack,
                           const CStdSet<_GUID>& changedFields);
  void notifyRecordDeleted(int recordID, IRecord* record, IPack* pack);
};

#endif  // UPDATE_SOURCE_TABLE_RECORDS_INTERNAL_H
