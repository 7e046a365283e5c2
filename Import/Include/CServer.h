// CServer: the client side of one login to a catalog server. openConnection
// logs a user in through the process's connection manager (CVelmora.h) and
// makes the remote session (CVelmoraSession.h) through which options, the
// user context and the server's catalogs are reached.
//
// A connection holds the login's user information, the session, the server
// root's proxy (IServerDatabases.h), the catalogs opened through it (one
// object per catalog ID) and the replies of cached module messages. Every
// operation takes the members it needs with checkConsistency, so on a
// connection that never logged in or has been reset it fails with error 54;
// the lock guards only the members and is never held while the server, the
// connection manager or the session is called.
//
// Activity events of the server are fired again to the connection's own
// IActivityListener listeners with the connection as source; the connection
// listens to the proxy only while it has such a listener.
//
// Counted through the object heap (type "Server"). Operations return 1 on
// success and 0 on failure, with the error on the calling thread;
// out-parameters get one added reference.

#ifndef C_SERVER_H
#define C_SERVER_H

#include <type_traits>

#include "ActivityListener.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CStdArray.h"
#include "CStdMap.h"
#include "CStdPtrMap.h"
#include "CStdPtrVector.h"
#include "CStdSet.h"
#include "CUpdateSourceBase.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "IServerDatabases.h"
#include "IUserInfo.h"
#include "updProductInfo.h"

class CAuthenticationManager;
class CCatalog;
class CMultiCategoryItemCollection;
class CMultiItemCollection;
class CMultiRecordItemCollection;
class CUserContext;
class IConnectionManager;
class IPack;
class IProgress;
class IServerInfo;
class ISuperCollectionClient;

// The product information of the Java bridge, by which a login knows that
// it runs in the bridge: there every login gets a client identifier of its
// own.
struct tProductIdentity {
  const char* name;
  u16 kind;
};
inline constexpr tProductIdentity kJavaBridgeProduct = {"VelmoraJavaClasses", kupdKindDesktopClient};

// Message IDs that begin with this marker are answered once per connection:
// the 38 characters after it name the module message sent, and the rest of
// the ID only tells cached replies apart.
inline constexpr char kCachedModuleMessageMarker[] = "{88C6A17D-6D6C-456c-B138-6DA93350D449}";

class CServer : public virtual CObjectHeap, public CUpdateSourceBase, private CActivityListener {
 public:
  // Logs in as `login` at `address`; without `clientID` the process's client
  // identifier is sent (a new one for each login in the Java bridge). The
  // caller gets the one reference of the connection. A failed login leaves
  // the error of the step that failed.
  static int openConnection(const CXString& address, const CXString& login, const CXString& password,
                            const CXString* clientID, CServer** server);
  // Logs in as `login` at `address` with a one-time ticket of the server's
  // port (IHTTPService.h) in place of the password: the web service of a
  // server process logs so the users whose logins its port checked in to
  // that port. Every login gets a client identifier of its own.
  static int openConnectionWithTicket(const CXString& address, const CXString& login, const CXString& ticket,
                                      CServer** server);
  // Logs in once with a change-password command and closes the connection
  // again, whether or not that succeeded.
  static int changePassword(const CXString& address, const CXString& login, const CXString& oldPassword,
                            const CXString& newPassword);

  ~CServer() override;

  // The login: fills a new user information (with the change-password
  // command when `newPassword` is given), connects, records whether the user
  // is an administrator and makes the remote session.
  int initialize(const CXString& address, const CXString& login, const CXString& password, const CXString* clientID,
                 const CXString* newPassword);
  // Hands out the requested members (each may be null), in this order,
  // stopping with error 54 at the first missing one.
  int checkConsistency(CVelmoraSession** session, IUserInfo** userInfo, IServerDatabases** server);
  int getVelmoraSession(CVelmoraSession** session);
  int getParent(CVelmoraSession** session);
  // The address the user logged in at.
  int getServerAddress(CXString* address);
  // Asks the server whether the connection still works, with errors
  // silenced. Fails without an error, leaving `alive` unwritten, only when
  // the connection has no proxy.
  int isAlive(int* alive);
  int forceCloseConnection();
  int changePassword(const CXString& oldPassword, const CXString& newPassword);
  // Sends a module message. IDs with kCachedModuleMessageMarker are sent
  // shortened and their replies kept until reset; a cached reply is handed
  // out without asking the server, whatever the request.
  int sendServerModuleMessage(const CXString& messageID, const CStdArray<unsigned char>& request,
                              CStdArray<unsigned char>* reply);
  // No remote file chooser exists: `chosen` is 0; succeeds while the
  // connection is complete.
  int showRemoteFileChooser(const CXString& title, const CXString& startPath, int* chosen, CXString* path);
  int getAuthenticationManager(CAuthenticationManager** manager);
  int getBaseWebURLs(IPack** urls);
  int getContentOfVersionsTxt(CXString* text);

