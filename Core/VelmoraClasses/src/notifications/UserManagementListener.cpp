// The user-management listener family (UserManagementListener.h).

#include "UserManagementListener.h"

int CUserManagementListener::fieldAdded(long long, const _GUID&) { return 1; }

int CUserManagementListener::fieldUpdated(long long, const _GUID&) { return 1; }

int CUserManagementListener::fieldDeleted(long long, const _GUID&) { return 1; }

int CUserManagementListener::userAdded(long long, const CXString&) { return 1; }

int CUserManagementListener::userUpdated(long long, const CXString&) { return 1; }

int CUserManagementListener::userDeleted(long long, const CXString&) { return 1; }

int CUserManagementListener::roleAdded(long long, const CXString&) { return 1; }

int CUserManagementListener::roleUpdated(long long, const CXString&) { return 1; }

int CUserManagementListener::roleRenamed(long long, const CXString&, const CXString&) { return 1; }

int CUserManagementListener::roleDeleted(long long, const CXString&) { return 1; }

int CUserManagementListener::departmentStructureChanged(long long) { return 1; }

CUserManagementListenerAdapter::CUserManagementListenerAdapter(CObjectHeap* ownerHeap)
    : TListenerAdapter(IID_IUserManagementListener, ownerHeap) {}

int CUserManagementListenerAdapter::fieldAdded(long long source, const _GUID& field) {
  return deliver(&tUserManagementListenerCallbacks::fieldAdded, source, field);
}

int CUserManagementListenerAdapter::fieldUpdated(long long source, const _GUID& field) {
  return deliver(&tUserManagementListenerCallbacks::fieldUpdated, source, field);
}

int CUserManagementListenerAdapter::fieldDeleted(long long source, const _GUID& field) {
  return deliver(&tUserManagementListenerCallbacks::fieldDeleted, source, field);
}

int CUserManagementListenerAdapter::userAdded(long long source, const CXString& user) {
  return deliver(&tUserManagementListenerCallbacks::userAdded, source, user);
}

int CUserManagementListenerAdapter::userUpdated(long long source, const CXString& user) {
  return deliver(&tUserManagementListenerCallbacks::userUpdated, source, user);
}

int CUserManagementListenerAdapter::userDeleted(long long source, const CXString& user) {
  return deliver(&tUserManagementListenerCallbacks::userDeleted, source, user);
}

int CUserManagementListenerAdapter::roleAdded(long long source, const CXString& role) {
  return deliver(&tUserManagementListenerCallbacks::roleAdded, source, role);
}

int CUserManagementListenerAdapter::roleUpdated(long long source, const CXString& role) {
  return deliver(&tUserManagementListenerCallbacks::roleUpdated, source, role);
}

int CUserManagementListenerAdapter::roleDeleted(long long source, const CXString& role) {
  return deliver(&tUserManagementListenerCallbacks::roleDeleted, source, role);
}

int CUserManagementListenerAdapter::roleRenamed(long long source, const CXString& oldRole, const CXString& newRole) {
  return deliver(&tUserManagementListenerCallbacks::roleRenamed, source, oldRole, newRole);
}

int CUserManagementListenerAdapter::departmentStructureChanged(long long source) {
  return deliver(&tUserManagementListenerCallbacks::departmentStructureChanged, source);
}

ORVAN_BEGIN_INTERFACE_MAP(CUserManagementListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CUserManagementListenerAdapter, IID_IUserManagementListener, IUserManagementListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CUserManagementListenerAdapter, IUserManagementListener)

tResultCode CUserManagementListenerAdapter::XIUserManagementListener::fieldAdded(long long source, const _GUID& field) {
  ORVAN_METHOD_PROLOGUE(CUserManagementListenerAdapter, IUserManagementListener);
  return comResultOf(pThis->fieldAdded(source, field));
}

tResultCode CUserManagementListenerAdapter::XIUserManagementListener::fieldUpdated(long long source,
                                                                                   const _GUID& field) {
  ORVAN_METHOD_PROLOGUE(CUserManagementListenerAdapter, IUserManagementListener);
  return comResultOf(pThis->fieldUpdated(source, field));
}

tResultCode CUserManagementListenerAdapter::XIUserManagementListener::fieldDeleted(long long source,
                                                                                   const _GUID& field) {
  ORVAN_METHOD_PROLOGUE(CUserManagementListenerAdapter, IUserManagementListener);
  return comResultOf(pThis->fieldDeleted(source, field));
}

tResultCode CUserManagementListenerAdapter::XIUserManagementListener::userAdded(long long source,
                                                                                const CXString& user) {
  ORVAN_METHOD_PROLOGUE(CUserManagementListenerAdapter, IUserManagementListener);
  return comResultOf(pThis->userAdded(source, user));
}

tResultCode CUserManagementListenerAdapter::XIUserManagementListener::userUpdated(long long source,
                                                                                  const CXString& user) {
  ORVAN_METHOD_PROLOGUE(CUserManagementListenerAdapter, IUserManagementListener);
  return comResultOf(pThis->userUpdated(source, user));
}

tResultCode CUserManagementListenerAdapter::XIUserManagementListener::userDeleted(long long source,
                                                                                  const CXString& user) {
  ORVAN_METHOD_PROLOGUE(CUserManagementListenerAdapter, IUserManagementListener);
  return comResultOf(pThis->userDeleted(source, user));
}

tResultCode CUserManagementListenerAdapter::XIUserManagementListener::roleAdded(long long source,
                                                                                const CXString& role) {
  ORVAN_METHOD_PROLOGUE(CUserManagementListenerAdapter, IUserManagementListener);
  return comResultOf(pThis->roleAdded(source, role));
}

tResultCode CUserManagementListenerAdapter::XIUserManagementListener::roleUpdated(long long source,
                                                                                  const CXString& role) {
  ORVAN_METHOD_PROLOGUE(CUserManagementListenerAdapter, IUserManagementListener);
  return comResultOf(pThis->roleUpdated(source, role));
}

tResultCode CUserManagementListenerAdapter::XIUserManagementListener::roleDeleted(long long source,
                                                                                  const CXString& role) {
  ORVAN_METHOD_PROLOGUE(CUserManagementListenerAdapter, IUserManagementListener);
  return comResultOf(pThis->roleDeleted(source, role));
}

tResultCode CUserManagementListenerAdapter::XIUserManagementListener::roleRenamed(long long source,
                                                                                  const CXString& oldRole,
                                                                                  const CXString& newRole) {
  ORVAN_METHOD_PROLOGUE(CUserManagementListenerAdapter, IUserManagementListener);
  return comResultOf(pThis->roleRenamed(source, oldRole, newRole));
}

tResultCode CUserManagementListenerAdapter::XIUserManagementListener::departmentStructureChanged(long long source) {
  ORVAN_METHOD_PROLOGUE(CUserManagementListenerAdapter, IUserManagementListener);
  return comResultOf(pThis->departmentStructureChanged(source));
}
