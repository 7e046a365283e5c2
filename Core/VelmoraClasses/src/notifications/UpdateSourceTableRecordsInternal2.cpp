// The engine's channel of index rebuilds (UpdateSourceTableRecordsInternal2.h).

#include "UpdateSourceTableRecordsInternal2.h"

CUpdateSourceTableRecordsInternal2::CUpdateSourceTableRecordsInternal2()
    : CUpdateSource(IID_INotifyTableRecordsInternal2) {}

void CUpdateSourceTableRecordsInternal2::notifyReIndexingStarted() {
  fire(&INotifyTableRecordsInternal2::reIndexingStarted);
}

void CUpdateSourceTableRecordsInternal2::notifyReIndexingFinished() {
  fire(&INotifyTableRecordsInternal2::reIndexingFinished);
}

void CUpdateSourceTableRecordsInternal2::notifyRecordReIndexed(int recordID, IRecord* record) {
  fire(&INotifyTableRecordsInternal2::recordReIndexed, recordID, record);
}
