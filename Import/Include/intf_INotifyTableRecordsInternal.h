// INotifyTableRecordsInternal: the catalog engine's table reports each
// stored record change to the engine's own listeners
// (UpdateSourceTableRecordsInternal.h). The values are the engine's and
// pass through unchanged.

#ifndef INTF_I_NOTIFY_TABLE_RECORDS_INTERNAL_H
#define INTF_I_NOTIFY_TABLE_RECORDS_INTERNAL_H

#include "CStdSet.h"
#include "IUnknown.h"

class IPack;
class IRecord;

// {5570F191-CCB7-11D2-A766-0000C000CDD3}
inline constexpr _GUID IID_INotifyTableRecordsInternal = {
    0x5570F191, 0xCCB7, 0x11D2, {0xA7, 0x66, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class INotifyTableRecordsInternal : public IUnknown {
 public:
  virtual tResultCode recordAdded(int recordID, IRecord* record, IPack* pack) = 0;
  virtual tResultCode recordUpdated(int recordID, IRecord* first, IRecord* second, IPack* pack,
                                    const CStdSet<_GUID>& changedFields) = 0;
  virtual tResultCode recordDeleted(int recordID, IRecord* record, IPack* pack) = 0;

 protected:
  ~INotifyTableRecordsInternal() = default;
};

#endif  // INTF_I_NOTIFY_TABLE_RECORDS_INTERNAL_H
