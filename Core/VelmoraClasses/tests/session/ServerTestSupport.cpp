// The server-connection tests' doubles (ServerTestSupport.h).

#include "session/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "COrvanCOM.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "ConnectionManagerRecord.h"
#include "ISuperCollectionClient.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "UserInfoDouble.h"
#include "intf_IActivityListener.h"

namespace {

// Stands in for a catalog server at the other end of a login, answering from public fields and
// recording calls. A recorded operation passes its name and arguments to the shared tLoginScript
// through call(), whose result can turn the answer into a failure. ServedLogins puts the root into
// that script and installs the script in the connection manager and the user-information class, so
// CServer::openConnection ends at these doubles. withConnection runs a test body over such a
// connection in a child process, and callsFrom reads the record back.
std::string numbers(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += (text.empty() ? "" : " ") + std::to_string(value);
  return text;
}

}  // namespace

// An IUnknown request is answered through the IDatabaseClient base, so it gives the same pointer
// each time although the class has two interface bases. A refused request leaves `*out` null and
// takes no reference.
tResultCode DatabaseClientDouble::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDatabaseClient) *out = static_cast<IDatabaseClient*>(this);
  if (iid == IID_IRemoteDatabase && remote) *out = static_cast<IRemoteDatabase*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

tResultCode DatabaseClientDouble::closeDatabaseAtServer(unsigned disconnectTime, const CXString& message) {
  return m_script->call("client.closeDatabaseAtServer", std::to_string(disconnectTime) + " " + utf8Of(message));
}

tResultCode ServerRoot::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  // IUnknown goes through the IServerDatabases base, the same one ServedLogins hands to the
  // script, so the object keeps a single identity.
  if (iid == IID_IUnknown || iid == IID_IServerDatabases) *out = static_cast<IServerDatabases*>(this);
  if (iid == IID_IServerInfo && tellsInfo) *out = static_cast<IServerInfo*>(this);
  if (iid == IID_IUpdateSource) *out = static_cast<IUpdateSource*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

// The two flags are recorded but do not filter: the answer is `catalogIDs` whatever they are. A
// scripted failure returns before the caller's set is cleared.
tResultCode ServerRoot::getCatalogIDs(int onlyShared, int onlyWebShared, CStdSet<int>* ids) {
  if (comFailed(m_script->call("getCatalogIDs", numbers({onlyShared, onlyWebShared})))) return kcomFailure;
  ids->clear();
  for (int id : catalogIDs) ids->add(id);
  return kcomSuccess;
}

tResultCode ServerRoot::getCatalogInfo(int id, CXString* name, CXString* location, int* shared, int* webShared,
                                       int* damaged, int* canMigrate) {
  // The record tells how many outputs besides the name were asked for, not which. A call for
  // catalog 3 that wants only `shared` and `webShared` is recorded with "3 2".
  const int given[] = {location != nullptr, shared != nullptr, webShared != nullptr, damaged != nullptr,
                       canMigrate != nullptr};
  const auto asked = std::count(std::begin(given), std::end(given), 1);
  if (comFailed(m_script->call("getCatalogInfo", numbers({id, int(asked)})))) return kcomFailure;
  if (name) *name = catalogName;
  // The parameters hide the members of the same name, hence `this->` here and in the next line.
  if (shared) *shared = this->shared;
  if (webShared) *webShared = this->webShared;
  return kcomSuccess;
}

tResultCode ServerRoot::getCatalogDescription(int id, unsigned language, CXString* displayName, CXString* description) {
  if (comFailed(m_script->call("getCatalogDescription", numbers({id, int(language)})))) return kcomFailure;
  *displayName = catalogName;
  *description = "shared pictures";
  return kcomSuccess;
}

// The lookups and additions answer with different fixed IDs (3 by name, 5 by reference, 7 by
// location, 11 to 13 for added catalogs), so a test can tell from the ID which operation was used.
// The ID is stored before the script is asked and is therefore set even when the script makes the
// call fail.
tResultCode ServerRoot::findCatalogID(const CXString& name, int* id) {
  *id = 3;
  return m_script->call("findCatalogID", utf8Of(name));
}

tResultCode ServerRoot::findCatalogID(IPack*, int* id) {
  *id = 5;
  return m_script->call("findCatalogID", "(reference)");
}

