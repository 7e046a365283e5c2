// IDBManagerServer: how the host of a catalog server drives the server root
// (initialize, startup, shutdown, then shutdownComplete until done), and
// what the engine and the server modules ask of the root: its open
// catalogs and the table transactions through which the plug-ins hear of
// table changes. A session context hands the root out
// (ISessionContext::getDBManagerServer).
//
// Every operation returns 0 on success and a failing result code with the
// error recorded otherwise. The slot order below is the interface's
// contract.

#ifndef I_DB_MANAGER_SERVER_H
#define I_DB_MANAGER_SERVER_H

#include "IUnknown.h"

class CXString;
class IDatabase;
class ITable;
class ITableTransactionInternal;

// {D3C25062-BA82-11D2-A761-0000C000CDD3}
inline constexpr _GUID IID_IDBManagerServer = {
    0xD3C25062, 0xBA82, 0x11D2, {0xA7, 0x61, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

// The file beside the catalog list (in the configuration folder) whose claim
// (ofiClaims.h) the running server of an installation holds: the list is
// then its alone, and a second server does not start.
inline constexpr char kdbmCatalogListClaimFile[] = "databases.xml.lock";

// How the catalogs close at shutdown: at once after letting their engines
// finish (0), or after warning their clients and waiting for them to go
// (1); any other mode closes them at once without the pause.
enum tShutdownMode : int { kShutdownImmediate = 0, kShutdownDelayed = 1 };
// Why the server shuts down, passed through to the clients' close notice.
typedef int tShutdownReason;

class IDBManagerServer : public IUnknown {
 public:
  // Takes the session's options store and application environment and
  // starts the backup thread.
  virtual tResultCode initialize() = 0;
  // Loads the server plug-ins on a server and reopens the published
  // catalogs.
  virtual tResultCode startup() = 0;
  virtual tResultCode shutdown(tShutdownMode mode, tShutdownReason reason) = 0;
  // *done 1 once no catalog is left and the backup thread has ended.
  virtual tResultCode shutdownComplete(int* done) = 0;
  // Adds a catalog to the published list for the next start-up, without
  // opening it.
  virtual tResultCode appendDatabaseToDatabasesXml(const CXString& location, const _GUID& selectorClassID, int shared,
                                                   int webShared) = 0;
  // The open engine database of the served catalog `catalogID`, with a
  // reference.
  virtual tResultCode getDatabase(int catalogID, IDatabase** database) = 0;
  // The table-transaction object of the table `name` (`table`) of a served
  // catalog, with a reference; null (and success) while no plug-in takes
  // part in transactions.
  virtual tResultCode createTableTransactions(IDatabase* database, const CXString& name, ITable* table,
                                              ITableTransactionInternal** transactions) = 0;
  // The authenticator's per-run session ID; fails without users catalog.
  virtual tResultCode getAuthenticatorSessionUID(_GUID* uid) = 0;

 protected:
  ~IDBManagerServer() = default;
};

#endif  // I_DB_MANAGER_SERVER_H
