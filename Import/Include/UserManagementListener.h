// CUserManagementListener: the listener value class of IUserManagementListener
// (the changes of the users, roles, user-record fields and departments of a
// server), its adapter CUserManagementListenerAdapter and its callbacks;
// ListenerBase.h tells how they work together.
//
// The value class and its callbacks have roleRenamed before roleDeleted, the
// interface the other way round; each event reaches the operation of its own
// name.

#ifndef USER_MANAGEMENT_LISTENER_H
#define USER_MANAGEMENT_LISTENER_H

#include "ListenerBase.h"
#include "intf_IUserManagementListener.h"

// The callbacks of a CUserManagementListener's adapter, in the value class's
// event order; each takes the context given with them.
struct tUserManagementListenerCallbacks {
  void (*fieldAdded)(void* context, long long source, const _GUID& field);
  void (*fieldUpdated)(void* context, long long source, const _GUID& field);
  void (*fieldDeleted)(void* context, long long source, const _GUID& field);
  void (*userAdded)(void* context, long long source, const CXString& user);
  void (*userUpdated)(void* context, long long source, const CXString& user);
  void (*userDeleted)(void* context, long long source, const CXString& user);
  void (*roleAdded)(void* context, long long source, const CXString& role);
  void (*roleUpdated)(void* context, long long source, const CXString& role);
  void (*roleRenamed)(void* context, long long source, const CXString& oldRole, const CXString& newRole);
  void (*roleDeleted)(void* context, long long source, const CXString& role);
  void (*departmentStructureChanged)(void* context, long long source);
};

// The adapter component: its nested part XIUserManagementListener answers
// IUserManagementListener (and IUnknown) and forwards every event to the
// callback of its name.
class CUserManagementListenerAdapter : public TListenerAdapter<tUserManagementListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CUserManagementListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  int fieldAdded(long long source, const _GUID& field);
  int fieldUpdated(long long source, const _GUID& field);
  int fieldDeleted(long long source, const _GUID& field);
  int userAdded(long long source, const CXString& user);
  int userUpdated(long long source, const CXString& user);
  int userDeleted(long long source, const CXString& user);
  int roleAdded(long long source, const CXString& role);
  int roleUpdated(long long source, const CXString& role);
  int roleDeleted(long long source, const CXString& role);
  int roleRenamed(long long source, const CXString& oldRole, const CXString& newRole);
  int departmentStructureChanged(long long source);

  ORVAN_BEGIN_INTERFACE_PART(IUserManagementListener, IUserManagementListener)
  tResultCode fieldAdded(long long source, const _GUID& field) override;
  tResultCode fieldUpdated(long long source, const _GUID& field) override;
  tResultCode fieldDeleted(long long source, const _GUID& field) override;
  tResultCode userAdded(long long source, const CXString& user) override;
  tResultCode userUpdated(long long source, const CXString& user) override;
  tResultCode userDeleted(long long source, const CXString& user) override;
  tResultCode roleAdded(long long source, const CXString& role) override;
  tResultCode roleUpdated(long long source, const CXString& role) override;
  tResultCode roleDeleted(long long source, const CXString& role) override;
  tResultCode roleRenamed(long long source, const CXString& oldRole, const CXString& newRole) override;
  tResultCode departmentStructureChanged(long long source) override;
  ORVAN_END_INTERFACE_PART(IUserManagementListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CUserManagementListener : public TListener<CUserManagementListener, CUserManagementListenerAdapter> {
 public:
  CUserManagementListener() = default;
  virtual ~CUserManagementListener() = default;

  virtual int fieldAdded(long long source, const _GUID& field);
  virtual int fieldUpdated(long long source, const _GUID& field);
  virtual int fieldDeleted(long long source, const _GUID& field);
  virtual int userAdded(long long source, const CXString& user);
  virtual int userUpdated(long long source, const CXString& user);
  virtual int userDeleted(long long source, const CXString& user);
  virtual int roleAdded(long long source, const CXString& role);
  virtual int roleUpdated(long long source, const CXString& role);
  virtual int roleRenamed(long long source, const CXString& oldRole, const CXString& newRole);
  virtual int roleDeleted(long long source, const CXString& role);
  virtual int departmentStructureChanged(long long source);

  // The callbacks that call the event operations above.
  static tUserManagementListenerCallbacks defaultCallbacks();
};

inline tUserManagementListenerCallbacks CUserManagementListener::defaultCallbacks() {
  return {&TListenerCallback<&CUserManagementListener::fieldAdded>::call,
          &TListenerCallback<&CUserManagementListener::fieldUpdated>::call,
          &TListenerCallback<&CUserManagementListener::fieldDeleted>::call,
          &TListenerCallback<&CUserManagementListener::userAdded>::call,
          &TListenerCallback<&CUserManagementListener::userUpdated>::call,
          &TListenerCallback<&CUserManagementListener::userDeleted>::call,
          &TListenerCallback<&CUserManagementListener::roleAdded>::call,
          &TListenerCallback<&CUserManagementListener::roleUpdated>::call,
          &TListenerCallback<&CUserManagementListener::roleRenamed>::call,
          &TListenerCallback<&CUserManagementListener::roleDeleted>::call,
          &TListenerCallback<&CUserManagementListener::departmentStructureChanged>::call};
}

#endif  // USER_MANAGEMENT_LISTENER_H