tResultCode ServerRoot::findCatalogIDByLocation(const CXString& location, int* id) {
  // Recorded before the lookup, so a location that turns out to be unknown still shows up in the
  // script.
  const tResultCode answer = m_script->call("findCatalogIDByLocation", utf8Of(location));
  if (catalogLocations.empty()) {
    *id = 7;
    return answer;
  }
  const auto known = catalogLocations.find(utf8Of(location));
  // Once a test has filled the map, an unlisted location fails whatever the script answered, and
  // `*id` stays as it was.
  if (known == catalogLocations.end()) return kcomFailure;
  *id = known->second;
  return answer;
}

tResultCode ServerRoot::openCatalog(int id, IDatabaseClient** opened) {
  if (comFailed(m_script->call("openCatalog", std::to_string(id)))) return kcomFailure;
  // The most specific client wins. With servedByID holding 5 and `served` set, catalog 5 gets its
  // own client and catalog 3 gets `served`; with neither, the built-in `client` is used. The
  // caller receives a reference of its own, which held() then counts for a DatabaseClientDouble.
  const auto single = servedByID.find(id);
  *opened = single != servedByID.end() ? single->second : served ? served : &client;
  (*opened)->AddRef();
  return kcomSuccess;
}

tResultCode ServerRoot::addNewCatalog(const CXString& selector, const CXString& location, int* id) {
  *id = 11;
  return m_script->call("addNewCatalog", utf8Of(selector) + " " + utf8Of(location));
}

tResultCode ServerRoot::addExistingCatalog(const CXString& selector, const CXString& location, int* id) {
  *id = 12;
  return m_script->call("addExistingCatalog", utf8Of(selector) + " " + utf8Of(location));
}

tResultCode ServerRoot::addClonedCatalog(int sourceID, const CXString& selector, const CXString& location,
                                         int* id) {
  *id = 13;
  return m_script->call("addClonedCatalog",
                        std::to_string(sourceID) + " " + utf8Of(selector) + " " + utf8Of(location));
}

tResultCode ServerRoot::copyCatalog(int id, const CXString& selector, const CXString& location,
                                    IProgress* progress) {
  return m_script->call("copyCatalog", std::to_string(id) + " " + utf8Of(selector) + " " + utf8Of(location) +
                                           (progress ? " (progress)" : ""));
}

tResultCode ServerRoot::createSuperCollection(const CXString& table, ISuperCollectionClient** collection) {
  *collection = nullptr;
  if (comFailed(m_script->call("createSuperCollection", utf8Of(table)))) return kcomFailure;
  // Without a configured component the call still succeeds and hands out null.
  if (superCollection) superCollection->AddRef();
  *collection = superCollection;
  return kcomSuccess;
}

tResultCode ServerRoot::getAuthenticationManager(IAuthenticationManager** manager) {
  *manager = nullptr;
  if (comFailed(m_script->call("getAuthenticationManager"))) return kcomFailure;
  // A deque keeps its elements in place when it grows at the end, so managers handed out earlier
  // stay valid; a vector could move them.
  AuthenticationManagerDouble& made = authentications.emplace_back(m_script);
  made.AddRef();
  *manager = &made;
  return kcomSuccess;
}

tResultCode ServerRoot::setSharing(int id, int shared, int webShared) {
  return m_script->call("setSharing", numbers({id, shared, webShared}));
}

tResultCode ServerRoot::connectedAsAdmin(int* answer) {
  if (comFailed(m_script->call("connectedAsAdmin"))) return kcomFailure;
  *answer = admin;
  return kcomSuccess;
}

tResultCode ServerRoot::rememberUserInfo(IUserInfo* user) {
  CXString login;
  // A null user is accepted; the login is then recorded as the newly made string.
  if (user) user->getLoginName(&login);
  return m_script->call("rememberUserInfo", utf8Of(login));
}

tResultCode ServerRoot::changePassword(const CXString* oldPassword, const CXString* newPassword) {
  return m_script->call("changePassword", utf8Of(*oldPassword) + " " + utf8Of(*newPassword));
}

tResultCode ServerRoot::sendServerModuleMessage(const CXString& messageID, const CStdArray<unsigned char>& request,
                                                CStdArray<unsigned char>* reply) {
  if (comFailed(m_script->call("sendServerModuleMessage", utf8Of(messageID)))) return kcomFailure;
  // A scripted reply returns early and does not advance the reply counter.
  const auto scripted = moduleReplies.find(utf8Of(messageID));
  if (scripted != moduleReplies.end()) {
    if (!reply->initialize(unsigned(scripted->second.size()))) return kcomFailure;
    std::copy(scripted->second.begin(), scripted->second.end(), reply->elements);
    return kcomSuccess;
  }
  // The default reply is one byte longer than the request. If it is the second such reply, a
  // request of {9, 8} is answered with {2, 9, 8}, which shows both the order of the calls and that
  // the bytes arrived.
  if (!reply->initialize(request.count + 1)) return kcomFailure;
  reply->elements[0] = ++m_replies;
  // memcpy needs valid pointers even for zero bytes, and an empty request need not have any
  // elements to point to.
  if (request.count) std::memcpy(reply->elements + 1, request.elements, request.count);
  return kcomSuccess;
}

