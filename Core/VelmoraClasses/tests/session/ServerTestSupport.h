// What the server-connection tests share: the root proxy of a catalog
// server and the client of a served catalog as a login reaches them, both
// recording every call in the login's script (LoginScript.h) together with
// the connection manager and user-information doubles of the fixture
// modules, and a started library whose logins reach that root.

#ifndef VELMORA_CLASSES_TESTS_SERVER_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_SERVER_TEST_SUPPORT_H

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "notifications/AuthenticationManagerDouble.h"
#include "CInterfacePtr.h"
#include "CServer.h"
#include "IDatabaseClient.h"
#include "IServerInfo.h"
#include "LoginScript.h"
#include "session/SessionTestSupport.h"
#include "intf_IUpdateSource.h"

// A served catalog's client, recording "client.close" and
// "client.closeDatabaseAtServer <time> <message>" (its other operations
// fail as not implemented); it answers IRemoteDatabase unless `remote` is
// cleared.
class DatabaseClientDouble : public IDatabaseClient, public IRemoteDatabase {
 public:
  explicit DatabaseClientDouble(tLoginScript* script) : m_script(script) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }
  tResultCode close() override { return m_script->call("client.close"); }
#define DATABASE_CLIENT_DOUBLE_LEAVES_OUT(name, parameters, arguments) \
  tResultCode name parameters override { return kcomNotImplemented; }
  IDATABASECLIENT_CATALOG_OPERATIONS(DATABASE_CLIENT_DOUBLE_LEAVES_OUT)
  IDATABASECLIENT_CONTENT_OPERATIONS(DATABASE_CLIENT_DOUBLE_LEAVES_OUT)
  DATABASE_CLIENT_DOUBLE_LEAVES_OUT(sendServerModuleMessage,
                                    (const CXString&, const CStdArray<unsigned char>&, CStdArray<unsigned char>*), ())
#undef DATABASE_CLIENT_DOUBLE_LEAVES_OUT
  tResultCode closeDatabaseAtServer(unsigned disconnectTime, const CXString& message) override;
  // The connection administration is not asked of this client.
  tResultCode getConnectionIDs(CStdSet<unsigned>*) override { return kcomNotImplemented; }
  tResultCode getConnectionDetails(unsigned, int*, CXString*, CXString*, int*, unsigned*) override {
    return kcomNotImplemented;
  }
  tResultCode disconnectClient(unsigned, unsigned, const CXString&) override { return kcomNotImplemented; }
  tResultCode disconnectClients(unsigned, const CXString&) override { return kcomNotImplemented; }

  // References beyond the owner's.
  u32 held() const { return m_count - 1; }

  bool remote = true;

 private:
  tLoginScript* const m_script;
  u32 m_count = 1;
};

