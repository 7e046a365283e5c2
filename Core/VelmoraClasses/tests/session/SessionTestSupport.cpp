// The shared doubles of the session and user-context tests
// (SessionTestSupport.h).

#include "session/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "COrvanCOM.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "IConnectionManager.h"
#include "IFileRef.h"
#include "comsComponentsFactory.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "ofiFiles.h"
#include "support/ProcessApplicationFolder.h"
#include "uerErrors.h"
#include "TestErrors.h"

// Makes the class `clsid` come from the test module `module` in the fixture folder. A failed
// registration is reported with the module's name, but the program runs on.
void registerDouble(const char* module, const _GUID& clsid) {
  const osFileSpec path((std::string(VELMORA_CLASSES_FIXTURE_DIR) + "/" + module + ".so").c_str());
  EXPECT_EQ(1, comregRegister(&path, &clsid, nullptr, nullptr, 0, nullptr)) << module;
}

namespace {

// A refusal is a successful call that answers 0, so callers can tell "not granted" from a question
// that failed.
tResultCode answer(bool yes, int* out) {
  *out = yes ? 1 : 0;
  return kcomSuccess;
}

}  // namespace

// The order matters: the real classes are unregistered before the doubles take their place, and
// both are done before initModule() starts the library.
StartedLibrary::StartedLibrary() {
  ofiInit(testProgramPath());
  forgetProduct();
  // The registry keeps a class's first module: the components module,
  // registered at the program's start, would serve the real classes.
  for (const _GUID* transportClass : {&CLSID_CConnectionManager, &CLSID_CUserInfo}) {
    EXPECT_EQ(1, comregUnregister(transportClass));
  }
  registerDouble("RecordingConnectionManager", CLSID_CConnectionManager);
  registerDouble("UserInfoDouble", CLSID_CUserInfo);
  EXPECT_EQ(1, CVelmora::initModule());
  // From here on the process-wide store is this object's own double, the one a local session hands
  // out.
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&localOptions);
  // Makes QueryInterface refuse IOptionsMgrClient, so the store does not pass for a client of a
  // remote server.
  localOptions.isClient = false;
}

// The body runs before members are destroyed, so exitModule() still finds localOptions alive.
StartedLibrary::~StartedLibrary() { CVelmora::exitModule(); }

// Two interfaces depend on the double's settings: the client one needs isClient, the server one a
// folder in optionsFolder. For an interface it does not give, *out stays null and no reference is
// added.
tResultCode OptionsDouble::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IOptionsMgr) *out = static_cast<IOptionsMgr*>(this);
  if (iid == IID_INotifyOptionsMgr) *out = static_cast<INotifyOptionsMgr*>(this);
  if (iid == IID_IOptionsMgrClient && isClient) *out = static_cast<IOptionsMgrClient*>(this);
  if (iid == IID_IOptionsMgrServer && !optionsFolder.empty()) *out = static_cast<IOptionsMgrServer*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

// Only counts and does not delete, as the doubles belong to the test. The count is saved first
// because onRelease, called at every release and not just the last, may itself add or drop
// references.
u32 OptionsDouble::Release() {
  const u32 count = --m_count;
  if (onRelease) onRelease();
  return count;
}

// The request is noted before it is answered, so failed loads show up in the events too.
tResultCode OptionsDouble::loadOptionsPack(const CXString& path, IPack** pack) {
  note("load " + utf8Of(path));
  return tree && CUtils::getOptionsPackByPath(tree, path, pack) ? kcomSuccess : kcomFailure;
}

tResultCode OptionsDouble::loadUserOptions(IPack** pack) {
  note("load user");
  if (!tree) return kcomFailure;
  // Without a pack the store only loads the tree.
  if (!pack) return kcomSuccess;
  // The caller gets the tree itself with a reference of its own, not a copy, so its changes to the
  // pack change the double's tree.
  tree->AddRef();
  *pack = tree;
  return kcomSuccess;
}

tResultCode OptionsDouble::saveUserLRUs(IPack* lrus) {
  note("save LRUs");
  // A refused save is noted but leaves savedLRUs as it was.
  if (!savesLRUs) return kcomFailure;
  savedLRUs = lrus;
  return kcomSuccess;
}

tResultCode OptionsDouble::copyOptionsToLocalUser(IPack*) {
  note("copy to local user");
  return kcomSuccess;
}

// Calls may come from several threads, hence the lock. Tests read `events` directly, without it,
// so they should do so when no other thread is using the double.
void OptionsDouble::note(std::string event) {
  const std::lock_guard<std::recursive_mutex> guard(m_lock);
  events.push_back(std::move(event));
}

// Common end of the calls that change options. The event is noted even when failWith makes the
// change fail; failWith is then passed to uerNoError() before the failure is returned.
tResultCode OptionsDouble::change(const std::string& event) {
  note(event);
  if (!failWith) return kcomSuccess;
  uerNoError(int(failWith));
  return kcomFailure;
}

