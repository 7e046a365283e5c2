// IItemListener: the items added to, changed in and deleted from a collection,
// with their records. The first argument of each event is the source
// identifier, the address of the firing object (UpdateSource.h). Listeners
// return 0, or a failure that keeps the listeners after them from that event.
// The slot order is the interface's contract.

#ifndef INTF_I_ITEM_LISTENER_H
#define INTF_I_ITEM_LISTENER_H

#include "CStdSet.h"
#include "IUnknown.h"

class IRecord;

// The records of an item event, before and after the change; valid only during
// the call. Each hands out one reference, or fails (0).
class CItemListenerRecordProvider {
 public:
  virtual int getOldRecord(IRecord** record) = 0;
  virtual int getNewRecord(IRecord** record) = 0;

 protected:
  ~CItemListenerRecordProvider() = default;
};

// {97A86CC4-2977-4463-BF44-108D95967BFC}
inline constexpr _GUID IID_IItemListener = {
    0x97A86CC4, 0x2977, 0x4463, {0xBF, 0x44, 0x10, 0x8D, 0x95, 0x96, 0x7B, 0xFC}};

class IItemListener : public IUnknown {
 public:
  virtual tResultCode itemAdded(long long source, int32 catalog, int32 recordID, int32 position,
                                CItemListenerRecordProvider* records) = 0;
  virtual tResultCode itemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                                  CItemListenerRecordProvider* records, const CStdSet<_GUID>& changedFields) = 0;
  virtual tResultCode itemDeleted(long long source, int32 catalog, int32 recordID, int32 position,
                                  CItemListenerRecordProvider* records) = 0;

 protected:
  ~IItemListener() = default;
};

#endif  // INTF_I_ITEM_LISTENER_H
