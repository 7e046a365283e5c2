// What the session and user-context tests share: a started class library
// in a child process (over the recording connection manager and the
// user-information double), and stack doubles of what a catalog server
// hands a remote session: its options-manager client, its user context and
// the root proxy that gives both.

#ifndef VELMORA_CLASSES_TESTS_SESSION_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_SESSION_TEST_SUPPORT_H

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "INotifyOptionsMgr.h"
#include "IOptionsMgr.h"
#include "IOptionsMgrClient.h"
#include "IOptionsMgrServer.h"
#include "IPack.h"
#include "IServerDatabases.h"
#include "PrefsTestSupport.h"
#include "SessionFakes.h"
#include "UserInfoDouble.h"

// An options store: the local one, or a server's client of it. It records
// the packs loaded ("load user", "load <path>"), saved and copied to the
// local user, the set changes ("new <key> <name> <to server>", "copy <key>
// <from> <to> <to server>", "rename <key> <old> <new>", "delete <key>
// <name>"), the languages set and the listener calls, and runs onRelease on
// every release. Its content is `tree`; without one every load fails. Set
// changes and saves leave `tree` as it is: it stands for the caller's
// cache, which the caller adjusts itself. It keeps the listeners registered
// (with a reference) and tells them of the changes a test reports
// (notify). Given an options folder, it also answers IOptionsMgrServer as
// the store of a server process does: with real folders below it, "Server"
// for the server and one named by each user's UID.
class OptionsDouble : public IOptionsMgr, public IOptionsMgrClient, public INotifyOptionsMgr, public IOptionsMgrServer {
 public:
  OptionsDouble() = default;
  ~OptionsDouble();
  OptionsDouble(const OptionsDouble&) = delete;
  OptionsDouble& operator=(const OptionsDouble&) = delete;

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override;

  tResultCode loadOptionsPack(const CXString& path, IPack** pack) override;
  tResultCode saveOptionsPack(const CXString& path, IPack* pack) override;
  tResultCode loadUserOptions(IPack** pack) override;
  tResultCode saveUserLRUs(IPack* lrus) override;
  tResultCode copyUserSet(int listKey, const CXString& from, const CXString& to, int toServer) override;
  tResultCode renameUserSet(int listKey, const CXString& oldName, const CXString& newName) override;
  tResultCode deleteUserSet(int listKey, const CXString& name) override;
  tResultCode newUserSetFromPack(int listKey, const CXString& name, int toServer, IPack* pack) override;
  tResultCode copyOptionsToLocalUser(IPack* tree) override;
  tResultCode setDefaultLanguage(unsigned language) override;
  tResultCode addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged*) override;
  tResultCode removePreferencesChangeListener(const CXString& path, INotifyPrefsChanged*) override;
  tResultCode removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged*) override;
  tResultCode close() override { return kcomSuccess; }
  tResultCode getOptionsFileRef(const CXString& userUID, const CXString& fileName, int server,
                                IFileRef** ref) override;
  // The operations of a server's store that no test of the class library
  // reaches.
  tResultCode mergeSharedSetsFromPath(const CXString&, tHandleDuplicatesMode) override { return kcomNotImplemented; }
  tResultCode mergeSharedSetsFromPack(IPack*, tHandleDuplicatesMode) override { return kcomNotImplemented; }
  tResultCode duplicateUser(const CXString&, const CXString&) override { return kcomNotImplemented; }
  tResultCode deleteUser(const CXString&) override { return kcomNotImplemented; }
  tResultCode createRoleDirectory(const CXString&) override { return kcomNotImplemented; }
  tResultCode deleteRoleDirectory(const CXString&) override { return kcomNotImplemented; }
  tResultCode renameRoleDirectory(const CXString&, const CXString&) override { return kcomNotImplemented; }
  tResultCode setUserSettings(IUserInfo*, const CXString&, IPack*) override { return kcomNotImplemented; }
  tResultCode backup(IFileRef*, const CXString&) override { return kcomNotImplemented; }

  // References beyond the owner's.
  u32 held() const { return m_count - 1; }
  // Calls every listener whose path and `changedPath` are prefixes one of
  // the other, as the store does after a change; the first failing answer,
  // else success.
  tResultCode notify(const CXString& changedPath);

  // Whether it answers IOptionsMgrClient (a server's client does).
  bool isClient = true;
  CInterfacePtr<IPack> tree;
  // Non-empty: the folder that holds the options folders of IOptionsMgrServer.
  std::string optionsFolder;
  // The last list of recently used settings saved, and whether saving
  // them succeeds.
  CInterfacePtr<IPack> savedLRUs;
  bool savesLRUs = true;
  // Non-zero: set changes and saves of packs fail with this error (504
  // name already used, 27 missing right) after they are recorded.
  unsigned failWith = 0;
  // The last pack saved at a path or stored as a new set.
  CInterfacePtr<IPack> savedPack;
  std::vector<std::string> events;
  std::function<void()> onRelease;

 private:
  // Records `event`, then answers as failWith says.
  tResultCode change(const std::string& event);
  // Appends `event` to events; calls come from any thread.
  void note(std::string event);

  // Of events and the listeners, which threads change at once; recursive,
  // as a listener let go may unregister itself.
  std::recursive_mutex m_lock;

  std::atomic<u32> m_count{1};
  std::vector<std::pair<CXString, INotifyPrefsChanged*>> m_listeners;
};