tResultCode OptionsDouble::saveOptionsPack(const CXString& path, IPack* pack) {
  // Kept before the outcome is decided, so a test can look at the pack of a refused save as well.
  savedPack = pack;
  return change("save " + utf8Of(path));
}

tResultCode OptionsDouble::newUserSetFromPack(int listKey, const CXString& name, int toServer, IPack* pack) {
  savedPack = pack;
  const tResultCode answer =
      change("new " + utf8Of(CUtils::keyToString(listKey)) + " " + utf8Of(name) + " " + std::to_string(toServer));
  // An empty name fails even with failWith at 0, but only after the event is noted: for a key
  // written K and toServer 1 it reads "new K  1", with two spaces.
  return answer == kcomSuccess && name.isEmpty() ? kcomFailure : answer;
}

tResultCode OptionsDouble::copyUserSet(int listKey, const CXString& from, const CXString& to, int toServer) {
  return change("copy " + utf8Of(CUtils::keyToString(listKey)) + " " + utf8Of(from) + " " + utf8Of(to) + " " +
                std::to_string(toServer));
}

tResultCode OptionsDouble::renameUserSet(int listKey, const CXString& oldName, const CXString& newName) {
  return change("rename " + utf8Of(CUtils::keyToString(listKey)) + " " + utf8Of(oldName) + " " + utf8Of(newName));
}

tResultCode OptionsDouble::deleteUserSet(int listKey, const CXString& name) {
  return change("delete " + utf8Of(CUtils::keyToString(listKey)) + " " + utf8Of(name));
}

tResultCode OptionsDouble::setDefaultLanguage(unsigned language) {
  note("language " + std::to_string(language));
  return kcomSuccess;
}

// With optionsFolder "/o", user "U" and file "a", the path is "/o/U/a", or "/o/Server/a" when
// `server` is set, whoever the user is. An empty file name gives the folder.
tResultCode OptionsDouble::getOptionsFileRef(const CXString& userUID, const CXString& fileName, int server,
                                             IFileRef** ref) {
  const std::string folder = optionsFolder + "/" + (server ? std::string("Server") : utf8Of(userUID));
  std::error_code ignored;
  // Creates the folder but not the file. With an error code passed in, a failure here does not
  // throw.
  std::filesystem::create_directories(folder, ignored);
  const CXString path((fileName.isEmpty() ? folder : folder + "/" + utf8Of(fileName)).c_str());
  CInterfacePtr<IFileRef> made;
  if (comFailed(createFileRefInstance(&made)) || comFailed(made->setNativePath(&path))) return 0x80000008;
  *ref = made.detach();
  return kcomSuccess;
}

// Gives back the references of listeners that were not unregistered.
OptionsDouble::~OptionsDouble() {
  for (const auto& [path, listener] : m_listeners) listener->Release();
}

tResultCode OptionsDouble::addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) {
  note("listen " + utf8Of(path));
  const std::lock_guard<std::recursive_mutex> guard(m_lock);
  // A null listener is noted but not stored. Adding the same listener twice makes two entries with
  // a reference each, and notify() then tells it twice.
  if (listener) {
    listener->AddRef();
    m_listeners.emplace_back(path, listener);
  }
  return kcomSuccess;
}

namespace {

// Lets go of the registrations of `listener` for which `matches(path)`.
template <class Matches>
void dropListener(std::vector<std::pair<CXString, INotifyPrefsChanged*>>* listeners, INotifyPrefsChanged* listener,
                  Matches matches) {
  // erase() returns the entry after the removed one, so the loop steps forward itself only when it
  // keeps an entry.
  for (auto it = listeners->begin(); it != listeners->end();) {
    if (it->second != listener || !matches(it->first)) {
      ++it;
      continue;
    }
    it->second->Release();
    it = listeners->erase(it);
  }
}

}  // namespace

tResultCode OptionsDouble::removePreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) {
  note("unlisten " + utf8Of(path));
  const std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Only the very same path counts: removing "/SSET" leaves a registration for "/SSET/Cols".
  // Removing what was not registered still succeeds.
  dropListener(&m_listeners, listener, [&](const CXString& registered) { return registered == path; });
  return kcomSuccess;
}

tResultCode OptionsDouble::removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged* listener) {
  note("unlisten all");
  const std::lock_guard<std::recursive_mutex> guard(m_lock);
  dropListener(&m_listeners, listener, [](const CXString&) { return true; });
  return kcomSuccess;
}

