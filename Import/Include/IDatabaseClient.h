// IDatabaseClient: an open catalog as a client holds it, alike for a catalog
// served by a catalog server (IServerDatabases::openCatalog) and one opened
// in the caller's own process (ILocalDatabases); IRemoteDatabase, the part
// of a served catalog that lists and disconnects its connections and asks
// the server to close it for everyone.
//
// Every operation returns 0 on success and 0x80000008 on failure, with the
// error on the calling thread; returned interfaces carry one reference for
// the caller. An implementation also answers IUpdateSource with a channel
// of IClosingListener, on which it announces its closing.

#ifndef I_DATABASE_CLIENT_H
#define I_DATABASE_CLIENT_H

#include "CStdArray.h"
#include "CStdSet.h"
#include "IUnknown.h"

class CXString;
class ICollectionClient;
class IPack;
class IProgress;
class IQuery;
class IStringListTable;
class ITableClient;

// {58D0B201-8043-453B-86EF-C1F2EF5136E5}
inline constexpr _GUID IID_IDatabaseClient = {
    0x58D0B201, 0x8043, 0x453B, {0x86, 0xEF, 0xC1, 0xF2, 0xEF, 0x51, 0x36, 0xE5}};
// {5E2B7C14-4A3D-4E8F-B1C2-D3E4F5A6B7C8}
inline constexpr _GUID IID_IRemoteDatabase = {
    0x5E2B7C14, 0x4A3D, 0x4E8F, {0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0xA6, 0xB7, 0xC8}};

class IDatabaseClient : public IUnknown {
 public:
  // The catalog's ID.
  virtual tResultCode getID(int* id) = 0;
  virtual tResultCode isReadOnly(int* readOnly) = 0;
  virtual tResultCode isDamaged(int* damaged) = 0;
  // The class ID of the database selector that opens the catalog's files.
  virtual tResultCode getSelectorClassID(_GUID* classID) = 0;
  virtual tResultCode getName(CXString* name) = 0;
  virtual tResultCode getLocationString(CXString* location) = 0;
  // A record set of the records that `query` finds.
  virtual tResultCode createCollection(IQuery* query, ICollectionClient** collection) = 0;
  // Whether the catalog has a table of that name; an unknown name is no
  // failure.
  virtual tResultCode hasTable(const CXString& name, int* exists) = 0;
  // The client of a table, the same object for the same name.
  virtual tResultCode getTable(const CXString& name, ITableClient** table) = 0;
  virtual tResultCode getStringListTable(const CXString& name, IStringListTable** table) = 0;
  virtual tResultCode canCompress(int* can) = 0;
  virtual tResultCode compress(IProgress* progress) = 0;
  virtual tResultCode canRepair(int* can) = 0;
  virtual tResultCode repair(IProgress* progress) = 0;
  virtual tResultCode canRebuild(int* can) = 0;
  virtual tResultCode rebuild(IProgress* progress) = 0;
  virtual tResultCode canBackup(int* can) = 0;
  virtual tResultCode backup(const CXString& path, IProgress* progress) = 0;
  virtual tResultCode canMigrate(int* can) = 0;
  virtual tResultCode migrate(IProgress* progress) = 0;
  // Closes the catalog for this client; the closing listeners are told.
  virtual tResultCode close() = 0;
  virtual tResultCode isAccessible(int* accessible) = 0;
  // A message for a server module, as texts or as bytes.
  virtual tResultCode sendServerModuleMessage(const CXString& module, const CXString& message, const CXString& table,
                                              CXString* reply) = 0;
  virtual tResultCode sendServerModuleMessage(const CXString& module, const CStdArray<unsigned char>& data,
                                              CStdArray<unsigned char>* reply) = 0;
  // Kind 0: the catalog properties; any other kind: the database
  // properties.
  virtual tResultCode getProperties(int kind, IPack** properties) = 0;
  virtual tResultCode setProperties(int kind, IPack* properties) = 0;

