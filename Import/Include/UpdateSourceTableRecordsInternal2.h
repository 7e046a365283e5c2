// CUpdateSourceTableRecordsInternal2: the channel of
// INotifyTableRecordsInternal2, fired by the catalog engine's table while it
// rebuilds its indexes or migrates its records.

#ifndef UPDATE_SOURCE_TABLE_RECORDS_INTERNAL2_H
#define UPDATE_SOURCE_TABLE_RECORDS_INTERNAL2_H

#include "UpdateSource.h"
#include "intf_INotifyTableRecordsInternal2.h"

class CUpdateSourceTableRecordsInternal2 : public CUpdateSource {
 public:
  CUpdateSourceTableRecordsInternal2();

  void notifyReIndexingStarted();
  void notifyReIndexingFinished();
  void notifyRecordReIndexed(int recordID, IRecord* record);
};

#endif  // UPDATE_SOURCE_TABLE_RECORDS_INTERNAL2_H
