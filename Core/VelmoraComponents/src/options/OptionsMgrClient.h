// COptionsMgrClient: the options store as a remote session sees it
// (CLSID_OptionsMgrClient), the client proxy of a COptionsMgrServer. The
// root proxy binds it to the target that 'GOMr' hands out. Each IOptionsMgr
// call is one request to the server's sink, sent only while the target is
// connected; the server's checks (permissions, names in use, missing sets)
// come back as the failure of the call, and only blank set names are
// refused here.
//
// Listening: the proxy keeps its local listeners by path and asks the
// server for the paths they need ('APrL'), one request for a path and all
// paths below it. Its own sink, registered with the server's listener list
// for the first such request, hears the server's 'FPrC' pushes and tells
// the local listeners. When the last local listener goes, the proxy gives
// up every server path ('RPrL') and its registration.

#ifndef OPTIONS_MGR_CLIENT_H
#define OPTIONS_MGR_CLIENT_H

#include <set>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IMessageSink.h"
#include "INotifyOptionsMgr.h"
#include "IOptionsMgr.h"
#include "IOptionsMgrClient.h"
#include "ITarget.h"
#include "options/NotifyOptionsMgr.h"
#include "tables/ClientTargetList.h"

class COptionsMgrClient : public COrvanTarget, private CClientTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(COptionsMgrClient)
 public:
  // The client release the proxy tells the server ('VlmV').
  static constexpr int kClientVersion = 0x00080502;

  COptionsMgrClient();
  ~COptionsMgrClient() override;
  // Ends a listening registration quietly.
  void OnFinalRelease() override;

  // ---- IOptionsMgr: 1, or 0 with the error recorded.
  int loadOptionsPack(const CXString& path, IPack** out);
  int saveOptionsPack(const CXString& path, IPack* pack);
  int loadUserOptions(IPack** out);
  int saveUserLRUs(IPack* lruPack);
  int copyUserSet(int setType, const CXString& oldName, const CXString& newName, int shared);
  int renameUserSet(int setType, const CXString& oldName, const CXString& newName);
  int deleteUserSet(int setType, const CXString& name);
  int newUserSetFromPack(int setType, const CXString& name, int shared, IPack* set);

  // ---- IOptionsMgrClient. Options are stored as the local user's by a
  // store of this process made for the call alone; nothing is sent. The
  // language is sent without regard to the outcome.
  int copyOptionsToLocalUser(IPack* options);
  int setDefaultLanguage(unsigned language);

  // ---- INotifyOptionsMgr.
  int addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener);
  int removePreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener);
  int removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged* listener);

  // ---- IMessageClient and the server's pushes.
  int init(ITarget* target);
  tResultCode handleMessage(unsigned code, IPack* request);

  ORVAN_BEGIN_INTERFACE_PART(IOptionsMgr, IOptionsMgr)
  tResultCode loadOptionsPack(const CXString& path, IPack** pack) override;
  tResultCode saveOptionsPack(const CXString& path, IPack* pack) override;
  tResultCode loadUserOptions(IPack** pack) override;
  tResultCode saveUserLRUs(IPack* lruPack) override;
  tResultCode copyUserSet(int listKey, const CXString& from, const CXString& to, int toServer) override;
  tResultCode renameUserSet(int listKey, const CXString& oldName, const CXString& newName) override;
  tResultCode deleteUserSet(int listKey, const CXString& name) override;
  tResultCode newUserSetFromPack(int listKey, const CXString& name, int toServer, IPack* pack) override;
  ORVAN_END_INTERFACE_PART(IOptionsMgr)

  ORVAN_BEGIN_INTERFACE_PART(IOptionsMgrClient, IOptionsMgrClient)
  tResultCode copyOptionsToLocalUser(IPack* options) override;
  tResultCode setDefaultLanguage(unsigned language) override;
  ORVAN_END_INTERFACE_PART(IOptionsMgrClient)

  ORVAN_BEGIN_INTERFACE_PART(INotifyOptionsMgr, INotifyOptionsMgr)
  tResultCode addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) override;
  tResultCode removePreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) override;
  tResultCode removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged* listener) override;
  ORVAN_END_INTERFACE_PART(INotifyOptionsMgr)

  ORVAN_BEGIN_INTERFACE_PART(IMessageClient, IMessageClient)
  tResultCode init(ITarget* target) override;
  ORVAN_END_INTERFACE_PART(IMessageClient)

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* target, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 private:
  // A new request holding the client version when asked.
  static int newRequest(bool withVersion, IPack** request);
  // Sends `code` with `request` and waits, only over a connected target;
  // with `replyKey`, the reply's pack of that key into *out.
  int send(unsigned code, IPack* request, u32 replyKey = 0, IPack** out = nullptr);
  // A request of the set type as the server reads it.
  static int putSetType(IPack* request, int setType);
  // The server paths that no local listener needs any more are given up,
  // and the registration with them when no listener is left. The caller
  // holds m_listenerLock.
  int unregisterEmptyPathLists_alreadyLocked();
  // The server is asked for `path`, registering the proxy's sink first
  // when needed. The caller holds m_listenerLock.
  int listenOnServer_alreadyLocked(const CXString& path);

  CInterfacePtr<ITarget> m_target;  // set once, by init
  CNotifyOptionsMgr m_notifier;
  CCthSimpleLock m_listenerLock;
  int m_listenerTargetRegistered = 0;  // under m_listenerLock
  std::set<CXString> m_serverPaths;    // under m_listenerLock
};

#endif  // OPTIONS_MGR_CLIENT_H
