// INotifyTableRecordsInternal2: the catalog engine's table reports the
// progress of rebuilding its indexes or migrating its records
// (UpdateSourceTableRecordsInternal2.h).

#ifndef INTF_I_NOTIFY_TABLE_RECORDS_INTERNAL2_H
#define INTF_I_NOTIFY_TABLE_RECORDS_INTERNAL2_H

#include "IUnknown.h"

class IRecord;

// {E3D7D770-690E-11D4-A001-0080AD783050}
inline constexpr _GUID IID_INotifyTableRecordsInternal2 = {
    0xE3D7D770, 0x690E, 0x11D4, {0xA0, 0x01, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

class INotifyTableRecordsInternal2 : public IUnknown {
 public:
  virtual tResultCode reIndexingStarted() = 0;
  virtual tResultCode reIndexingFinished() = 0;
  virtual tResultCode recordReIndexed(int recordID, IRecord* record) = 0;

 protected:
  ~INotifyTableRecordsInternal2() = default;
};

#endif  // INTF_I_NOTIFY_TABLE_RECORDS_INTERNAL2_H
