// CTableServer: the server side of one catalog table that one client has
// opened (the protocol is TableProtocol.h). The catalog server object that
// made it hands it to the client as a new target; it serves the client's
// requests over the engine table, asks the server plug-ins before every
// record or field change, shows the client only the fields its user may
// see, and passes the engine table's record, field and closing events on
// to the client sinks registered in its listener list. It listens to the
// engine table only while at least one sink is registered (binding the
// table does not start it), so that the client's release of a server
// without sinks is its last.
//
// Every add, update, delete and search runs with the permission checks of
// the client's user, which the engine's public interface makes on every
// change. Category records are made, deleted and moved in the tree through
// the category operations only (CategoryRecordRule.h).
//
// After the client's connection goes or the engine table closes, the
// object holds no table: every request then fails with error 8.

#ifndef TABLE_SERVER_H
#define TABLE_SERVER_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IDatabase.h"
#include "IMessageSink.h"
#include "ISetBaseObject.h"
#include "ITable.h"
#include "IUserContext.h"
#include "common/ComponentCalls.h"
#include "intf_IClosingListener.h"
#include "intf_ITableItemsListener.h"
#include "intf_ITableLayoutListener.h"
#include "plugins/TableTransactions.h"
#include "tables/ServerTargetList.h"

// What a table server asks of the catalog server object that made it. The
// table server holds one reference until it is reset.
class CTableServerOwner {
 public:
  virtual u32 AddRef() = 0;
  virtual u32 Release() = 0;
  // 1, or 0 with the error recorded.
  virtual int getDatabaseID(int* catalogID) = 0;
  virtual int getIDatabase(IDatabase** database) = 0;
  // The forwarder of the table's changes to the server plug-ins, with a
  // reference; null when no plug-in takes part.
  virtual int createTableTransactions(IDatabase* database, const CXString& tableName, ITable* table,
                                      CTableTransactions** transactions) = 0;

 protected:
  ~CTableServerOwner() = default;
};

