// IStringListTableListener: the changes of a string-list table's entries. The
// first argument of each event is the source identifier, the address of the
// firing object (UpdateSource.h). Listeners return 0, or a failure that keeps
// the listeners after them from that event. The slot order is the interface's
// contract.

#ifndef INTF_I_STRING_LIST_TABLE_LISTENER_H
#define INTF_I_STRING_LIST_TABLE_LISTENER_H

#include "IUnknown.h"

// {C61DAB51-AB0A-11D2-A75D-0000C000CDD3}
inline constexpr _GUID IID_IStringListTableListener = {
    0xC61DAB51, 0xAB0A, 0x11D2, {0xA7, 0x5D, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class IStringListTableListener : public IUnknown {
 public:
  virtual tResultCode stringListTableEntryAdded(long long source, int32 entryID, int32 position) = 0;
  virtual tResultCode stringListTableEntryUpdated(long long source, int32 entryID) = 0;
  virtual tResultCode stringListTableEntryDeleted(long long source, int32 entryID) = 0;
  virtual tResultCode stringListTableEntryEntriesChanged(long long source) = 0;

 protected:
  ~IStringListTableListener() = default;
};

#endif  // INTF_I_STRING_LIST_TABLE_LISTENER_H
