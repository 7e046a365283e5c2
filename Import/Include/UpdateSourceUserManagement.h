// CUpdateSourceUserManagement: the channel of IUserManagementListener; the
// authentication manager owns one, class-wide.

#ifndef UPDATE_SOURCE_USER_MANAGEMENT_H
#define UPDATE_SOURCE_USER_MANAGEMENT_H

#include "UpdateSource.h"
#include "intf_IUserManagementListener.h"

// CUpdateSourceUserManagement<T>: the channel of IUserManagementListener of an
// owner class T. Each operation fires its event on every listener with the
// owner's address as source identifier.
template <class T>
class CUpdateSourceUserManagement : public CUpdateSource {
 public:
  CUpdateSourceUserManagement() : CUpdateSource(IID_IUserManagementListener) {}

  void notifyFieldAdded(T* owner, const _GUID& field) {
    fire(&IUserManagementListener::fieldAdded, sourceOf(owner), field);
  }
  void notifyFieldUpdated(T* owner, const _GUID& field) {
    fire(&IUserManagementListener::fieldUpdated, sourceOf(owner), field);
  }
  void notifyFieldDeleted(T* owner, const _GUID& field) {
    fire(&IUserManagementListener::fieldDeleted, sourceOf(owner), field);
  }
  void notifyUserAdded(T* owner, const CXString& user) {
    fire(&IUserManagementListener::userAdded, sourceOf(owner), user);
  }
  void notifyUserUpdated(T* owner, const CXString& user) {
    fire(&IUserManagementListener::userUpdated, sourceOf(owner), user);
  }
  void notifyUserDeleted(T* owner, const CXString& user) {
    fire(&IUserManagementListener::userDeleted, sourceOf(owner), user);
  }
  void notifyRoleAdded(T* owner, const CXString& role) {
    fire(&IUserManagementListener::roleAdded, sourceOf(owner), role);
  }
  void notifyRoleUpdated(T* owner, const CXString& role) {
    fire(&IUserManagementListener::roleUpdated, sourceOf(owner), role);
  }
  void notifyRoleDeleted(T* owner, const CXString& role) {
    fire(&IUserManagementListener::roleDeleted, sourceOf(owner), role);
  }
  void notifyRoleRenamed(T* owner, const CXString& oldRole, const CXString& newRole) {
    fire(&IUserManagementListener::roleRenamed, sourceOf(owner), oldRole, newRole);
  }
  void notifyDepartmentStructureChanged(T* owner) {
    fire(&IUserManagementListener::departmentStructureChanged, sourceOf(owner));
  }
};

#endif  // UPDATE_SOURCE_USER_MANAGEMENT_H
