// What the catalog and layout tests share: real local catalogs, made by the
// in-process local catalog manager (the built VelmoraComponents module over
// the built engine module) in a test folder, the engine table behind a
// local catalog's table for changes the engine announces (EngineTables.h),
// and a catalog client double that forwards IDatabaseClient to a real local
// catalog, records the calls, overrides the answers a case needs and relays
// the catalog's events with itself as the source; its persistence is the
// real catalog's. With `remote` set the double is the client of a served
// catalog too: it answers IRemoteDatabase from its own table of connections
// and records the disconnects, after which its connections have changed; a
// catalog server double hands it out (ServerRoot::served).

#ifndef VELMORA_CLASSES_TESTS_LOCAL_CATALOG_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_LOCAL_CATALOG_TEST_SUPPORT_H

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "CXString.h"
#include "CatalogConnectionsListener.h"
#include "CatalogPropertiesListener.h"
#include "ClosingListener.h"
#include "IDatabase.h"
#include "IDatabaseClient.h"
#include "ILocalDatabases.h"
#include "IPack.h"
#include "ITable.h"
#include "catalogs/EngineTables.h"
#include "session/ServerTestSupport.h"
#include "session/SessionTestSupport.h"
#include "TestFolder.h"
#include "intf_ITableLayoutListener.h"
#include "intf_IUpdateSource.h"

// Registers the engine and the in-process catalog clients from their built
// modules and makes the local catalog manager; catalogs live in `folder`.
class LocalCatalogs {
 public:
  LocalCatalogs();
  ~LocalCatalogs();
  LocalCatalogs(const LocalCatalogs&) = delete;
  LocalCatalogs& operator=(const LocalCatalogs&) = delete;

  // A new catalog file `name` of the folder, opened; fails the test when
  // it cannot be made. It is a copy of the catalog the manager created
  // under the same name the first time a case asked for one in this run
  // (LocalCatalogTestSupport.cpp says why), else created for real.
  CInterfacePtr<IDatabaseClient> create(const char* name = "Photos.vkf");

  TestFolder folder;
  CInterfacePtr<ILocalDatabases> manager;
};

class CatalogClientDouble;

// A started library with a catalog object over a new local catalog file.
struct LocalCatalogScope {
  LocalCatalogScope();

  StartedLibrary library;
  LocalCatalogs catalogs;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CCatalog> catalog;
};

// Runs `body` in a child process with logins served by the doubles
// (ServedLogins), whose server hands out `served` for every catalog it
// opens: a remote catalog client double over a new local catalog answering
// the ID `id`. Expects the double to be let go of at the end.
void withServedClient(int id, const std::function<void(ServedLogins&, CatalogClientDouble&)>& body);

// Runs `body` in a child process with the catalog 3 of a server connection
// (ServedLogins), whose client is `served`: a remote catalog client double
// over a new local catalog answering the ID 3. `prepare` sets the doubles
// up before the login.
void withServedCatalog(const std::function<void(ServedLogins&, CatalogClientDouble&)>& prepare,
                       const std::function<void(ServedLogins&, CCatalog*, CatalogClientDouble&)>& body);

// A catalog object over `client`, made in the local session.
CInterfacePtr<CCatalog> localCatalog(IDatabaseClient* client);

// Field options: the multiple-languages kind and language, and the
// mandatory flag.
CInterfacePtr<IPack> fieldOptions(int languageKind, unsigned language, bool mandatory = false);

// A listener of every catalog and layout channel: it logs each event as
// "<event> <catalog>[ <argument>...]" with its source, answers `result`
// and then runs `onEvent`.
class RecordingListener : public ICatalogPropertiesListener,
                          public ICatalogConnectionsListener,
                          public IClosingListener,
                          public ITableLayoutListener {
 public:
  explicit RecordingListener(std::vector<std::string>* sharedLog = nullptr) : m_log(sharedLog ? sharedLog : &log) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  tResultCode catalogNameChanged(long long source, int32 catalog, CXString name) override;
  tResultCode catalogPropertiesChanged(long long source, int32 catalog) override;
  tResultCode catalogIsDamaged(long long source, int32 catalog) override;
  tResultCode catalogAccessibilityHasChanged(long long source, int32 catalog, int32 accessible) override;
  tResultCode catalogConnectionsChanged(long long source, int32 catalog) override;
  tResultCode hasClosed(long long source, int32 catalog) override;
  tResultCode fieldAdded(long long source, int32 catalog, const CXString& table, const _GUID& field,
                         unsigned fieldNumber) override;
  tResultCode fieldUpdated(long long source, int32 catalog, const CXString& table, const _GUID& field,
                           unsigned fieldNumber) override;
  tResultCode fieldDeleted(long long source, int32 catalog, const CXString& table, const _GUID& field,
                           unsigned fieldNumber) override;

  // The listener as the interface `Interface`, for registering.
  template <class Interface>
  IUnknown* as() {
    return static_cast<Interface*>(this);
  }
  std::vector<std::string> events() const;
  // References beyond the owner's.
  u32 held() const { return m_count - 1; }

  std::vector<std::string> log;
  std::set<long long> sources;
  tResultCode result = kcomSuccess;
  std::function<void()> onEvent;

 private:
  tResultCode logged(long long source, const std::string& event);

  std::atomic<u32> m_count{1};
  mutable std::mutex m_mutex;
  std::vector<std::string>* m_log;
};