// The root proxy: ServerDouble's options and user context, and every other
// operation recorded with its arguments, failing when the script says so.
// It answers IServerInfo and IUpdateSource (activity listeners only), and
// hands out a new user administration for each getAuthenticationManager.
class ServerRoot : public ServerDouble, public IServerInfo, public IUpdateSource {
 public:
  explicit ServerRoot(tLoginScript* script) : client(script), m_script(script) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ServerDouble::AddRef(); }
  u32 Release() override { return ServerDouble::Release(); }

  tResultCode isAlive() override { return m_script->call("isAlive"); }
  tResultCode close() override { return m_script->call("close"); }
  tResultCode getCatalogIDs(int onlyShared, int onlyWebShared, CStdSet<int>* ids) override;
  tResultCode getCatalogInfo(int id, CXString* name, CXString* location, int* shared, int* webShared, int* damaged,
                             int* canMigrate) override;
  tResultCode getCatalogDescription(int id, unsigned language, CXString* displayName, CXString* description) override;
  tResultCode findCatalogID(const CXString& name, int* id) override;
  tResultCode findCatalogID(IPack* reference, int* id) override;
  tResultCode findCatalogIDByLocation(const CXString& location, int* id) override;
  tResultCode openCatalog(int id, IDatabaseClient** opened) override;
  tResultCode addNewCatalog(const CXString& selector, const CXString& location, int* id) override;
  tResultCode addExistingCatalog(const CXString& selector, const CXString& location, int* id) override;
  tResultCode addClonedCatalog(int sourceID, const CXString& selector, const CXString& location, int* id) override;
  tResultCode copyCatalog(int id, const CXString& selector, const CXString& location, IProgress* progress) override;
  tResultCode createSuperCollection(const CXString& table, ISuperCollectionClient** collection) override;
  tResultCode getAuthenticationManager(IAuthenticationManager** manager) override;
  tResultCode setSharing(int id, int shared, int webShared) override;
  tResultCode connectedAsAdmin(int* answer) override;
  tResultCode rememberUserInfo(IUserInfo* user) override;
  tResultCode changePassword(const CXString* oldPassword, const CXString* newPassword) override;
  // The reply: the module's bytes in `moduleReplies`, else the number of
  // replies sent so far, then the request's bytes.
  tResultCode sendServerModuleMessage(const CXString& messageID, const CStdArray<unsigned char>& request,
                                      CStdArray<unsigned char>* reply) override;
  tResultCode forceCloseConnection() override { return m_script->call("forceCloseConnection"); }
  tResultCode getBaseWebURLs(IPack** urls) override;
  tResultCode getContentOfVersionsTxt(CXString* text) override;
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;

  // An activity event of the server, with `source` as its identifier.
  void fireActivity(long long source, double activity);

  // What connectedAsAdmin answers.
  int admin = 0;
  // The catalogs: their IDs, and the name getCatalogInfo gives each.
  std::set<int> catalogIDs = {3, 5};
  const char* catalogName = "Pictures";
  // The catalog locations findCatalogIDByLocation knows, with their IDs;
  // while there are none it answers 7 for any location.
  std::map<std::string, int> catalogLocations;
  // Whether the root answers IServerInfo.
  bool tellsInfo = true;
  std::vector<IUnknown*> activityListeners;
  DatabaseClientDouble client;
  // When set, openCatalog hands this client out in place of `client`.
  IDatabaseClient* served = nullptr;
  // Clients of single catalogs by ID, handed out before `served`.
  std::map<int, IDatabaseClient*> servedByID;
  // When set, createSuperCollection hands this component out (with a
  // reference); otherwise none.
  ISuperCollectionClient* superCollection = nullptr;
  // The sharing flags getCatalogInfo gives every catalog.
  int shared = 0;
  int webShared = 0;
  // The user administrations handed out, in order.
  std::deque<AuthenticationManagerDouble> authentications;
  // Scripted replies of server modules, by module ID.
  std::map<std::string, std::vector<unsigned char>> moduleReplies;

 private:
  tLoginScript* const m_script;
  unsigned char m_replies = 0;
};

// A started library whose logins reach `root`, all doubles recording in
// `script`. Ends the serving before the library stops.
class ServedLogins {
 public:
  ServedLogins();
  ~ServedLogins();
  ServedLogins(const ServedLogins&) = delete;
  ServedLogins& operator=(const ServedLogins&) = delete;

  // A connection of "clerk" to "server.example:9287"; fails the test when
  // it cannot be made.
  CInterfacePtr<CServer> open();

  StartedLibrary library;
  tLoginScript script;
  ServerRoot root{&script};

 private:
  void serve(tLoginScript* script);
};

// The login address and credentials of ServedLogins::open.
inline constexpr char kServerAddress[] = "server.example:9287";
inline constexpr char kLogin[] = "clerk";
inline constexpr char kPassword[] = "s3cret";

// Runs `body` in a child process of its own with a connection of
// ServedLogins::open, made once `prepare` has set up the doubles; the
// thread has no error when `body` starts.
void withConnection(const std::function<void(ServedLogins&)>& prepare,
                    const std::function<void(ServedLogins&, CServer*)>& body);
void withConnection(const std::function<void(ServedLogins&, CServer*)>& body);

// The script's calls from `from` on, each "setGUID <identifier>" as
// "setGUID".
std::vector<std::string> callsFrom(const tLoginScript& script, size_t from = 0);

#endif  // VELMORA_CLASSES_TESTS_SERVER_TEST_SUPPORT_H
