// CTableClient: a record table of a served catalog, the client proxy of a
// CTableServer (the protocol is TableProtocol.h). The catalog proxy makes
// one per table name, binds it to itself (initialize) and to the target
// the catalog server returned for the table (init), and keeps it.
//
// Every operation is one request that waits for the server's answer (the
// adds sent together through ITableAddBatch too, one request for all,
// and one request per add to a server that predates that request), but
// for two caches: the number of all records, which the replies of count,
// add and delete and the record notifications keep, and the field
// definitions, loaded by the first getAllFieldDefinitions and kept by the
// field notifications. Callers only ever get copies of the definitions.
//
// The proxy is registered with the server while it has local listeners;
// its own changes reach them through the server's notifications, as those
// of other clients do. When the catalog proxy closes, or the server says
// the table closed or its connection went, the closing listeners are told
// and the proxy lets go of its catalog and target: isValid then answers 0
// and every operation but a known count of all records fails.

#ifndef TABLE_CLIENT_H
#define TABLE_CLIENT_H

#include <atomic>
#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "ClosingListener.h"
#include "IDatabaseClient.h"
#include "IMessageSink.h"
#include "ITableAddBatch.h"
#include "ITableClient.h"
#include "TableItemsListener.h"
#include "TableLayoutListener.h"
#include "common/ComponentCalls.h"
#include "common/GDBSimpleLock.h"
#include "intf_IUpdateSource.h"
#include "tables/ClientTargetList.h"

class CTableClient : public COrvanTarget, private CClientTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The record count cache holds no count.
  static constexpr unsigned kNoCount = 0xFFFFFFFF;

  CTableClient();
  ~CTableClient() override;
  // Lets go of the catalog and the target.
  void OnFinalRelease() override;

  // ---- ITableClient: 1, or 0 with the error recorded. Without a target
  // every operation fails without an error of its own.
  int isValid(int* valid);
  int countRecords(int hostID, unsigned int* count);
  int getRecord(int recordID, const CStdSet<unsigned int>& fieldIDs, IRecord** record);
  int addRecord(IRecord* record, IRecord** added);
  int addRecordUnlessFound(IRecord* record, IQuery* guard, const CStdSet<int>& examined, IRecord** added,
                           CStdSet<int>* found);
  int updateRecord(IRecord* record, IRecord** updated);
  // ---- ITableAddBatch
  int addRecordsUnlessFound(tTableAdd* adds, unsigned count);
  int updateRecordsByQuery(IQuery* query, IRecord* values);
  int deleteRecord(int recordID);
  int deleteRecordsByQuery(IQuery* query);
  int getAllFieldDefinitions(IPack** definitions);
  // From the definitions cache only: error 6 before it is loaded or for a
  // field it lacks.
  int getFieldDefinition(unsigned int fieldID, IPack** definition);
  int updateFormulaFields(int recordID, const CStdSet<unsigned int>& fieldIDs, int updateModificationDate);

  // Keeps the catalog proxy, its ID and the table's name, and listens to the
  // catalog's closing.
  int initialize(IDatabaseClient* catalog, const CXString& tableName);
  // Error 75 without a target.
  int init(ITarget* target);
  int hasClosed(long long source, int catalogID);
  // The first local listener registers the proxy with the server (error 14
  // without a target); the last one leaving unregisters it.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener);
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener);
  // The server's notifications.
  tResultCode handleMessage(unsigned code, IPack* data);

  ORVAN_BEGIN_INTERFACE_PART(ITableClient, ITableClient)
  tResultCode isValid(int* valid) override;
  tResultCode countRecords(int hostID, unsigned int* count) override;
  tResultCode getRecord(int recordID, const CStdSet<unsigned int>& fieldIDs, IRecord** record) override;
  tResultCode addRecord(IRecord* record, IRecord** added) override;
  tResultCode addRecordUnlessFound(IRecord* record, IQuery* guard, const CStdSet<int>& examined, IRecord** added,
                                   CStdSet<int>* found) override;
  tResultCode updateRecord(IRecord* record, IRecord** updated) override;
  tResultCode updateRecordsByQuery(IQuery* query, IRecord* values) override;
  tResultCode deleteRecord(int recordID) override;
  tResultCode deleteRecordsByQuery(IQuery* query) override;
  tResultCode getAllFieldDefinitions(IPack** definitions) override;
  tResultCode getFieldDefinition(unsigned int fieldID, IPack** definition) override;
  tResultCode updateFormulaFields(int recordID, const CStdSet<unsigned int>& fieldIDs,
                                  int updateModificationDate) override;
  ORVAN_END_INTERFACE_PART(ITableClient)

  ORVAN_BEGIN_INTERFACE_PART(ITableAddBatch, ITableAddBatch)
  tResultCode addRecordsUnlessFound(tTableAdd* adds, unsigned count) override;
  ORVAN_END_INTERFACE_PART(ITableAddBatch)

  ORVAN_BEGIN_INTERFACE_PART(IMessageClient, IMessageClient)
  tResultCode init(ITarget* target) override;
  ORVAN_END_INTERFACE_PART(IMessageClient)

  GDB_DECLARE_UPDATE_SOURCE_PART()
  GDB_DECLARE_CLOSING_LISTENER_PART()

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 private:
  // The target with a reference; 0, recording nothing, without one.
  int target(ITarget** out);
  // Sends `code` and waits; a non-null `reply` asks for the reply pack.
  int send(unsigned code, IPack* request, IPack** reply);
  // Key 32 of `pack` into the count cache; 0 without it.
  int cacheCount(IPack* pack);
  // The record that an add's reply describes: its new ID (31), with the
  // stored values (47) when the reply holds them; the count cached.
  int addedRecordOf(IPack* reply, IRecord** added);
  // One request of up to kgdbTPMostAddsPerRequest adds, adds[first] to
  // adds[first + count - 1]; 0 with error 42 recorded from a server that
  // predates it.
  int sendAdds(tTableAdd* adds, unsigned first, unsigned count);
  // The add adds[index] of a batch by itself, its failure kept in its
  // outcome.
  void addOneByOne(tTableAdd* adds, unsigned index);
  int fieldNotification(unsigned code, IPack* data);
  int recordNotification(unsigned code, IPack* data);
  // Lets go of the catalog, the registration and the target.
  void reset();

  // Guards the catalog binding and the target.
  std::mutex m_bindingLock;
  CInterfacePtr<ITarget> m_target;
  CInterfacePtr<IDatabaseClient> m_catalog;
  int m_catalogID = 0;
  CXString m_tableName;
  // Serialises the server registration and the local listeners' changes,
  // so that the first and the last listener are told apart.
  std::mutex m_registrationLock;
  CGDBSimpleLock m_cacheLock;
  unsigned m_recordCount = kNoCount;
  CInterfacePtr<IPack> m_definitions;
  // The server answered a batch of adds as a request it does not know.
  std::atomic<int> m_addsOneByOne{0};
  CUpdateSourceClosing<CTableClient> m_closingSource;
  CUpdateSourceTableLayout<CTableClient> m_layoutSource;
  CUpdateSourceTableItems<CTableClient> m_itemsSource;
  static long long g_UpdateSourceList[];
};

#endif  // TABLE_CLIENT_H
