// The local catalogs and the catalog client double (LocalCatalogTestSupport.h).

#include "catalogs/LocalCatalogTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>

#include "COrvanCOM.h"
#include "CServer.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IPersistence.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

// Builds real catalogs for the tests and puts observable doubles around them.
// LocalCatalogs::create yields an opened client, from a copied pattern file where possible, and
// the scopes and served helpers wrap it in a CCatalog directly or through CatalogClientDouble. The
// double records calls and holds its own event channels; its relay listens to the real catalog and
// fires the events again with the double as source. RecordingListener is the other end, turning
// events into text. Listener and double are counted but never delete themselves, so they must
// outlive whatever holds them.
LocalCatalogs::LocalCatalogs() {
  EXPECT_TRUE(folder.ok());
  const osFileSpec engine(VLDBENGINE_MODULE_PATH);
  const osFileSpec clients(VELMORACOMPONENTS_MODULE_PATH);
  // Both modules are registered before the manager is created, because creating it by class ID
  // needs its class to be known.
  EXPECT_EQ(1, comregRegisterModule(&engine));
  EXPECT_EQ(1, comregRegisterModule(&clients));
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CDBManagerLocal, IID_ILocalDatabases,
                                                             reinterpret_cast<void**>(&manager)));
}

LocalCatalogs::~LocalCatalogs() = default;

namespace {

// A new catalog is a copy of one the manager created and closed under the
// same file name, opened by the manager: creating a catalog builds the whole
// default schema, which under the sanitizers takes about six times as long
// as opening a copy of the file, and most cases make one or two. A catalog
// keeps the name it was created with, so the first catalog of each file
// name in this run of the program is created for real as that name's
// pattern; later ones copy it. The folder is made by the program's first
// process and removed by it at the end; the cases' child processes inherit
// its name and leave it in place.
class CatalogPatterns {
 public:
  CatalogPatterns() = default;
  ~CatalogPatterns() {
    if (getpid() != m_owner) return;
    // With an error code a failed removal is reported here and ignored, instead of being thrown
    // out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  CatalogPatterns(const CatalogPatterns&) = delete;
  CatalogPatterns& operator=(const CatalogPatterns&) = delete;

  // Copies the pattern of `name` to `folder`/`name` (which must not exist),
  // creating the pattern with `manager` first if this run has none; false
  // when there is no copy, in which case nothing is left there.
  bool copyTo(ILocalDatabases* manager, const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    std::error_code failed;
    // Without a pattern folder there is nothing to copy from, and a name with a slash would point
    // into a subfolder of it. An existing target, or one whose state cannot be determined, is left
    // alone.
    if (m_folder.empty() || name.find('/') != std::string::npos || std::filesystem::exists(path, failed) || failed) {
      return false;
    }
    // Keeps out other threads of this process only. Between processes it is the rename in make
    // that lets a pattern appear as a whole file.
    const std::lock_guard<std::mutex> guard(m_lock);
    const std::string pattern = m_folder + "/" + name;
    // The first request for a name finds no pattern and makes it; the second finds it and goes
    // straight to the copy.
    if (!std::filesystem::exists(pattern, failed) && !make(manager, name)) return false;
    if (std::filesystem::copy_file(pattern, path, failed)) return true;
    // A broken copy is removed, so the caller can create a real catalog at the same path.
    std::filesystem::remove(path, failed);
    return false;
  }

 private:
  static std::string madeFolder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string. If it fails,
    // the empty name makes copyTo return false and catalogs are created for real.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-catalog-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
  }

