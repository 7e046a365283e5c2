// The engine's channel of stored record changes
// (UpdateSourceTableRecordsInternal.h).

#include "UpdateSourceTableRecordsInternal.h"

CUpdateSourceTableRecordsInternal::CUpdateSourceTableRecordsInternal()
    : CUpdateSource(IID_INotifyTableRecordsInternal) {}

void CUpdateSourceTableRecordsInternal::notifyRecordAdded(int recordID, IRecord* record, IPack* pack) {
  fire(&INotifyTableRecordsInternal::recordAdded, recordID, record, pack);
}

void CUpdateSourceTableRecordsInternal::notifyRecordUpdated(int recordID, IRecord* first, IRecord* second, IPack* pack,
                                                            const CStdSet<_GUID>& changedFields) {
  fire(&INotifyTableRecordsInternal::recordUpdated, recordID, first, second, pack, changedFields);
}

void CUpdateSourceTableRecordsInternal::notifyRecordDeleted(int recordID, IRecord* record, IPack* pack) {
  fire(&INotifyTableRecordsInternal::recordDeleted, recordID, record, pack);
}
