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
//
// The session caches its user's options tree (the cache): every preference
// object and option reader of the session reads it. It is loaded from the
// options store on first read; changed option paths that the store reports
// are reloaded into it, at once in a process with a user interface (other
// than the command-line tool), else just before the next read. For the
// length of a module's setup dialog a temporary options tree stands in for
// it.
//
// Asset work runs in application environments (CAppEnv.h), one for each
// asset-handling set, made on first demand and kept by the session.

#ifndef C_VELMORA_SESSION_H
#define C_VELMORA_SESSION_H

#include <atomic>
#include <functional>
#include <mutex>

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CNotifyPrefs.h"
#include "CObjectHeap.h"
#include "CSetListMemo.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"

class CAppEnv;
class CCatalog;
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

  // ---- The preference cache

  // The live node of the cache at an option path (changes to it change the
  // cache); the cache is loaded and brought up to date first. Fails with
  // 52013 for a path the cache does not hold.
  int getOptionsPack(const CXString& path, IPack** pack);
  // New preferences on this session, holding a child reference to it when
  // `childReference` is 1, else an ordinary one. While a temporary options
  // tree is installed it is used as it is.
  int getPreferences(CPreferences** preferences, int childReference);
  int getPreferences(CPreferences** preferences);
  // Installs `tree` in place of the cache, putting the cache aside; 0, and
  // nothing changes, while one is installed already.
  int setTempOptionsPack(IPack* tree);
  // Restores the cache put aside; 0 when no temporary tree is installed.
  int resetTempOptionsPack();
  // 1 while a temporary tree is installed (0 also when the session is not
  // usable).
  int isTempOptionsPackSet();
  // The options store's report that options under `changedPath` changed;
  // `secondPath` is not used.
  int preferencesChanged(const CXString& changedPath, const CXString& secondPath) override;
  // Reloads the pending paths, with errors silenced; always 1. REQUIRES: the
  // caller holds the session lock.
  int applyPreferenceUpdates_locked();
  // Reloads one path from the store into the cache (into the cache put
  // aside while a temporary tree is installed), with errors silenced.
  // REQUIRES: the caller holds the session lock.
  int reloadPrefsPath_locked(const CXString& path);
  // The set lists its preference objects found, and the edition of the
  // cache they were found at: every change of the cache, of the temporary
  // tree or of the session's user counts as one.
  CSetListMemo* setListMemo() { return &m_setLists; }
  // Runs `read` with the session's lock held, so that the option paths it
  // reads through getOptionsPack are of one state of the cache; 0 when the
  // lock cannot be had.
  int readOneState(const std::function<int()>& read);

  // ---- Application environments

  // Resolves the asset-handling set of a request: `setName`, or for the
  // empty name the default set (for cataloging or check-in when
  // `forCataloging` is non-zero), checked against the sets the user may use
  // in `catalogName`. Writes the name to `resolvedName` and, when `env` is
  // given, hands out the set's environment (options only, without
  // managers, when `optionsOnly` is 1). An unknown or refused set fails
  // with 22 and the set's name.
  int getAppEnv(const CXString& setName, const CXString& catalogName, int optionsOnly, int forCataloging,
                CXString* resolvedName, CAppEnv** env);
  int getAppEnv(const CXString& setName, CCatalog* catalog, int optionsOnly, int forCataloging,
                CXString* resolvedName, CAppEnv** env);
  // The environment kept under the empty name, on the user's own module
  // preferences rather than a set's.
  int getDefaultDefaultAppEnv(CAppEnv** env);
  // The module ID and type of that environment's options, which stay the
  // same for the session's life: asked of the environment once, then told
  // without the session's lock (every preferences object asks on its
  // making, each option question of a set makes several).
  int getDefaultOptionsModule(CXString* moduleID, unsigned* moduleType);
  // Finds or makes the session's environment of `setName` and completes it.
  int createAppEnv(const CXString& setName, int optionsOnly, CAppEnv** env);
  // Gives `env` the options and, unless `optionsOnly`, the managers it
  // lacks. `reserved` is not read. REQUIRES: the caller holds the session
  // lock.
  int completeAppEnv_locked(const CXString& setName, int reserved, int optionsOnly, CAppEnv* env);
  // Releases every environment.
  void clearAllAppEnvs();
  // The remote asset stores known to the default set's asset-store manager.
  int getRemoteAssetStoreList(IPack** list);
  // Sets the preferred server of every environment's asset-store manager.
  int setPreferredServer(const CXString& name);

  // ---- Module dialogs, each under a temporary asset-handling set holding
  // `moduleOptions`. A dialog that changed the module's settings hands out
  // the module's new options ({'SOpt': list}); otherwise *newOptions is
  // null.

  // Whether the filter module has a setup dialog for the format or at all.
  int hasFileFormatSetupDlg(IPack* moduleOptions, const _GUID& moduleID, unsigned format, int* has);
  int showFileFormatSetupDlg(IPack* moduleOptions, const _GUID& moduleID, unsigned format, IPack** newOptions);
  int showModuleSetupDlg(IPack* moduleOptions, const _GUID& moduleID, IPack** newOptions);
  // The module's about dialog; the dialog's result decides.
  int showModuleAboutDlg(const _GUID& moduleID);

  // Drops every member; afterwards each check for a member fails with 54.
  void reset() override;
  // Lets go of what refers back to the session (the user context and the
  // environments), as the last ordinary reference goes.
  void clearChildren() override;

  // Sets the user's default language, also at the server for a remote
  // session.
  int setDefaultLanguage(unsigned language);
  // Copies a remote session's whole options tree (from the cache) to the
  // local user; a local session has nothing to copy and fails.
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
  // Stops hearing the options store's preference changes; called without
  // this session's lock held.
  void withdrawFromOptionsStore();
  // Runs `call` with the options manager's listener registry.
  template <class Call>
  int withListenerRegistry(Call call);
  // Drops the user context, a held child of the session.
  void dropUserContext();

  // The cache: the check that the store is there, load, the user's unique
  // ID, the pending-path merge.
  int usableStore();
  // The cache is loaded and up to date, or a temporary tree stands in.
  int readyForPreferences();
  int loadPrefsTree_locked();
  int userUID(CXString* uid);
  void addPendingPath_locked(const CXString& path);
  // Every environment reloads its plug-in modules.
  int reloadAppEnvModules_locked();
  // Runs `step` on the environment of a temporary set holding
  // `moduleOptions` (Dialogs), under the lock; `setName` gets the set's name.
  template <class Step>
  int withTemporaryModuleSet(IPack* moduleOptions, const _GUID& moduleID, CXString* setName, Step step);
  // The set-name checks of getAppEnv.
  int allowedAssetHandlingSets(CUserContext* context, const CXString& catalogName, const CStdSet<CXString>& allSets,
                               CStdSet<CXString>* allowed);
  int defaultAssetHandlingSet(CPreferences* preferences, const CXString& catalogName, int forCataloging,
                              CStdSet<CXString> allSets, const CStdSet<CXString>& allowed, CXString* name);

  CCthRecursiveLock m_lock;
  // Set once, at initialize.
  std::atomic<int> m_remote{0};
  CUserContext* m_userContext = nullptr;
  CInterfacePtr<IOptionsMgr> m_optionsMgr;
  CInterfacePtr<IUserInfo> m_userInfo;
  CInterfacePtr<IUserContext> m_serverUserContext;
  CStdMap<CXString, CAppEnv*> m_appEnvs;
  // getDefaultOptionsModule's answer, written once under its lock.
  std::mutex m_defaultModuleLock;
  std::atomic<bool> m_defaultModuleKnown{false};
  CXString m_defaultModuleID;
  unsigned m_defaultModuleType = 0;
  int m_reserved = 0;
  CInterfacePtr<IPack> m_prefsTree;
  CInterfacePtr<IPack> m_savedPrefsTree;
  // 1 while a temporary options tree is installed, also when it replaced
  // a cache that was not loaded yet.
  int m_tempOptionsPackSet = 0;
  int m_resetting = 0;
  int m_reloadImmediately = 0;
  CStdSet<CXString> m_pendingPrefPaths;
  CSetListMemo m_setLists;
  // The edition at which readyForPreferences last found the cache ready.
  std::atomic<u64> m_readyEdition{0};
};

// Writes the integer 'DACl' of the user's application options in `tree` to
// the registry preference that mirrors it (nothing when the key is
// missing). 0 when the tree lacks the application options or the value
// cannot be read; errors are silenced.
int updateRegistryFromPreferences(IPack* tree, const CXString& userUID);
// A new options tree of change-tracking packs holding one asset-handling set
// named `setName`, whose only module is `moduleID` with `moduleOptions`
// (given an empty 'SOpt' list first when it has none). Hands out one
// reference; nothing on failure.
int createTempOptionsPack(IPack* moduleOptions, const _GUID& moduleID, const CXString& setName, IPack** tree);
// The options of `moduleID` in the set `setName` of the session's
// preferences, as a new change-tracking record pack {'SOpt': list}.
int getModulePrefsFromOpt(CVelmoraSession* session, const _GUID& moduleID, const CXString& setName, IPack** options);

#endif  // C_VELMORA_SESSION_H