  // Creates and closes the catalog `name` in a folder of its own and then
  // moves it to the pattern's place, so that no case ever copies a
  // half-made file.
  bool make(ILocalDatabases* manager, const std::string& name) {
    // The process ID keeps two processes that make the same pattern at once in separate folders.
    const std::string making = m_folder + "/making-" + std::to_string(getpid());
    const std::string made = making + "/" + name;
    std::error_code failed;
    std::filesystem::create_directory(making, failed);
    CInterfacePtr<IDatabaseClient> client;
    bool closed = false;
    if (!failed && !comFailed(manager->createCatalog(CXString(made.c_str()), &client))) {
      // Only a catalog that closed without failure may become a pattern, as later cases copy its
      // file.
      closed = !comFailed(client->close());
    }
    // Errors from making a pattern are dropped here: the caller falls back to creating the catalog
    // and must not see them as its own.
    uerResetError();
    // Lets go of the client before its file is moved and the folder deleted.
    client = nullptr;
    if (closed) std::filesystem::rename(made, m_folder + "/" + name, failed);
    std::filesystem::remove_all(making, failed);
    // The error code has been overwritten by remove_all, so success is judged by whether the
    // pattern is there.
    return closed && std::filesystem::exists(m_folder + "/" + name, failed);
  }

  // Fixed when the object is built. A forked child inherits this value while its own getpid
  // differs, which is how the destructor tells them apart.
  const pid_t m_owner = getpid();
  const std::string m_folder = madeFolder();
  std::mutex m_lock;
};

// A global, so the folder's name is settled before any case runs and one set of patterns serves
// them all.
CatalogPatterns g_catalogPatterns;

}  // namespace

// Opens the copy if there is one, else creates the catalog at the same path. A failure is recorded
// as a test failure and the returned pointer checked by whoever uses it.
CInterfacePtr<IDatabaseClient> LocalCatalogs::create(const char* name) {
  const std::string path = folder.root() + "/" + name;
  CInterfacePtr<IDatabaseClient> client;
  if (g_catalogPatterns.copyTo(manager, folder.root(), name)) {
    EXPECT_EQ(kcomSuccess, manager->openCatalog(CXString(path.c_str()), 0, &client)) << takeError();
  } else {
    EXPECT_EQ(kcomSuccess, manager->createCatalog(CXString(path.c_str()), &client)) << takeError();
  }
  return client;
}

// Members are built in the order declared, so the library is started and the modules registered
// before the client is made. They go in reverse, the catalog first and the library last.
LocalCatalogScope::LocalCatalogScope() : client(catalogs.create()), catalog(localCatalog(client)) {}

void withServedClient(int id, const std::function<void(ServedLogins&, CatalogClientDouble&)>& body) {
  inChildProcess([&] {
    ServedLogins logins;
    LocalCatalogs catalogs;
    CatalogClientDouble served(catalogs.create());
    // Set before the double is handed out, because it answers IRemoteDatabase only while this is
    // true.
    served.remote = true;
    served.answers = {{"getID", id}};
    // A plain pointer to a local object: nothing may use it after this block.
    logins.root.served = &served;
    body(logins, served);
    // Checked while the double still exists. Whatever body opened must have released it by now.
    EXPECT_EQ(0u, served.held());
  });
}

void withServedCatalog(const std::function<void(ServedLogins&, CatalogClientDouble&)>& prepare,
                       const std::function<void(ServedLogins&, CCatalog*, CatalogClientDouble&)>& body) {
  withServedClient(3, [&](ServedLogins& logins, CatalogClientDouble& served) {
    // Runs before the login, so the opening of the server and the catalog already meets the
    // prepared answers.
    prepare(logins, served);
    CInterfacePtr<CServer> server = logins.open();
    ASSERT_TRUE(server);
    CInterfacePtr<CCatalog> catalog;
    // The ID 3 is the one passed to withServedClient above and the one the disconnect events of
    // the double carry, so all three have to change together.
    ASSERT_EQ(1, server->openCatalog(3, &catalog)) << takeError();
    // Drops an error that may be pending even though opening succeeded, so body starts without
    // one.
    takeError();
    body(logins, catalog, served);
    // Comes before withServedClient checks that no reference to the double is left.
    server->reset();
  });
}