class CTableServer : public COrvanTarget, public CServerTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CTableServer();
  ~CTableServer() override;
  // Resets without leaving the engine table's listeners: the table is
  // released with this object's last reference anyway.
  void OnFinalRelease() override;

  // Keeps the owner and the name, takes the plug-ins' forwarder and the
  // view keys and user context of the current call's user. 1 or 0.
  int initialize(CTableServerOwner* owner, const CXString& tableName, ITable* table);
  // Binds the engine table (error 45 for an object that is none) and its
  // field properties, which it may lack.
  int setSingleObject(IUnknown* object);
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender, IPack** reply);

  // The engine table's events: 1 when the notification went out.
  int hasClosed(long long source, int catalogID);
  int fieldAdded(unsigned fieldID);
  int fieldUpdated(unsigned fieldID);
  int fieldDeleted(const _GUID& fieldGUID, unsigned fieldID);
  int tableItemAdded(int recordID);
  int tableItemUpdated(int recordID, const CStdSet<_GUID>& changedFields);
  int tableItemDeleted(int recordID);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  GDB_DECLARE_SET_BASE_OBJECT_PART()
  GDB_DECLARE_CLOSING_LISTENER_PART()

  ORVAN_BEGIN_INTERFACE_PART(ITableLayoutListener, ITableLayoutListener)
  tResultCode fieldAdded(long long, int32, const CXString&, const _GUID&, unsigned fieldID) override;
  tResultCode fieldUpdated(long long, int32, const CXString&, const _GUID&, unsigned fieldID) override;
  tResultCode fieldDeleted(long long, int32, const CXString&, const _GUID& field, unsigned fieldID) override;
  ORVAN_END_INTERFACE_PART(ITableLayoutListener)

  ORVAN_BEGIN_INTERFACE_PART(ITableItemsListener, ITableItemsListener)
  tResultCode tableItemAdded(long long, int32, int32 recordID) override;
  tResultCode tableItemUpdated(long long, int32, int32 recordID, const CStdSet<_GUID>& changedFields) override;
  tResultCode tableItemDeleted(long long, int32, int32 recordID) override;
  ORVAN_END_INTERFACE_PART(ITableItemsListener)

 private:
  // What a handler works on, referenced under the lock and used without it.
  struct tHeld {
    CInterfacePtr<ITable> table;
    CInterfacePtr<IFieldProperties> properties;
    CInterfacePtr<CTableServerOwner> owner;
    CInterfacePtr<CTableTransactions> transactions;
  };
  enum tNeeds { kNeedsTable = 0, kNeedsProperties = 1, kNeedsOwner = 2 };
  // Error 8 without a table, 43 without what `needs` names.
  int hold(int needs, tHeld* held);
  // The handler of `code`: 1, 0 with the error recorded; 42 for none.
  int dispatch(IUserInfo* user, unsigned code, IPack* request, IPack** reply);

  int addRecord(IPack* request, IPack** reply);
  // The add of `record` (the plug-ins asked first), unless `guard` (when
  // given) finds records that `examined` lacks: then `found` gets them.
  static int guardedAdd(const tHeld& held, IRecord* record, IQuery* guard, const CStdSet<int>& examined,
                        CStdSet<int>* found, int* newID, IRecord** stored);
  // The add unless its guard finds records the client has not examined.
  int addRecordUnlessFound(IPack* request, IPack** reply);
  // Several adds, each guarded or not, under one commit.
  int addRecordsUnlessFound(IPack* request, IPack** reply);
  int updateRecord(IPack* request, IPack** reply);
  int updateRecordsByQuery(IPack* request);
  int deleteRecord(IPack* request, IPack** reply);
  // Whether the user of the call may read the record `id` of `table`,
  // which holds it; else its error (8008 for a record that is not there
  // or that the user may not see).
  static int isReadable(ITable* table, int id);
  int deleteRecordsByQuery(IPack* request, IPack** reply);
  int countRecords(IPack* request, IPack** reply);
  int getRecord(IPack* request, IPack** reply);
  int updateFormulaFields(IPack* request);
  int setIndexing(IPack* request);
  int getIndexing(IPack* request, IPack** reply);
  int createField(IPack* request);
  int deleteField(IPack* request);
  int makeNewFieldID(IPack** reply);
  int hasFieldProperties(IPack** reply);
  int setExternalName(IPack* request);
  int getExternalName(IPack* request, IPack** reply);
  int setGlobalID(IPack* request);
  int setFieldAdditionalProperties(IPack* request);
  int setGlobalAdditionalProperties(IPack* request);
  int getGlobalAdditionalProperties(IPack** reply);
  int getAllFields(IUserInfo* user, IPack* request, IPack** reply);
  // A field change of the properties asked of the plug-ins as a field
  // update.
  int changeFieldProperty(IPack* request, int (*change)(IFieldProperties*, unsigned, IPack*));

  // 1 when this table's records are shown with the categories the user may
  // access only (*catalogID then the owner's catalog), 0 when not, -1 when
  // the catalog ID cannot be had.
  int hidesCategories(CTableServerOwner* owner, int* catalogID);
  // Whether this table's records are the category tree's.
  int servesCategories();
  // The count of all records into `pack` under key 32.
  static int putRecordCount(ITable* table, IPack* pack);
  // Whether `user` holds "$ModifyCatalogSettings" for the owner's catalog.
  static int maySeeAllFields(IUserContext* user, CTableServerOwner* owner, int* granted);
  // Listening to the engine table; each keeps the flag true to the state.
  int assureUpdateInterfacesRegistered(ITable* table);
  int unregisterAllUpdateInterfaces(ITable* table);
  // The listener-list step of code 26 and the peer-gone code.
  tResultCode afterListenerCommand(unsigned code);
  // Lets go of the table, its properties, the owner and the forwarder.
  void resetMembers(int unregister);
  int sendRecordNotification(u32 code, int recordID, const CStdSet<_GUID>* changedFields);
  int sendFieldNotification(u32 code, unsigned fieldID);

  CCthRecursiveLock m_lock;
  CInterfacePtr<CTableServerOwner> m_owner;
  CXString m_tableName;
  CInterfacePtr<ITable> m_table;
  CInterfacePtr<IFieldProperties> m_properties;
  int m_closed = 0;
  CInterfacePtr<CTableTransactions> m_transactions;
  int m_listening = 0;
  CStdSet<CXString> m_viewKeys;
  CInterfacePtr<IUserContext> m_openingUser;
};

#endif  // TABLE_SERVER_H