tResultCode OptionsDouble::notify(const CXString& changedPath) {
  tResultCode answer = kcomSuccess;
  // A listener may unregister while it is told.
  std::vector<std::pair<CXString, INotifyPrefsChanged*>> listeners;
  {
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    listeners = m_listeners;
    // A listener that unregisters during the round loses its entry's reference; this extra one
    // keeps it alive until the loop at the end. As the copy still lists it, it may yet be told in
    // this round.
    for (const auto& [path, listener] : listeners) listener->AddRef();
  }
  for (const auto& [path, listener] : listeners) {
    // Paths match in both directions: a change of "/SSET/Cols" reaches a listener on "/SSET", and
    // a change of "/SSET" one on "/SSET/Cols", but neither reaches one on "/Othr".
    if (!changedPath.startsWith(path, kStringCompareExact) && !path.startsWith(changedPath, kStringCompareExact))
      continue;
    const tResultCode result = listener->preferencesChanged(changedPath, path);
    // Keeps the first failure, while the remaining listeners are still told.
    if (answer == kcomSuccess) answer = result;
  }
  for (const auto& [path, listener] : listeners) listener->Release();
  return answer;
}

tResultCode ServerUserContext::getLoginName(CXString* name) {
  if (!login) return kcomFailure;
  *name = login;
  return kcomSuccess;
}

tResultCode ServerUserContext::getUserFlags(unsigned* value) {
  *value = flags;
  return kcomSuccess;
}

// Granted either everywhere, through `granted`, or on one catalog, through `grantedOn`: with
// "Edit@A" in the latter, Edit is answered 1 on A and 0 on B.
tResultCode ServerUserContext::hasPermission(const CXString& permission, const CXString& catalog, int* out) {
  const std::string onCatalog = utf8Of(permission) + "@" + utf8Of(catalog);
  asked.push_back(onCatalog);
  return answer(granted.count(utf8Of(permission)) > 0 || grantedOn.count(onCatalog) > 0, out);
}

// Asked of items: "<permission>@item".
tResultCode ServerUserContext::hasPermission(const CXString& permission, CItem*, int* out) {
  asked.push_back(utf8Of(permission) + "@item");
  return answer(granted.count(utf8Of(permission)) > 0, out);
}

tResultCode ServerUserContext::hasPermission(const CXString& permission, const CXString& table, const CXString& catalog,
                                             int* out) {
  // The table and catalog are only recorded; grants for a single catalog do not count here.
  asked.push_back(utf8Of(permission) + "@" + utf8Of(table) + "@" + utf8Of(catalog));
  return answer(granted.count(utf8Of(permission)) > 0, out);
}

tResultCode ServerUserContext::hasPermissionInRole(const CXString& permission, const CXString& catalog, int* out) {
  asked.push_back("role " + utf8Of(permission) + "@" + utf8Of(catalog));
  return answer(granted.count(utf8Of(permission)) > 0, out);
}

tResultCode ServerUserContext::hasServerPermission(const CXString& permission, int* out) {
  asked.push_back("server " + utf8Of(permission));
  return answer(granted.count(utf8Of(permission)) > 0, out);
}

tResultCode ServerUserContext::getAllServerPermissions(CStdSet<CXString>* names) {
  // Names the caller already had in the set must not mix with the answer.
  names->clear();
  for (const std::string& name : granted)
    if (!names->add(CXString(name.c_str()))) return kcomFailure;
  return kcomSuccess;
}

tResultCode ServerUserContext::getSetNames(const CXString& catalog, CVelmoraSession*, unsigned kind, int userSets,
                                           int sharedSets, CStdSet<CXString>* names) {
  // The two flags are written side by side: kind 5 on catalog A with user sets but no shared ones
  // is noted as "sets 5@A 10". They do not filter the answer, which is `sets` in each case.
  asked.push_back("sets " + std::to_string(kind) + "@" + utf8Of(catalog) + " " + std::to_string(userSets) +
                  std::to_string(sharedSets));
  names->clear();
  for (const std::string& name : sets)
    if (!names->add(CXString(name.c_str()))) return kcomFailure;
  return kcomSuccess;
}

tResultCode ServerUserContext::getFieldType(const _GUID&, unsigned* type) {
  *type = 3;
  return kcomSuccess;
}

tResultCode ServerDouble::createOptionsMgrClient(IOptionsMgr** client) {
  if (!givesOptions) return kcomFailure;
  // The reference added here belongs to the caller; a refusal adds none and leaves *client
  // untouched.
  options.AddRef();
  *client = &options;
  return kcomSuccess;
}

tResultCode ServerDouble::getUserContext(IUserContext** out) {
  if (!givesContext) return kcomFailure;
  context.AddRef();
  *out = &context;
  return kcomSuccess;
}

// Gives a null pointer after a failure, so callers must check it before use. The doubles have to
// outlive the session, which is why tests declare them first.
CInterfacePtr<CVelmoraSession> remoteSession(RecordingUserInfo* userInfo, ServerDouble* server) {
  CInterfacePtr<CVelmoraSession> session;
  EXPECT_EQ(1, CVelmoraSession::newObject(0, userInfo, server, &session)) << takeError();
  return session;
}