// Takes the address of the double, not the real client, so the catalog's calls pass through the
// double's record and hooks.
DoubledCatalogScope::DoubledCatalogScope() : client(catalogs.create()), catalog(localCatalog(&client)) {}

CInterfacePtr<CCatalog> localCatalog(IDatabaseClient* client) {
  CInterfacePtr<CCatalog> catalog;
  // A null client gives a null catalog without a second failure, as create has already reported
  // the first.
  if (client) {
    EXPECT_EQ(1, CCatalog::newObject(client, &catalog)) << takeError();
  }
  return catalog;
}

CInterfacePtr<IPack> fieldOptions(int languageKind, unsigned language, bool mandatory) {
  CInterfacePtr<IPack> options;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&options));
  options->putLong("MlFT"_4cc, languageKind);
  options->putLong("Lang"_4cc, int(language));
  // The mandatory flag is added to a bit that is always set: fieldOptions(1, 3, true) stores 0x201
  // and fieldOptions(1, 3) stores 0x1.
  options->putLong("fFlg"_4cc, int(0x1 | (mandatory ? 0x200 : 0)));
  return options;
}

// The listener inherits IUnknown through four bases. IUnknown is always answered through the same
// one, since COM identifies an object by that pointer.
tResultCode RecordingListener::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_ICatalogPropertiesListener)
    *out = static_cast<ICatalogPropertiesListener*>(this);
  if (iid == IID_ICatalogConnectionsListener) *out = static_cast<ICatalogConnectionsListener*>(this);
  if (iid == IID_IClosingListener) *out = static_cast<IClosingListener*>(this);
  if (iid == IID_ITableLayoutListener) *out = static_cast<ITableLayoutListener*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

// The lock ends before onEvent runs, so the callback may call events(), which takes the same
// mutex. The result is read last, so a callback can still change the answer to its own event.
tResultCode RecordingListener::logged(long long source, const std::string& event) {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    sources.insert(source);
    m_log->push_back(event);
  }
  if (onEvent) onEvent();
  return result;
}

// Returns a copy made under the lock, which stays unchanged while further events arrive.
std::vector<std::string> RecordingListener::events() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return *m_log;
}

tResultCode RecordingListener::catalogNameChanged(long long source, int32 catalog, CXString name) {
  return logged(source, "catalogNameChanged " + std::to_string(catalog) + " " + utf8Of(name));
}

tResultCode RecordingListener::catalogPropertiesChanged(long long source, int32 catalog) {
  return logged(source, "catalogPropertiesChanged " + std::to_string(catalog));
}

tResultCode RecordingListener::catalogIsDamaged(long long source, int32 catalog) {
  return logged(source, "catalogIsDamaged " + std::to_string(catalog));
}

tResultCode RecordingListener::catalogAccessibilityHasChanged(long long source, int32 catalog, int32 accessible) {
  return logged(source, "catalogAccessibilityHasChanged " + std::to_string(catalog) + " " + std::to_string(accessible));
}

tResultCode RecordingListener::catalogConnectionsChanged(long long source, int32 catalog) {
  return logged(source, "catalogConnectionsChanged " + std::to_string(catalog));
}

tResultCode RecordingListener::hasClosed(long long source, int32 catalog) {
  return logged(source, "hasClosed " + std::to_string(catalog));
}

namespace {

// Gives the three field events one form, event, catalog, table, field UID and number, separated by
// spaces. Tests compare the whole string, so a change here changes their expected text.
std::string fieldEvent(const char* event, int32 catalog, const CXString& table, const _GUID& field, unsigned id) {
  return std::string(event) + " " + std::to_string(catalog) + " " + utf8Of(table) + " " + utf8Of(CXString(field)) +
         " " + std::to_string(id);
}

}  // namespace

tResultCode RecordingListener::fieldAdded(long long source, int32 catalog, const CXString& table, const _GUID& field,
                                          unsigned id) {
  return logged(source, fieldEvent("fieldAdded", catalog, table, field, id));
}