 protected:
  ~IDatabaseClient() = default;
};

// The operations as X(name, parameters, arguments), for classes that
// declare and forward them in one go: those on the catalog itself, with
// plain arguments and results, then those that hand out the catalog's
// tables and record sets, then closing and the binary module message.
// clang-format off
#define IDATABASECLIENT_OPERATIONS(X)                                                                           \
  IDATABASECLIENT_CATALOG_OPERATIONS(X)                                                                         \
  IDATABASECLIENT_CONTENT_OPERATIONS(X)                                                                         \
  X(close, (), ())                                                                                              \
  X(sendServerModuleMessage, (const CXString& module, const CStdArray<unsigned char>& data,                     \
                              CStdArray<unsigned char>* reply), (module, data, reply))
#define IDATABASECLIENT_CATALOG_OPERATIONS(X)                                                                   \
  X(getID, (int* id), (id))                                                                                     \
  X(isReadOnly, (int* readOnly), (readOnly))                                                                    \
  X(isDamaged, (int* damaged), (damaged))                                                                       \
  X(getSelectorClassID, (_GUID* classID), (classID))                                                            \
  X(getName, (CXString* name), (name))                                                                          \
  X(getLocationString, (CXString* location), (location))                                                        \
  X(canCompress, (int* can), (can))                                                                             \
  X(compress, (IProgress* progress), (progress))                                                                \
  X(canRepair, (int* can), (can))                                                                               \
  X(repair, (IProgress* progress), (progress))                                                                  \
  X(canRebuild, (int* can), (can))                                                                              \
  X(rebuild, (IProgress* progress), (progress))                                                                 \
  X(canBackup, (int* can), (can))                                                                               \
  X(backup, (const CXString& path, IProgress* progress), (path, progress))                                      \
  X(canMigrate, (int* can), (can))                                                                              \
  X(migrate, (IProgress* progress), (progress))                                                                 \
  X(isAccessible, (int* accessible), (accessible))                                                              \
  X(sendServerModuleMessage, (const CXString& module, const CXString& message, const CXString& table,           \
                              CXString* reply), (module, message, table, reply))                                \
  X(getProperties, (int kind, IPack** properties), (kind, properties))                                          \
  X(setProperties, (int kind, IPack* properties), (kind, properties))
#define IDATABASECLIENT_CONTENT_OPERATIONS(X)                                                                   \
  X(createCollection, (IQuery* query, ICollectionClient** collection), (query, collection))                     \
  X(hasTable, (const CXString& name, int* exists), (name, exists))                                              \
  X(getTable, (const CXString& name, ITableClient** table), (name, table))                                      \
  X(getStringListTable, (const CXString& name, IStringListTable** table), (name, table))
// clang-format on

class IRemoteDatabase : public IUnknown {
 public:
  // Empties `ids` and fills it with the connection IDs of the clients
  // connected to the catalog.
  virtual tResultCode getConnectionIDs(CStdSet<unsigned>* ids) = 0;
  // One connection: whether it is known, its login name, its host, whether
  // it is logged in as administrator and its login time.
  virtual tResultCode getConnectionDetails(unsigned connectionID, int* known, CXString* loginName, CXString* host,
                                           int* isAdmin, unsigned* loginTime) = 0;
  // Warns one connection, respectively every connection not logged in as
  // administrator, with `message` and disconnects it after `seconds`.
  virtual tResultCode disconnectClient(unsigned connectionID, unsigned seconds, const CXString& message) = 0;
  virtual tResultCode disconnectClients(unsigned seconds, const CXString& message) = 0;
  // Asks the server to close the catalog, telling its connected clients the
  // disconnect time and the message.
  virtual tResultCode closeDatabaseAtServer(unsigned disconnectTime, const CXString& message) = 0;

 protected:
  ~IRemoteDatabase() = default;
};

#endif  // I_DATABASE_CLIENT_H
