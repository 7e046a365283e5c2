// ITableItemsListener: the records added to, changed in and deleted from a
// table. The first argument of each event is the source identifier, the address
// of the firing object (UpdateSource.h). Listeners return 0, or a failure that
// keeps the listeners after them from that event. The slot order is the
// interface's contract.

#ifndef INTF_I_TABLE_ITEMS_LISTENER_H
#define INTF_I_TABLE_ITEMS_LISTENER_H

#include "CStdSet.h"
#include "IUnknown.h"

// {19E54AE2-35AE-4E21-A7CA-9FF2146ADB06}
inline constexpr _GUID IID_ITableItemsListener = {
    0x19E54AE2, 0x35AE, 0x4E21, {0xA7, 0xCA, 0x9F, 0xF2, 0x14, 0x6A, 0xDB, 0x06}};

class ITableItemsListener : public IUnknown {
 public:
  virtual tResultCode tableItemAdded(long long source, int32 catalog, int32 recordID) = 0;
  virtual tResultCode tableItemUpdated(long long source, int32 catalog, int32 recordID,
                                       const CStdSet<_GUID>& changedFields) = 0;
  virtual tResultCode tableItemDeleted(long long source, int32 catalog, int32 recordID) = 0;

 protected:
  ~ITableItemsListener() = default;
};

#endif  // INTF_I_TABLE_ITEMS_LISTENER_H
