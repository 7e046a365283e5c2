// COptionsMgr: the store of option packs (CLSID_OptionsMgr). It holds one
// tree of packs in memory, the root options pack: the shared sets of the
// server under 'SSET' (one list per set-list type, OptionsFiles.h) and the
// options of every user loaded so far under 'USRS'. Clients read and change
// it by option path (CUtils.h); what changed is written to the option files
// below the configuration folder's "Options" (OptionsFolders.h) later, by
// the idle pass, `close` or the final release, or at once with the
// preference "WriteOptionsImmediately". The server root makes one and hands
// it to its clients; the class library makes one for a local session.
//
// Lock order: the process-wide reader-writer lock of the public operations
// first (read for loads, write for everything that changes options or
// folders), then the store's recursive lock, which guards the root pack
// and the unsaved paths; never the reverse. Listeners are told after both
// are released.
//
// The sources are split by concern: OptionsMgr.cpp (identity, interface
// parts, life cycle and the helpers of every part), OptionsPaths.cpp
// (loading and saving by path and the deferred writes), OptionSets.cpp
// (merges of shared sets), UserOptions.cpp (the options of each user),
// OptionsMgrMessages.cpp (the remote requests), ExpirationSets.cpp (the
// expiring shared sets and the idle pass), OptionsBackup.cpp (the archive
// of the option files), OptionsLocalCopy.cpp (a client's options written as
// the local user's).

#ifndef OPTIONS_MGR_H
#define OPTIONS_MGR_H

#include <functional>
#include <set>

#include "CCthReadWriteLock.h"
#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "IMessageSink.h"
#include "INotifyOptionsMgr.h"
#include "IOptionsMgr.h"
#include "IOptionsMgrServer.h"
#include "intf_INotifyIdle.h"
#include "options/ExpirationSets.h"
#include "options/NotifyOptionsMgr.h"
#include "common/VelmoraComponentsErrors.h"
#include "tables/GDBObject.h"
#include "uerErrors.h"

class IAssetAccessCollection2;
class IFileRef;
class IPack;
class IUserContext;

// The store's own module errors beside those of VelmoraComponentsErrors.h.
// The caller may not do what it asked.
constexpr int kgdbErrNoPermission = 27;
// A client older than version 8 may not write permission templates.
constexpr int kgdbErrOldClientTemplates = 119;
// A set of that name exists already.
constexpr int kgdbErrNameInUse = 504;