  // The server's catalogs; the listing, information and find operations
  // are the proxy's.
  int getCatalogIDs(int onlyShared, int onlyWebShared, CStdSet<int>* ids);
  // Any out-parameter may be null.
  int getCatalogInfo(int id, CXString* name, CXString* location, int* shared, int* webShared, int* damaged,
                     int* canMigrate);
  int getCatalogDescription(int id, unsigned language, CXString* displayName, CXString* description);
  int findCatalogID(const CXString& name, int* id);
  int findCatalogID(IPack* reference, int* id);
  int findCatalogIDByLocation(const CXString& location, int* id);
  // The catalog of `id`: the object this connection opened before, else a
  // new one, kept for later calls.
  int openCatalog(int id, CCatalog** catalog);
  // The administration of catalogs: administrators only (error 45223 before
  // the server is asked).
  int addNewCatalog(const CXString& selector, const CXString& location, int* id);
  int addExistingCatalog(const CXString& selector, const CXString& location, int* id);
  int addClonedCatalog(int sourceID, const CXString& selector, const CXString& location, int* id);
  int copyCatalog(int id, const CXString& selector, const CXString& location, IProgress* progress);
  // Closes the catalog at the server, disconnecting its clients with
  // `message`; the catalog's client is closed whatever the server answered.
  int removeCatalog(int id, unsigned disconnectTime, const CXString& message);
  // Needs "$ModifyCatalogSettings" on the catalog (error 22 naming it).
  int setSharing(int id, int shared, int webShared);
  // Empty collections over several of the server's catalogs.
  int newMultiRecordItemCollection(CMultiRecordItemCollection** collection);
  int newMultiCategoryItemCollection(CMultiCategoryItemCollection** collection);
  // "AssetRecords" and "Categories" (exactly) give the two forms above.
  int newMultiItemCollection(const CXString& table, CMultiItemCollection** collection);
  // The user's collection set `name` over the server's catalogs, leaving
  // out those that are damaged or not accessible; `allAvailable` (may be
  // null) tells whether none was left out.
  int openMultiRecordItemCollection(const CXString& name, CMultiRecordItemCollection** collection, int* allAvailable);
  // The names of the user's own collection sets.
  int getCollectionNames(CStdSet<CXString>* names);

  // Listeners of IActivityListener; registration for any other interface
  // succeeds and does nothing.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  // An activity event of the proxy, fired again with this connection as
  // the source.
  int activityChanged(long long source, double activity) override;

  // Drops every member: cached replies, catalogs, the proxy (closed), the
  // user information and the session.
  void reset() override;
  // Lets go of what refers back to the connection: the proxy's hold on its
  // listener and the catalogs.
  void clearChildren() override;

  int hashCode() const;
  int equals(const CServer* other) const { return other == this; }

  static long long g_UpdateSourceList[];

 private:
  CServer();

  static int newObject(CServer** server);
  // The steps of the login, each with what the earlier ones made.
  int makeUserInfo(const CXString& address, const CXString& login, const CXString& password, const CXString& clientID,
                   const CXString* newPassword, IUserInfo** user);
  int connect(IConnectionManager* manager, const CXString& address, IUserInfo* user, IServerDatabases** server);
  static int storeNewPassword(IUserInfo* user, const CXString& newPassword);
  static int logIn(IServerDatabases* server, IUserInfo* user);
  int enterSession(IServerDatabases* server, IUserInfo* user);
  // Sets a member under the lock; its old value is released after it.
  template <class Member>
  void replaceMember(CInterfacePtr<Member>& member, std::type_identity_t<Member>* value);
  // One step of checkConsistency: false when a requested member is missing.
  template <class Member>
  static bool handOut(const CInterfacePtr<Member>& member, Member** out);
  // checkConsistency for the proxy, then `call` with it, whose result code
  // is the outcome.
  template <class Call>
  int askProxy(Call call);
  // The proxy, or none, without recording an error.
  CInterfacePtr<IServerDatabases> proxy();
  int serverInfo(IServerInfo** info);
  // Whether the reply of `key` is cached (`cached`), and when it is, a copy
  // in `reply`.
  int cachedReply(const CXString& key, CStdArray<unsigned char>* reply, int* cached);
  int keepReply(const CXString& key, const CStdArray<unsigned char>& reply);
  void dropReplies();
  void dropCatalogs(CStdPtrVector<CCatalog*>* keep);
  // checkConsistency for the session, then the server's collection client
  // of `table`.
  int superCollection(const CXString& table, CVelmoraSession** session, ISuperCollectionClient** client);
  // Opens `id` for `collection` and adds its empty record collection when
  // the catalog is accessible and not damaged (`added`).
  int addCatalogRecords(CMultiRecordItemCollection* collection, int id, int* added);
  // Fails with 45223 unless the session's user is an administrator.
  int checkForBeingAdmin();
  // The session's user context, or the server proxy with it.
  int userContext(CUserContext** context);

  CCthSimpleLock m_lock;
  CInterfacePtr<IUserInfo> m_userInfo;
  CInterfacePtr<CVelmoraSession> m_session;
  CInterfacePtr<IServerDatabases> m_server;
  CStdPtrMap<int, CCatalog*> m_catalogs;
  CStdMap<CXString, CStdArray<unsigned char>*> m_replies;
  CUpdateSourceActivity<CServer> m_activity;
  // The login's password is a ticket (openConnectionWithTicket).
  bool m_withTicket = false;
};

template <class Call>
int CServer::askProxy(Call call) {
  CInterfacePtr<IServerDatabases> server;
  return checkConsistency(nullptr, nullptr, &server) && !comFailed(call(static_cast<IServerDatabases*>(server)));
}

#endif  // C_SERVER_H
