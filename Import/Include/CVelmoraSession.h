// CVelmoraSession: the class library's session, local or logged in to a
// catalog server, to which every library object belongs and through which
// it reaches the user's identity, options and rights.
//
// A local session works for the operating-system user of the process with
// the process-wide options store (CVelmora::g_pIOptionsMgr); each process
// has at most one, made on first demand. A remote session belongs to one
// login: the login's user information, the server's options-manager client
// and the user context the server hands out.
//
// Sessions are counted through the object heap (type "VelmoraSession"). Its
// user context holds only a child reference, so the pair does not keep
// itself alive. Operations return 1 on success and 0 on failure, with the
// error on the calling thread; out-parameters get one added reference.
// Every operation on the members starts with checkConsistency, which fails
// silently while reset runs and with error 54 for a missing member.

#ifndef C_VELMORA_SESSION_H
#define C_VELMORA_SESSION_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CNotifyPrefs.h"
#include "CObjectHeap.h"
#include "CStdSet.h"
#include "CXString.h"

class CPreferences;
class CUserContext;
class INotifyPrefsChanged;
class IOptionsMgr;
class IPack;
class IServerDatabases;
class IUserContext;
class IUserInfo;

class CVelmoraSession : public virtual CObjectHeap, private CNotifyPrefs {
 public:
  // A new session: local without `userInfo`, else remote over `server`.
  // Fails with 37 before the library's start, 45251 when it cannot be
  // initialised, 1000 without memory.
  static int newObject(int reserved, IUserInfo* userInfo, IServerDatabases* server, CVelmoraSession** session);
  // The process's local session, made on first call.
  static int getLocalVelmoraSession(CVelmoraSession** session);
  // Drops the process's own reference to the local session.
  static void releaseLocalVelmoraSession();

  ~CVelmoraSession() override;

  int initialize(int reserved, IUserInfo* userInfo, IServerDatabases* server);
  // Hands out the requested members (each may be null), in this order,
  // stopping at the first missing one.
  int checkConsistency(IOptionsMgr** optionsMgr, IUserInfo** userInfo, CUserContext** userContext,
                       IUserContext** serverUserContext);
  int getIOptionsMgr(IOptionsMgr** optionsMgr);
  int getIUserInfo(IUserInfo** userInfo);
  int getUserContext(CUserContext** userContext);
  // The server's user context: remote sessions only.
  int getIUserContext(IUserContext** serverUserContext);
  // Always succeeds.
  int isRemoteSession(int* remote);
  // The user's preferences; they come with the preference cache.
  int getPreferences(CPreferences** preferences);

  // Drops every member; afterwards each check for a member fails with 54.
  void reset() override;
  // Lets go of what refers back to the session (the user context), as the
  // last ordinary reference goes.
  void clearChildren() override;

  // Sets the user's default language, also at the server for a remote
  // session.
  int setDefaultLanguage(unsigned language);
  // Copies a remote session's whole options tree to the local user; a local
  // session has nothing to copy and fails.
  int writePreferencesForLocalUser();
  // Stores `pack` (not null) at an option path through the options manager.
  int saveOptionsPack(const CXString& path, IPack* pack);
  int addPreferencesListener(const CXString& path, INotifyPrefsChanged* listener);
  int removePreferencesListener(const CXString& path, INotifyPrefsChanged* listener);
  // Runs no consistency check, so that listeners may unregister during a
  // reset.
  int removeAllPreferencesListenerEntries(INotifyPrefsChanged* listener);

 private:
  CVelmoraSession();

  int initializeRemote(IServerDatabases* server);
  int initializeLocal();
  int subscribeToPreferences();
  // Runs `call` with the options manager's listener registry.
  template <class Call>
  int withListenerRegistry(Call call);
  // Drops the user context, a held child of the session.
  void dropUserContext();

  CCthRecursiveLock m_lock;
  int m_remote = 0;
  CUserContext* m_userContext = nullptr;
  CInterfacePtr<IOptionsMgr> m_optionsMgr;
  CInterfacePtr<IUserInfo> m_userInfo;
  CInterfacePtr<IUserContext> m_serverUserContext;
  int m_reserved = 0;
  CInterfacePtr<IPack> m_prefsTree;
  CInterfacePtr<IPack> m_savedPrefsTree;
  int m_resetting = 0;
  int m_reloadImmediately = 0;
  CStdSet<CXString> m_pendingPrefPaths;
};

#endif  // C_VELMORA_SESSION_H