tResultCode RecordingListener::fieldUpdated(long long source, int32 catalog, const CXString& table, const _GUID& field,
                                            unsigned id) {
  return logged(source, fieldEvent("fieldUpdated", catalog, table, field, id));
}

tResultCode RecordingListener::fieldDeleted(long long source, int32 catalog, const CXString& table, const _GUID& field,
                                            unsigned id) {
  return logged(source, fieldEvent("fieldDeleted", catalog, table, field, id));
}

// IPersistence goes straight to the real catalog, so a reference obtained that way is counted
// there and does not show in held(). The other interfaces count on the double.
tResultCode CatalogClientDouble::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDatabaseClient) *out = static_cast<IDatabaseClient*>(this);
  if (iid == IID_IRemoteDatabase && remote) *out = static_cast<IRemoteDatabase*>(this);
  if (iid == IID_IUpdateSource) *out = static_cast<IUpdateSource*>(this);
  // The real catalog's persistence stands for the double's.
  if (iid == IID_IPersistence) return real->QueryInterface(iid, out);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

// Locked because calls can come from several threads at once, as when two threads request a
// layout.
void CatalogClientDouble::record(const std::string& call) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_calls.push_back(call);
}

std::vector<std::string> CatalogClientDouble::calls() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_calls;
}

std::vector<std::string> CatalogClientDouble::callsFrom(size_t from) const {
  std::lock_guard<std::mutex> guard(m_mutex);
  // The start is capped at the end of the list: with five calls recorded, 3 gives the last two and
  // 7 gives none instead of running past the end.
  return {m_calls.begin() + std::min(from, m_calls.size()), m_calls.end()};
}

tResultCode CatalogClientDouble::getConnectionIDs(CStdSet<unsigned>* ids) {
  record("getConnectionIDs");
  ids->clear();
  for (const auto& entry : connections)
    if (!ids->add(entry.first)) return kcomFailure;
  return kcomSuccess;
}

tResultCode CatalogClientDouble::getConnectionDetails(unsigned connectionID, int* known, CXString* loginName,
                                                      CXString* host, int* isAdmin, unsigned* loginTime) {
  record("getConnectionDetails " + std::to_string(connectionID));
  const auto found = connections.find(connectionID);
  *known = found != connections.end();
  // An unknown connection is a successful answer with known set to 0; the other out-parameters are
  // then left untouched.
  if (!*known) return kcomSuccess;
  *loginName = found->second.user.c_str();
  *host = found->second.host.c_str();
  *isAdmin = found->second.administrator;
  *loginTime = found->second.loginTime;
  return kcomSuccess;
}

tResultCode CatalogClientDouble::disconnectClient(unsigned connectionID, unsigned seconds, const CXString& message) {
  record("disconnectClient " + std::to_string(connectionID) + " " + std::to_string(seconds) + " " + utf8Of(message));
  // The call has been recorded by now, so a refused attempt still shows in calls(), but it fires
  // no event.
  if (failing.count("disconnectClient")) return kcomFailure;
  // Only announces a change: the connections map keeps its entries, and a case that wants one gone
  // has to erase it.
  m_connections.notifyCatalogConnectionsChanged(this, 3);
  return kcomSuccess;
}

tResultCode CatalogClientDouble::disconnectClients(unsigned seconds, const CXString& message) {
  record("disconnectClients " + std::to_string(seconds) + " " + utf8Of(message));
  if (failing.count("disconnectClients")) return kcomFailure;
  m_connections.notifyCatalogConnectionsChanged(this, 3);
  return kcomSuccess;
}

// Unlike the two disconnects, this does not look at failing and fires no event.
tResultCode CatalogClientDouble::closeDatabaseAtServer(unsigned seconds, const CXString& message) {
  record("closeDatabaseAtServer " + std::to_string(seconds) + " " + utf8Of(message));
  return kcomSuccess;
}

namespace {

std::string channelName(const _GUID& iid) {
  if (iid == IID_IClosingListener) return "closing";
  if (iid == IID_ICatalogPropertiesListener) return "properties";
  if (iid == IID_ICatalogConnectionsListener) return "connections";
  return "other";
}

}  // namespace