tResultCode ServerRoot::getBaseWebURLs(IPack** urls) {
  *urls = nullptr;
  return m_script->call("getBaseWebURLs");
}

tResultCode ServerRoot::getContentOfVersionsTxt(CXString* text) {
  *text = "server 8.5.2";
  return m_script->call("getContentOfVersionsTxt");
}

tResultCode ServerRoot::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (iid != IID_IActivityListener) return kcomFailure;
  // The script's answer is ignored here, so a scripted failure does not stop a registration.
  m_script->call("register activity");
  listener->AddRef();
  activityListeners.push_back(listener);
  return kcomSuccess;
}

tResultCode ServerRoot::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  // Removes one registration per call, so a listener registered twice has to be unregistered
  // twice. An unknown listener or another interface is answered with success and leaves no record.
  const auto found = std::find(activityListeners.begin(), activityListeners.end(), listener);
  if (iid != IID_IActivityListener || found == activityListeners.end()) return kcomSuccess;
  m_script->call("unregister activity");
  // The entry goes before the reference does, since Release may destroy the listener.
  activityListeners.erase(found);
  listener->Release();
  return kcomSuccess;
}

void ServerRoot::fireActivity(long long source, double activity) {
  // Iterates over a copy because a listener may unregister itself while being told, which would
  // invalidate iterators into the member.
  for (IUnknown* listener : std::vector<IUnknown*>(activityListeners)) {
    // The cast relies on registerUpdateInterface accepting listeners under IID_IActivityListener
    // only.
    static_cast<IActivityListener*>(listener)->activityChanged(source, activity);
  }
}

ServedLogins::ServedLogins() {
  // The root has to be in the script before serve() makes the script reachable for logins.
  script.root = static_cast<IServerDatabases*>(&root);
  serve(&script);
}

// A destructor's body runs before the members are destroyed, so the script, the root and the
// library still exist when the serving ends.
ServedLogins::~ServedLogins() { serve(nullptr); }

void ServedLogins::serve(tLoginScript* given) {
  CInterfacePtr<IConnectionManagerRecord> manager;
  // ASSERT_EQ returns from the enclosing function and so needs one returning void; a constructor
  // or destructor could not contain it.
  ASSERT_EQ(kcomSuccess, CVelmora::g_pIConnectionManager->QueryInterface(IID_IConnectionManagerRecord,
                                                                         reinterpret_cast<void**>(&manager)));
  manager->serveLogins(given);
  CInterfacePtr<IUserInfoRecord> users;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfoRecord,
                                                             reinterpret_cast<void**>(&users)));
  users->scriptInto(given);
}

void withConnection(const std::function<void(ServedLogins&)>& prepare,
                    const std::function<void(ServedLogins&, CServer*)>& body) {
  inChildProcess([&] {
    ServedLogins logins;
    // Runs before the login, so whatever is scripted here already applies while the connection is
    // made.
    prepare(logins);
    // Declared after `logins` and thus released first, while the script is still being served.
    CInterfacePtr<CServer> server = logins.open();
    ASSERT_TRUE(server);
    takeError();
    body(logins, server);
  });
}

void withConnection(const std::function<void(ServedLogins&, CServer*)>& body) {
  withConnection([](ServedLogins&) {}, body);
}

std::vector<std::string> callsFrom(const tLoginScript& script, size_t from) {
  // A start beyond the end is clamped and gives an empty list.
  std::vector<std::string> calls(script.calls.begin() + std::min(from, script.calls.size()), script.calls.end());
  for (std::string& call : calls)
    if (call.rfind("setGUID ", 0) == 0) call = "setGUID";
  return calls;
}

CInterfacePtr<CServer> ServedLogins::open() {
  CInterfacePtr<CServer> server;
  // EXPECT_EQ rather than ASSERT_EQ, as the function returns a value; after a failure the caller
  // gets whatever `server` holds, and withConnection checks it.
  EXPECT_EQ(1,
            CServer::openConnection(CXString(kServerAddress), CXString(kLogin), CXString(kPassword), nullptr, &server));
  return server;
}
