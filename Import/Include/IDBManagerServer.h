// IDBManagerServer: the catalog server's manager of served catalogs, as a
// session context hands it out (ISessionContext::getDBManagerServer) and as
// the server root passes itself to the server modules. Only what the engine
// and the server modules ask of it; the rest comes with the catalog server.

#ifndef I_DB_MANAGER_SERVER_H
#define I_DB_MANAGER_SERVER_H

#include "IUnknown.h"

class CXString;
class IDatabase;
class ITable;
class ITableTransactionInternal;

// {EA9E6B25-74CF-4F57-B2F5-15AA2359F275}
inline constexpr _GUID IID_IDBManagerServer = {
    0xEA9E6B25, 0x74CF, 0x4F57, {0xB2, 0xF5, 0x15, 0xAA, 0x23, 0x59, 0xF2, 0x75}};

class IDBManagerServer : public IUnknown {
 public:
  // The table-transaction object of the table `name` (`table`) of a served
  // catalog, with a reference; 0, or a failing result code.
  virtual tResultCode createTableTransactions(IDatabase* database, const CXString& name, ITable* table,
                                              ITableTransactionInternal** transactions) = 0;
  // The open engine database of the served catalog `catalogID`, with a
  // reference; a failing result code when the server has no such catalog
  // open.
  virtual tResultCode getDatabase(int catalogID, IDatabase** database) = 0;

 protected:
  ~IDBManagerServer() = default;
};

#endif  // I_DB_MANAGER_SERVER_H