class COptionsMgr : public COrvanTarget, private CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(COptionsMgr)

 public:
  // The first client version that understands permission templates.
  static constexpr unsigned kFirstTemplateClientVersion = 0x80000;

  COptionsMgr();
  ~COptionsMgr() override;
  void OnFinalRelease() override;

  // ---- IOptionsMgr. Each returns 1, or 0 with the error recorded.
  int loadOptionsPack(const CXString& path, IPack** out);
  int saveOptionsPack(const CXString& path, IPack* pack);
  int loadUserOptions(IPack** out);
  int saveUserLRUs(IPack* lruPack);
  int copyUserSet(int setType, const CXString& oldName, const CXString& newName, int shared);
  int renameUserSet(int setType, const CXString& oldName, const CXString& newName);
  int deleteUserSet(int setType, const CXString& name);
  int newUserSetFromPack(int setType, const CXString& name, int shared, IPack* pack);

  // ---- IOptionsMgrServer.
  int close();
  int getOptionsFileRef(const CXString& userUID, const CXString& fileName, int isServer, IFileRef** out);
  int mergeSharedSetsFromPath(const CXString& path, tHandleDuplicatesMode mode);
  int mergeSharedSetsFromPack(IPack* sets, tHandleDuplicatesMode mode);
  int duplicateUser(const CXString& sourceUID, const CXString& targetUID);
  int deleteUser(const CXString& userName);
  int createRoleDirectory(const CXString& roleUID);
  int deleteRoleDirectory(const CXString& roleUID);
  int renameRoleDirectory(const CXString& oldRoleUID, const CXString& newRoleUID);
  int setUserSettings(IUserInfo* caller, const CXString& sourceUID, IPack* targetUIDs);
  int backup(IFileRef* destinationFolder, const CXString& zipName);

  // ---- IMessageSink and INotifyIdle.
  int handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* callbackTarget, IPack** reply,
                    IUnknown** newObject);
  int setConnectionMgrServices(IConnectionMgrServices* services, int targetID);
  int doIdle(int* didWork);

  // ---- Loading and saving by path for a caller's context (OptionsPaths.cpp).
  int loadOptionsPackLocal(IUserContext* context, const CXString& path, IPack** out);
  int saveOptionsPackLocal(IUserContext* context, const CXString& path, IPack* pack);
  // Writes the list of one unsaved path; the first unsaved path (kept when
  // its write fails); every unsaved path, keeping those whose write failed
  // for a later pass.
  int writePath(const CXString& path);
  int writeAnyUnsavedPath();
  int writeUnsavedPaths();
  // Writes one list into the shared folder or the folder of `ownerUID`; an
  // empty shared list only with `writeWhenEmpty`.
  int saveSetsList(const CXString& ownerUID, IPack* list, const CXString& fileName, bool isServer,
                   bool writeWhenEmpty);
  // Writes every set list that `pack` holds (and, for a user, its
  // recently-used lists) into the shared folder or the folder of
  // `ownerUID`; the first failing write stops it (OptionsLocalCopy.cpp).
  int writeAllSets(const CXString& ownerUID, IPack* pack, bool isServer);
  // Writes a complete options pack as handed out by loadUserOptions, its
  // shared sets and the options of its caller ('CUID'), as the options of
  // the operating system's user, leaving the store's own options as they
  // are. Only in the cross-platform client (error 4 elsewhere).
  int copyOptionsToLocalUser(IPack* options);
  // Reads the shared sets into a new root options pack, once.
  int loadSharedSets();
  // Merges the set lists of `sets` (a bundle keyed by set-list code, 'MoPr'
  // left out) into the shared sets by name with `mode`; each changed list
  // is written at once. The caller holds the global lock for writing.
  int mergeSharedSetsFromPackLocal(IPack* sets, tHandleDuplicatesMode mode);
  // ---- Whole sets (OptionSets.cpp). The caller holds the global lock for
  // writing; `checkPermissions` asks the set permissions of `context`
  // (error 27 when refused). Names compare exactly; a used name is error
  // 504, a blank one 6.
  // Copies a set, found among the caller's and the shared sets (with
  // `shared`: every loaded user's and the shared sets), into the caller's
  // or the shared list, as a set that is not the default and has no expiry.
  int copyUserSetLocal(IUserContext* context, u32 setType, const CXString& oldName, const CXString& newName,
                       bool shared, bool checkPermissions);
  // Renames (the set moves to the end of its list) or deletes a set of the
  // caller's, else a shared one (*sharedOut 1). A set found nowhere fails
  // and changes nothing.
  int renameUserSetLocal(IUserContext* context, u32 setType, const CXString& oldName, const CXString& newName,
                         bool checkPermissions, int* sharedOut);
  int deleteUserSetLocal(IUserContext* context, u32 setType, const CXString& name, bool checkPermissions,
                         int* sharedOut);
  // Adds `set` under `name` as copies are added; a collection of a used
  // name replaces the stored one (its file deleted first).
  int newUserSetFromPackLocal(IUserContext* context, u32 setType, const CXString& name, bool shared,
                              bool checkPermissions, IPack* set);
  // Whether a set of that name exists where a copy or a new set would look.
  int findSetByName(IUserContext* context, const CXString& name, u32 setType, bool shared, IPack** out);
  // Tells the listeners of the changed list.
  int notifySetChanges(IUserContext* context, u32 setType, bool shared);
  // One role's options, read from its folder each time.
  int loadRoleDataFromDisk(const CXString& roleUID, IPack** out);

  // ---- User options (UserOptions.cpp).
  // Makes sure the shared sets and the user of `context` are loaded.
  int readUserOptions(IUserContext* context, bool createIfMissing);
  // The user's options from its folder (an older folder of the user moved
  // into place first), or, for a user without one and `createIfMissing`,
  // seeded from the context's roles in their order and then "DefaultUser",
  // with its lists noted unsaved. The user joins 'USRS' unless already there.
  int loadUserDataFromDisk(const CXString& uid, const CXString& name, bool createIfMissing, IUserContext* context,
                           IPack** out);
  // The pack of the loaded user `uid` and its position in 'USRS' (may be
  // null); with `applyReplacements` a copy with the subtrees that the
  // user's replacement permissions name taken from their source users.
  int getUserPackByUserUID(IUserContext* context, const CXString& uid, bool applyReplacements, IPack** out,
                           unsigned* index);
  // The first entry of the users list `users` whose 'UUID' is `uid`.
  static int getUserPackByUserUIDFromUsersList(IPack* users, const CXString& uid, IPack** out, unsigned* index);
  // Merges the set lists of a role or "DefaultUser" into a new user's: the
  // user's sets win, collections are never taken.
  static int mergeUserOptions(IPack* target, IPack* source);
  // The caller's complete options: its user pack, the shared sets (read-
  // filtered when asked), its name and UID and the change counter.
  int loadUserOptionsLocal(IUserContext* context, bool applyReadPermissions, IPack** out);
  // Stores the recently-used lists of the caller, which moves to the end of
  // 'USRS'.
  int saveUserLRUsLocal(IUserContext* context, IPack* lruPack);

  // Copies the options of one built-in user to another, without its
  // collections; the copy's lists are noted unsaved.
  int duplicateUserLocal(const CXString& sourceUID, const CXString& targetUID);
  // Unloads the user of that login name, drops its unsaved lists and
  // deletes its folder, loaded or not.
  int deleteUserLocal(const CXString& userName);
  int deleteUserDir(const CXString& uid);
  // Unloads every loaded user but the built-in ones that the server root
  // reports as not connected, writing its pending lists first.
  int unloadDisconnectedUsersLocal(IUserContext* context);

  // ---- Remote requests of a caller's context (OptionsMgrMessages.cpp).
  // Each returns 1, or 0 with the error recorded; a handler with a reply
  // slot hands out a new record pack. The set handlers ask the caller's
  // set permissions; the deletion without a context (the expiry watch)
  // asks none.
  int handleRemoteReadUserOptions(IUserContext* context, IPack* request, IPack** reply);
  int handleRemoteGetUserOptionsTimeStamp(IUserContext* context, IPack* request, IPack** reply);
  int handleRemoteLoadOptionsPack(IUserContext* context, IPack* request, IPack** reply);
  int handleRemoteSaveOptionsPack(IUserContext* context, IPack* request);
  int handleRemoteWriteUserLRUs(IUserContext* context, IPack* request);
  int handleRemoteCopyUserSet(IUserContext* context, IPack* request);
  int handleRemoteRenameUserSet(IUserContext* context, IPack* request);
  int handleRemoteDeleteUserSet(IUserContext* context, IPack* request);
  int handleRemoteNewUserSetFromPack(IUserContext* context, IPack* request);
  int handleRemoteMergeSharedSets(IUserContext* context, IPack* request);
  int handleRemoteUnloadDisconnectedUsers(IUserContext* context, IPack* request);

  // ---- The backup (OptionsBackup.cpp).
  // Packs the XML files below "Options" into the ZIP archive `zipName` in
  // `destinationFolder` (an archive of that name there keeps its entries),
  // each named by its path from the configuration folder, through the ZIP
  // packer of the local session's asset-store manager. Any failing step
  // fails, its error left recorded; nothing is cleaned up.
  int backupLocal(IFileRef* destinationFolder, const CXString& zipName);
  // Appends to `collection` a packer input for every file below
  // `folderPath`, at any depth, whose name ends with ".xml" in any case,
  // named relative to `basePath`; the first failure ends the walk.
  static int addAllXMLFilesRecursive(const CXString& folderPath, const CXString& basePath,
                                     IAssetAccessCollection2* collection);

  // ---- Expiring shared sets (ExpirationSets.cpp).
  // Registers `set` when its 'ExpD' lies ahead (replacing the date of an
  // equal registration), else *expired 1 when it has one that passed.
  int checkExpirationDateSet(IPack* set, u32 setType, int* expired);
  // Registers the expiring sets of `pack` stored at the shared `path`: the
  // whole shared record, one list or one set; other paths are passed over.
  int checkExpirationDate(const CXString& path, IPack* pack);
  CExpirationSetList& expirationSets() { return m_expirationSets; }

  // How many saves changed the options; the unsaved paths, for tests and
  // the idle pass.
  u32 changeCounter() const { return m_changeCounter; }
  std::set<CXString> unsavedPaths();
  CNotifyOptionsMgr& listeners() { return m_listeners; }

  // ---- Helpers of every part.
  // The context of the current call's user; none (and success) without
  // user information.
  static int getCurrentUserContext(IUserContext** out);
  // The context of the user of `uid`, from the server root's authenticator.
  static int getUserContextForUID(const CXString& uid, IUserContext** out);
  // Where getUserContextForUID takes contexts from instead (null: the
  // authenticator again): for tests, which run without a users catalog.
  typedef int (*tUserContextSource)(const CXString& uid, IUserContext** out);
  static void setUserContextSource(tUserContextSource source);
  // The login name of the context; without one the server process's user
  // in a server, else the system's login name.
  static int getUserName(IUserContext* context, CXString* out);
  // The context's option path ("/USRS/<'UUID' element>"), with a trailing
  // "/" when asked.
  static int getUserContextOptionsPath(IUserContext* context, bool withSlash, CXString* out);
  // Whether the context may use the set `setName` of `setType` as `mask`
  // says (0 read, 2 change, 4 create or change a collection, 0x20 own).
  static int hasUserSetPermission(IUserContext* context, u32 setType, const CXString& setName, unsigned mask,
                                  int* allowed);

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

  ORVAN_BEGIN_INTERFACE_PART(IOptionsMgrServer, IOptionsMgrServer)
  tResultCode close() override;
  tResultCode getOptionsFileRef(const CXString& userUID, const CXString& fileName, int server,
                                IFileRef** ref) override;
  tResultCode mergeSharedSetsFromPath(const CXString& path, tHandleDuplicatesMode mode) override;
  tResultCode mergeSharedSetsFromPack(IPack* sets, tHandleDuplicatesMode mode) override;
  tResultCode duplicateUser(const CXString& sourceUID, const CXString& targetUID) override;
  tResultCode deleteUser(const CXString& userName) override;
  tResultCode createRoleDirectory(const CXString& roleUID) override;
  tResultCode deleteRoleDirectory(const CXString& roleUID) override;
  tResultCode renameRoleDirectory(const CXString& oldRoleUID, const CXString& newRoleUID) override;
  tResultCode setUserSettings(IUserInfo* caller, const CXString& sourceUID, IPack* targetUIDs) override;
  tResultCode backup(IFileRef* destinationFolder, const CXString& zipName) override;
  ORVAN_END_INTERFACE_PART(IOptionsMgrServer)

  ORVAN_BEGIN_INTERFACE_PART(INotifyOptionsMgr, INotifyOptionsMgr)
  tResultCode addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) override;
  tResultCode removePreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) override;
  tResultCode removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged* listener) override;
  ORVAN_END_INTERFACE_PART(INotifyOptionsMgr)

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* callbackTarget,
                            IPack** reply, IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  ORVAN_BEGIN_INTERFACE_PART(INotifyIdle, INotifyIdle)
  tResultCode doIdle(int* didWork) override;
  ORVAN_END_INTERFACE_PART(INotifyIdle)

 private:
  // Holds the process-wide lock of the public operations for a scope;
  // error 15 when it cannot be taken.
  class CGlobalLock {
   public:
    explicit CGlobalLock(bool write)
        : m_write(write),
          m_held((write ? globalLock().writelock() : globalLock().readlock()) || uerNoError(kgdbErrLockFailed)) {}
    ~CGlobalLock() {
      if (m_held) m_write ? globalLock().writeunlock() : globalLock().readunlock();
    }
    CGlobalLock(const CGlobalLock&) = delete;
    CGlobalLock& operator=(const CGlobalLock&) = delete;
    int held() const { return m_held; }

   private:
    const bool m_write;
    const int m_held;
  };
  static CCthReadWriteLock& globalLock();

  // Stores `pack` at `path` of `root` by the rules of a save; *stored
  // tells whether the root changed. Whole shared lists are synchronised
  // under the set permissions of `checkedFor`, and without one (an
  // administrator) change only the sets the store holds.
  int setOptionsPackByPathLocal(IUserContext* checkedFor, const CXString& ownUID, IPack* root, const CXString& path,
                                IPack* pack, int* stored);

  // Loading below "/USRS": the caller's own options at the same relative
  // path, whatever user the path names.
  int loadOwnUserPart(IUserContext* context, const CXString& path, IPack** out);
  // The rules of a save below "/USRS": a `checked` caller writes only into
  // the user it names, and into its application options only with the
  // server permission of the group; *listPath is the list to write later
  // (empty: none), *otherUID a user other than the caller to load first.
  int checkUserOptionsSave(IUserContext* context, bool checked, const CXString& ownUID, const CXString& path,
                           CXString* listPath, CXString* otherUID);
  // Stores the 'SSET' and 'USRS' parts of a whole options pack.
  int setWholeOptions(IUserContext* checkedFor, const CXString& ownUID, IPack* root, IPack* pack, int* stored);
  // The work of a rename or delete in one bundle: *changed 1 when done.
  typedef std::function<int(IPack* sets, bool shared, int* changed)> tSetChange;
  int changeSetLocal(IUserContext* context, u32 setType, const tSetChange& change, int* sharedOut);
  int renameSet(IPack* setsPack, u32 setType, IUserContext* context, const CXString& oldName, const CXString& newName,
                bool shared, bool checkPermissions, int* renamed);
  int deleteSet(IPack* setsPack, u32 setType, IUserContext* context, const CXString& name, bool shared,
                bool checkPermissions, int* deleted);
  // Appends `set` to the caller's or the shared list of `setType`; *list is
  // the list after it.
  int appendSetLocked(IUserContext* context, const CXString& callerUID, u32 setType, bool shared, IPack* set,
                      IPack** list);
  // Puts the changed `user` back into 'USRS' at the end.
  int replaceUserLocked(IPack* user, unsigned index);
  // Under m_lock: the 'USRS' list of the root.
  int getUsersList(IPack** out);
  int getUserPackByUserUID_locked(IUserContext* context, const CXString& uid, std::set<CXString>* visited,
                                  IPack** out, unsigned* index);
  int applyReplacements(IUserContext* context, const CXString& uid, std::set<CXString>* visited, IPack* user);
  int seedNewUser(IUserContext* context, IPack* user);
  // Appends the user read or seeded unless a thread did so first; *out is
  // the user 'USRS' holds.
  int appendUser(IPack* user, const CXString& uid, bool isNew, IPack** out);

  // The idle pass's predicate: takes the registrations whose date has
  // passed into the vector `context`.
  static bool expirationSetFunc(void* context, const CExpirationSet& element);
  // Deletes the shared set of a passed registration if it still carries
  // that date.
  void deleteExpiredSet(const CExpirationSet& element);
  int checkExpirationDateList(IPack* list, u32 setType);

  CCthRecursiveLock m_lock;
  CInterfacePtr<IPack> m_rootPack;  // under m_lock
  CExpirationSetList m_expirationSets;
  u32 m_changeCounter = 0;          // under m_lock
  CNotifyOptionsMgr m_listeners;
  std::set<CXString> m_unsavedPaths;  // under m_lock
  u32 m_lastIdleTime = 0;
  int m_writeImmediately = 0;
  int m_closing = 0;
};

#endif  // OPTIONS_MGR_H
