// COptionsMgrServer: the server object of the options store, through
// which one client reads and writes the option packs of the server, its
// roles and its users; the server root hands its message sink out for
// 'GOMr'. The sink serves the client's listener registrations, its default
// language and the end of its connection itself and passes every other
// code to the store, which answers it for the caller's user context.
//
// Changes of the paths the client listens to go to the client's listener
// target as 'FPrC', without waiting: the store's listener registry calls
// the relay while it holds its own lock. Clients before release 8 know no
// permission-template paths and hear a change inside one as the change of
// "/SSET/PeTL".
//
// After the peer has gone the sink holds no store and answers 17 to every
// message, so that the transport frees its target.

#ifndef OPTIONS_MGR_SERVER_H
#define OPTIONS_MGR_SERVER_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IMessageSink.h"
#include "INotifyOptionsMgr.h"
#include "IOptionsMgr.h"
#include "ISetBaseObject.h"
#include "common/ComponentCalls.h"
#include "tables/ServerTargetList.h"

class COptionsMgrServer : public COrvanTarget, private CServerTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The first client release that knows permission-template paths.
  static constexpr unsigned kFirstTemplatePathVersion = 0x00080000;
  // The answer that tells the transport to free the sink's target.
  static constexpr tResultCode kSinkGone = 17;

  // A server object of `store` handed out as its message sink with one
  // reference. 1, or 0 with the error recorded.
  static int newObject(IOptionsMgr* store, IMessageSink** sink);

  // Reads the version of the client on whose dispatch thread it is made.
  COptionsMgrServer();
  ~COptionsMgrServer() override;

  // Takes `object`'s IOptionsMgr as the store served.
  int setSingleObject(IUnknown* object);
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* target, IPack** reply,
                            IUnknown** newObject);
  // Relays a change to the client's listener target: 1, or 0 when the
  // notification could not be built or sent.
  int preferencesChanged(const CXString& changedPath, const CXString& registeredPath);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* target, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  GDB_DECLARE_SET_BASE_OBJECT_PART()

  ORVAN_BEGIN_INTERFACE_PART(INotifyPrefsChanged, INotifyPrefsChanged)
  tResultCode preferencesChanged(const CXString& changedPath, const CXString& registeredPath) override;
  ORVAN_END_INTERFACE_PART(INotifyPrefsChanged)

 private:
  // The store with a reference, null after the peer has gone.
  CInterfacePtr<IOptionsMgr> store();
  // 'APrL' and 'RPrL': the listener registration of `request`'s path.
  void changeListening(IOptionsMgr* served, unsigned code, IPack* request);
  tResultCode setDefaultLanguage(IUserInfo* caller, IPack* request);
  // The peer has gone: the sink leaves the store's registry and the store.
  void endConnection(IOptionsMgr* served);

  CCthRecursiveLock m_storeLock;
  CInterfacePtr<IOptionsMgr> m_store;  // under m_storeLock
  const unsigned m_clientVersion;
};

#endif  // OPTIONS_MGR_SERVER_H