// Takes the relay off the real catalog, which may live on and would otherwise keep a pointer into
// the destroyed double.
CatalogClientDouble::~CatalogClientDouble() { relay(false); }

// The double's channel of `iid`, null for an interface it has none of.
CUpdateSource* CatalogClientDouble::channelOf(const _GUID& iid) {
  if (iid == IID_IClosingListener) return &m_closing;
  if (iid == IID_ICatalogPropertiesListener) return &m_properties;
  if (iid == IID_ICatalogConnectionsListener) return &m_connections;
  return nullptr;
}

// The first registration of any kind also starts the relay, before the listener joins its channel.
// An interface without a channel is answered with success, though nothing is stored for it.
tResultCode CatalogClientDouble::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  record("registerUpdateInterface " + channelName(iid));
  relay(true);
  CUpdateSource* const channel = channelOf(iid);
  return !channel || channel->registerUpdateInterface(listener) ? kcomSuccess : kcomFailure;
}

// Removing the last listener does not stop the relay; it stays registered until the double is
// destroyed.
tResultCode CatalogClientDouble::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  record("unregisterUpdateInterface " + channelName(iid));
  CUpdateSource* const channel = channelOf(iid);
  if (channel) channel->unregisterUpdateInterface(listener);
  return kcomSuccess;
}

void CatalogClientDouble::relay(bool listen) {
  if (m_relaying == listen) return;
  CInterfacePtr<IUpdateSource> source;
  // Leaves m_relaying as it was, so the next registration tries again.
  if (comFailed(real->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)))) return;
  m_relaying = listen;
  // Choosing the member function once keeps both directions on the same two interfaces, so
  // whatever is registered is also unregistered. Connection events are not relayed; they come from
  // the double's own disconnects.
  const auto change = listen ? &IUpdateSource::registerUpdateInterface : &IUpdateSource::unregisterUpdateInterface;
  (source->*change)(IID_IClosingListener, static_cast<IClosingListener*>(&m_relay));
  (source->*change)(IID_ICatalogPropertiesListener, static_cast<ICatalogPropertiesListener*>(&m_relay));
}

// Hands out pointers without AddRef: the relay is a member that lives as long as the double, and
// its counts are constants.
tResultCode CatalogClientDouble::Relay::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IClosingListener) *out = static_cast<IClosingListener*>(this);
  if (iid == IID_ICatalogPropertiesListener) *out = static_cast<ICatalogPropertiesListener*>(this);
  return *out ? kcomSuccess : kcomNoInterface;
}

// The real source is dropped and the double passed in its place, so listeners see events from the
// client they registered with. The other relay methods do the same.
tResultCode CatalogClientDouble::Relay::hasClosed(long long, int32 catalog) {
  m_owner->m_closing.notifyHasClosed(m_owner, catalog);
  return kcomSuccess;
}

tResultCode CatalogClientDouble::Relay::catalogNameChanged(long long, int32 catalog, CXString name) {
  m_owner->m_properties.notifyCatalogNameChanged(m_owner, catalog, name);
  return kcomSuccess;
}

tResultCode CatalogClientDouble::Relay::catalogPropertiesChanged(long long, int32 catalog) {
  m_owner->m_properties.notifyCatalogPropertiesChanged(m_owner, catalog);
  return kcomSuccess;
}

tResultCode CatalogClientDouble::Relay::catalogIsDamaged(long long, int32 catalog) {
  m_owner->m_properties.notifyCatalogIsDamaged(m_owner, catalog);
  return kcomSuccess;
}

tResultCode CatalogClientDouble::Relay::catalogAccessibilityHasChanged(long long, int32 catalog, int32 accessible) {
  m_owner->m_properties.notifyCatalogAccessibilityHasChanged(m_owner, catalog, accessible);
  return kcomSuccess;
}