// Registers the fixture module `module` (of the class library's fixture
// folder) as the server of `clsid`.
void registerDouble(const char* module, const _GUID& clsid);

// Starts the library in the calling (child) process, without product
// information, with `localOptions` as the process's options store, and
// stops it at the end.
class StartedLibrary {
 public:
  StartedLibrary();
  ~StartedLibrary();
  StartedLibrary(const StartedLibrary&) = delete;
  StartedLibrary& operator=(const StartedLibrary&) = delete;

  OptionsDouble localOptions;

 private:
  PrefsRegistry m_registry;
};

// The unique ID of the server's user context below.
inline constexpr char kServerClerkUID[] = "U:{5A0C61B0-1E2D-4F3A-9B8C-7D6E5F4A3B2C}:clerk";

// The server's user context of a logged-in user: its login name, flags and
// roles, the permissions it grants (by name) and the sets it offers.
class ServerUserContext : public FakeUserContext {
 public:
  ServerUserContext() : FakeUserContext(kServerClerkUID) {}

  tResultCode getLoginName(CXString* name) override;
  tResultCode getUserFlags(unsigned* value) override;
  tResultCode hasPermission(const CXString& permission, const CXString& catalog, int* granted) override;
  tResultCode hasPermission(const CXString& permission, const CXString& table, const CXString& catalog,
                            int* granted) override;
  tResultCode hasPermissionInRole(const CXString& permission, const CXString& catalog, int* granted) override;
  tResultCode hasPermission(const CXString& permission, CItem* item, int* granted) override;
  tResultCode hasServerPermission(const CXString& permission, int* granted) override;
  tResultCode getAllServerPermissions(CStdSet<CXString>* names) override;
  tResultCode getSetNames(const CXString& catalog, CVelmoraSession* session, unsigned kind, int userSets,
                          int sharedSets, CStdSet<CXString>* names) override;
  tResultCode getFieldType(const _GUID& field, unsigned* type) override;

  const char* login = "clerk";
  unsigned flags = 0;
  std::set<std::string> granted;
  // Permissions granted on one catalog only, "<permission>@<catalog>".
  std::set<std::string> grantedOn;
  std::set<std::string> sets;
  // What the permission and set questions asked, "<permission>@<catalog>"
  // and so on.
  std::vector<std::string> asked;
};

#define SERVER_DOUBLE_LEAVES_OUT \
  { return kcomNotImplemented; }

// The root proxy of a server: its options-manager client and user
// context, or a failure of either call. What a login asks besides is
// ServerRoot's (ServerTestSupport.h).
class ServerDouble : public CStackCounted<IServerDatabases> {
 public:
  ServerDouble() : CStackCounted(IID_IServerDatabases) {}

  tResultCode isAlive() override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode close() override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode getCatalogIDs(int, int, CStdSet<int>*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode getCatalogInfo(int, CXString*, CXString*, int*, int*, int*, int*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode getCatalogDescription(int, unsigned, CXString*, CXString*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode findCatalogID(const CXString&, int*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode findCatalogID(IPack*, int*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode findCatalogIDByLocation(const CXString&, int*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode openCatalog(int, IDatabaseClient**) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode addNewCatalog(const CXString&, const CXString&, int*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode addExistingCatalog(const CXString&, const CXString&, int*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode addClonedCatalog(int, const CXString&, const CXString&, int*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode copyCatalog(int, const CXString&, const CXString&, IProgress*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode createSuperCollection(const CXString&, ISuperCollectionClient**) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode createOptionsMgrClient(IOptionsMgr** client) override;
  tResultCode getAuthenticationManager(IAuthenticationManager**) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode getRemoteFileManager(IRemoteFileManager**) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode setSharing(int, int, int) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode connectedAsAdmin(int*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode rememberUserInfo(IUserInfo*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode getUserContext(IUserContext** context) override;
  tResultCode changePassword(const CXString*, const CXString*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode sendServerModuleMessage(const CXString&, const CStdArray<unsigned char>&,
                                      CStdArray<unsigned char>*) override SERVER_DOUBLE_LEAVES_OUT;
  tResultCode forceCloseConnection() override SERVER_DOUBLE_LEAVES_OUT;

  OptionsDouble options;
  ServerUserContext context;
  bool givesOptions = true;
  bool givesContext = true;
};

#undef SERVER_DOUBLE_LEAVES_OUT

// A remote session logged in as `userInfo` over `server`; fails the test
// when it cannot be made.
CInterfacePtr<CVelmoraSession> remoteSession(RecordingUserInfo* userInfo, ServerDouble* server);

#endif  // VELMORA_CLASSES_TESTS_SESSION_TEST_SUPPORT_H