// One connection of a served catalog as IRemoteDatabase describes it.
struct tConnection {
  std::string user;
  std::string host;
  int administrator;
  unsigned loginTime;
};

class CatalogClientDouble : public IDatabaseClient, public IRemoteDatabase, public IUpdateSource {
 public:
  explicit CatalogClientDouble(IDatabaseClient* catalog) : real(catalog), m_relay(this) {}
  ~CatalogClientDouble();

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

#define CATALOG_CLIENT_DOUBLE_FORWARD(name, params, args)                    \
  tResultCode name params override {                                         \
    return forward(                                                          \
        #name, [&] { return real->name args; }, std::forward_as_tuple args); \
  }
  IDATABASECLIENT_OPERATIONS(CATALOG_CLIENT_DOUBLE_FORWARD)
#undef CATALOG_CLIENT_DOUBLE_FORWARD

  tResultCode getConnectionIDs(CStdSet<unsigned>* ids) override;
  tResultCode getConnectionDetails(unsigned connectionID, int* known, CXString* loginName, CXString* host, int* isAdmin,
                                   unsigned* loginTime) override;
  tResultCode disconnectClient(unsigned connectionID, unsigned seconds, const CXString& message) override;
  tResultCode disconnectClients(unsigned seconds, const CXString& message) override;
  tResultCode closeDatabaseAtServer(unsigned seconds, const CXString& message) override;

  // The double's own channels of closing, property and connection events;
  // the first registration makes it listen to the real catalog. Each is
  // recorded as "registerUpdateInterface <listener interface>" (and
  // "unregister...") with the interface named "closing", "properties",
  // "connections" or "other".
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;

  // The calls made, by operation name ("disconnectClient 4 30 Bye" for the
  // administration calls), in order.
  std::vector<std::string> calls() const;
  // The calls from position `from` on.
  std::vector<std::string> callsFrom(size_t from) const;
  // References beyond the owner's.
  u32 held() const { return m_count - 1; }

  CInterfacePtr<IDatabaseClient> real;
  bool remote = false;
  // Operations that fail, respectively succeed, without asking the real
  // catalog.
  std::set<std::string> failing;
  std::set<std::string> succeeding;
  // Answers of operations whose first argument is an int out-parameter
  // (isReadOnly, canRebuild...), given without asking the real catalog.
  std::map<std::string, int> answers;
  std::map<unsigned, tConnection> connections;
  // Runs with the name of every IDatabaseClient call before it is answered.
  std::function<void(const std::string&)> beforeCall;

 private:
  void record(const std::string& call);
  template <class Call, class... Args>
  tResultCode forward(const char* name, Call call, const std::tuple<Args...>& args);

  // Fires the real catalog's events again on the double's channels.
  class Relay : public IClosingListener, public ICatalogPropertiesListener {
   public:
    explicit Relay(CatalogClientDouble* owner) : m_owner(owner) {}
    tResultCode QueryInterface(const _GUID& iid, void** out) override;
    u32 AddRef() override { return 2; }
    u32 Release() override { return 1; }
    tResultCode hasClosed(long long source, int32 catalog) override;
    tResultCode catalogNameChanged(long long source, int32 catalog, CXString name) override;
    tResultCode catalogPropertiesChanged(long long source, int32 catalog) override;
    tResultCode catalogIsDamaged(long long source, int32 catalog) override;
    tResultCode catalogAccessibilityHasChanged(long long source, int32 catalog, int32 accessible) override;

   private:
    CatalogClientDouble* const m_owner;
  };

  // Registers or unregisters the relay with the real catalog's channels.
  void relay(bool listen);
  CUpdateSource* channelOf(const _GUID& iid);

  std::atomic<u32> m_count{1};
  mutable std::mutex m_mutex;
  std::vector<std::string> m_calls;
  Relay m_relay;
  bool m_relaying = false;
  CUpdateSourceClosing<CatalogClientDouble> m_closing;
  CUpdateSourceCatalogProperties<CatalogClientDouble> m_properties;
  CUpdateSourceCatalogConnections<CatalogClientDouble> m_connections;
};

template <class Call, class... Args>
tResultCode CatalogClientDouble::forward(const char* name, Call call, const std::tuple<Args...>& args) {
  record(name);
  if (beforeCall) beforeCall(name);
  if (failing.count(name)) return kcomFailure;
  if (succeeding.count(name)) return kcomSuccess;
  if constexpr (sizeof...(Args) == 1 &&
                std::is_same_v<std::remove_cvref_t<std::tuple_element_t<0, std::tuple<Args..., void*>>>, int*>) {
    const auto answer = answers.find(name);
    if (answer != answers.end()) {
      *std::get<0>(args) = answer->second;
      return kcomSuccess;
    }
  }
  return call();
}

// A started library with a catalog object over the catalog client double
// of a new local catalog file.
struct DoubledCatalogScope {
  DoubledCatalogScope();

  StartedLibrary library;
  LocalCatalogs catalogs;
  CatalogClientDouble client;
  CInterfacePtr<CCatalog> catalog;
};

#endif  // VELMORA_CLASSES_TESTS_LOCAL_CATALOG_TEST_SUPPORT_H
