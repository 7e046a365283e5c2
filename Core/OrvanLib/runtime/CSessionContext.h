// CSessionContext: the base library's session context (ISessionContext.h).
// The members answer flags; the part turns 1 into 0 and 0 into kcomFailure.
//
// The user information and the catalog manager server are set before the
// context is shared between threads and are read without the lock; the
// temporary-file object and the collections are guarded by it, so one
// context may serve several dispatch threads at once.

#ifndef CSESSION_CONTEXT_H
#define CSESSION_CONTEXT_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdPtrMap.h"
#include "ISessionContext.h"
#include "IUserInfo.h"

class CSessionContext : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Error 8000: a context without user information was asked for it.
  static constexpr int kErrNoUserInfo = 8000;

  CSessionContext();

  // Stores `user` (may be null) with a reference. Returns 1.
  int init(IUserInfo* user);
  ISessionContext* sessionContext() { return &m_xISessionContext; }

  // The operations of ISessionContext.h.
  int getUserInfo(IUserInfo** out);
  int getUserContext(IUserContext** out);
  int getTempFile(int (*create)(IUnknown**), IUnknown** out);
  int putAllAccessibleCategoriesCollection(int key, IUnknown* collection);
  int getAllAccessibleCategoriesCollection(int key, IUnknown** out);
  int setDBManagerServer(IUnknown* server);
  int getDBManagerServer(IUnknown** out);

  ORVAN_BEGIN_INTERFACE_PART(ISessionContext, ISessionContext)
  tResultCode getUserInfo(IUserInfo** out) override;
  tResultCode getUserContext(IUserContext** out) override;
  tResultCode getTempFile(int (*create)(IUnknown**), IUnknown** out) override;
  tResultCode putAllAccessibleCategoriesCollection(int key, IUnknown* collection) override;
  tResultCode getAllAccessibleCategoriesCollection(int key, IUnknown** out) override;
  tResultCode setDBManagerServer(IUnknown* server) override;
  tResultCode getDBManagerServer(IUnknown** out) override;
  ORVAN_END_INTERFACE_PART(ISessionContext)

 private:
  // Closes every collection held (those that answer ICollection) before
  // letting go of everything.
  ~CSessionContext() override;
  void closeCollections();

  CCthSimpleLock m_lock;
  CInterfacePtr<IUserInfo> m_userInfo;
  CStdPtrMap<int, IUnknown*> m_collections;  // guarded by m_lock
  CInterfacePtr<IUnknown> m_tempFile;        // guarded by m_lock
  CInterfacePtr<IUnknown> m_dbManagerServer;
};

#endif  // CSESSION_CONTEXT_H
