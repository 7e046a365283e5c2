// ITableLayoutListener: the fields added to, changed in and deleted from a
// table's layout. The first argument of each event is the source identifier,
// the address of the firing object (UpdateSource.h). Listeners return 0, or a
// failure that keeps the listeners after them from that event. The slot order
// is the interface's contract.

#ifndef INTF_I_TABLE_LAYOUT_LISTENER_H
#define INTF_I_TABLE_LAYOUT_LISTENER_H

#include "CXString.h"
#include "IUnknown.h"

// {7FE8F484-8E6D-4B01-82CC-47C447065D2C}
inline constexpr _GUID IID_ITableLayoutListener = {
    0x7FE8F484, 0x8E6D, 0x4B01, {0x82, 0xCC, 0x47, 0xC4, 0x47, 0x06, 0x5D, 0x2C}};

class ITableLayoutListener : public IUnknown {
 public:
  virtual tResultCode fieldAdded(long long source, int32 catalog, const CXString& table, const _GUID& field,
                                 unsigned fieldNumber) = 0;
  virtual tResultCode fieldUpdated(long long source, int32 catalog, const CXString& table, const _GUID& field,
                                   unsigned fieldNumber) = 0;
  virtual tResultCode fieldDeleted(long long source, int32 catalog, const CXString& table, const _GUID& field,
                                   unsigned fieldNumber) = 0;

 protected:
  ~ITableLayoutListener() = default;
};

#endif  // INTF_I_TABLE_LAYOUT_LISTENER_H
