// IUserManagementListener: the changes of the users, roles, user-record fields
// and departments of a server. The first argument of each event is the source
// identifier, the address of the firing object (UpdateSource.h). Listeners
// return 0, or a failure that keeps the listeners after them from that event.
// The slot order is the interface's contract.

#ifndef INTF_I_USER_MANAGEMENT_LISTENER_H
#define INTF_I_USER_MANAGEMENT_LISTENER_H

#include "CXString.h"
#include "IUnknown.h"

// {93678D3F-245C-4D2F-9D2C-B77B1F4017A0}
inline constexpr _GUID IID_IUserManagementListener = {
    0x93678D3F, 0x245C, 0x4D2F, {0x9D, 0x2C, 0xB7, 0x7B, 0x1F, 0x40, 0x17, 0xA0}};

class IUserManagementListener : public IUnknown {
 public:
  virtual tResultCode fieldAdded(long long source, const _GUID& field) = 0;
  virtual tResultCode fieldUpdated(long long source, const _GUID& field) = 0;
  virtual tResultCode fieldDeleted(long long source, const _GUID& field) = 0;
  virtual tResultCode userAdded(long long source, const CXString& user) = 0;
  virtual tResultCode userUpdated(long long source, const CXString& user) = 0;
  virtual tResultCode userDeleted(long long source, const CXString& user) = 0;
  virtual tResultCode roleAdded(long long source, const CXString& role) = 0;
  virtual tResultCode roleUpdated(long long source, const CXString& role) = 0;
  virtual tResultCode roleDeleted(long long source, const CXString& role) = 0;
  virtual tResultCode roleRenamed(long long source, const CXString& oldRole, const CXString& newRole) = 0;
  virtual tResultCode departmentStructureChanged(long long source) = 0;

 protected:
  ~IUserManagementListener() = default;
};

#endif  // INTF_I_USER_MANAGEMENT_LISTENER_H
