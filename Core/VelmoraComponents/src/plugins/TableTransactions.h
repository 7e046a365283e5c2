// CTableTransactions: the forwarder of one table's changes to the server
// plug-ins that take part in transactions (ICatalogTransaction.h). Before
// the table server makes a change it asks the forwarder, which asks each
// plug-in's table transaction in load order and stops at the first
// refusal; the outcome is the pending flag. While it is set, the engine's
// announcements of the change that follows are passed on to every plug-in
// as done; the caller's matching ...Finished call clears it. Re-indexing
// announcements are always passed on. The flag is one per table, not per
// change.
//
// The engine asks for the forwarder of a table when a layout changes its
// fields (ITableTransactionInternal). The transaction list is copied under
// the lock before every pass, so close may run during one; plug-ins are
// called without the lock.

#ifndef TABLE_TRANSACTIONS_H
#define TABLE_TRANSACTIONS_H

#include <functional>
#include <vector>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "ICatalogTransaction.h"
#include "IClientInfo.h"
#include "IDatabase.h"
#include "IRecord.h"
#include "ITable.h"
#include "ITableFields.h"
#include "ITableTransactionInternal.h"
#include "intf_IClosingListener.h"
#include "intf_INotifyTableRecordsInternal.h"
#include "intf_INotifyTableRecordsInternal2.h"
#include "intf_ITableLayoutListener.h"
#include "tables/GDBObject.h"

class CServerPlugIns;

// Category types of the category operations.
constexpr unsigned kgdbCategoryNormal = 0;
constexpr unsigned kgdbCategoryRelated = 4;
constexpr unsigned kgdbCategoryMacDirectory = 8;
constexpr unsigned kgdbCategoryWinDirectory = 24;
constexpr unsigned kgdbCategoryURLDirectory = 40;
constexpr unsigned kgdbCategoryMaster = 64;

class CTableTransactions : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CTableTransactions();
  ~CTableTransactions() override;

  // The plain reference count of direct callers.
  u32 AddRef() { return ExternalAddRef(); }
  u32 Release() { return ExternalRelease(); }

  // Keeps the table, opens a transaction of each transaction module of
  // `host` and listens to the table's announcements: 0 or kcomFailure.
  tResultCode initialize(CServerPlugIns* host, ICatalogInfo* catalog, IClientInfo* client, IDatabase* database,
                         const CXString& tableName, ITable* table);

  // Approvals: 0 when every plug-in approved, kcomFailure otherwise.
  tResultCode addField(const CXString& name, unsigned type);
  tResultCode updateField(unsigned fieldID);
  tResultCode deleteField(unsigned fieldID);
  tResultCode addRecord(IRecord* record);
  tResultCode updateRecord(int id, IRecord* record);
  tResultCode deleteRecord(int id);
  // The category approvals: 1 approved, 0 otherwise. A value not given is
  // not part of the category record the plug-ins see.
  int addCategory(int parentID, const CXString& name, unsigned type, int* relatedID, int* macVolumeID,
                  int* macDirectoryID, const CXString* winPath, const CXString* urlPath);
  int updateCategory(int id, int* parentID, const CXString* name, unsigned* type, int* relatedID, int* macVolumeID,
                     int* macDirectoryID, const CXString* winPath, const CXString* urlPath);
  tResultCode addCategory(int parentID, const CXString& name);
  tResultCode addRelatedCategory(int parentID, const CXString& name, int relatedID);
  tResultCode addMacDirCategory(int parentID, const CXString& name, int volumeID, int directoryID);
  tResultCode addWinDirCategory(int parentID, const CXString& name, const CXString& path);
  tResultCode addURLDirCategory(int parentID, const CXString& name, const CXString& url);
  tResultCode setCategoryName(int id, const CXString& name);
  tResultCode setCategoryParent(int id, int parentID);
  tResultCode setCategoryToNormal(int id);
  tResultCode setRelatedCategory(int id, int relatedID);
  tResultCode setMacDirCategory(int id, int volumeID, int directoryID);
  tResultCode setWinDirCategory(int id, const CXString& path);
  tResultCode setURLDirCategory(int id, const CXString& url);
  tResultCode setMasterCategory(int id);

  // The ends of the changes: each clears the pending flag.
  tResultCode finished();
  tResultCode addFieldFinished() { return finished(); }
  tResultCode updateFieldFinished() { return finished(); }
  tResultCode deleteFieldFinished() { return finished(); }
  tResultCode addRecordFinished() { return finished(); }
  tResultCode updateRecordFinished() { return finished(); }
  tResultCode deleteRecordFinished() { return finished(); }
  tResultCode addCategoryFinished() { return finished(); }
  tResultCode setCategoryParentFinished() { return finished(); }
  tResultCode setCategoryToNormalFinished() { return finished(); }
  tResultCode setRelatedCategoryFinished() { return finished(); }
  tResultCode setMacDirCategoryFinished() { return finished(); }
  tResultCode setWinDirCategoryFinished() { return finished(); }
  tResultCode setURLDirCategoryFinished() { return finished(); }
  tResultCode setMasterCategoryFinished() { return finished(); }
  tResultCode setCategoryNameFinished() { return finished(); }

  // Stops listening and lets the plug-ins' transactions and the table go.
  tResultCode close();

  bool pending() const { return m_pending != 0; }

 private:
  typedef std::function<tResultCode(ITableTransaction*)> tCall;
  typedef std::vector<CInterfacePtr<ITableTransaction>> tTransactions;

  tTransactions transactions();
  // Asks every plug-in with `call` until one refuses; sets the pending flag.
  tResultCode approve(const tCall& call);
  // Tells every plug-in with `call` while a change is pending (always with
  // `always`).
  void tell(const tCall& call, bool always = false);
  // Clears the pending flag: a refused pass.
  tResultCode refused();
  // A new record view over `record`: 1, or 0.
  int recordView(IRecord* record, ITableRecord** view);
  // A record of the given category values at their short field IDs.
  int categoryRecord(int* parentID, const CXString* name, unsigned* type, int* relatedID, int* macVolumeID,
                     int* macDirectoryID, const CXString* winPath, const CXString* urlPath, IRecord** record);
  int lookUpCategoryFields();
  void unregisterChannels();

  // The engine's announcements.
  tResultCode fieldChanged(unsigned fieldNumber, tResultCode (ITableTransaction::*done)(unsigned, int));
  tResultCode recordAdded(int id, IRecord* record);
  tResultCode recordUpdated(int id, IRecord* first, IRecord* second);
  tResultCode recordDeleted(int id, IRecord* record);
  tResultCode recordReIndexed(int id, IRecord* record);

  ORVAN_BEGIN_INTERFACE_PART(IClosingListener, IClosingListener)
  tResultCode hasClosed(long long source, int32 catalog) override;
  ORVAN_END_INTERFACE_PART(IClosingListener)
  ORVAN_BEGIN_INTERFACE_PART(ITableLayoutListener, ITableLayoutListener)
  tResultCode fieldAdded(long long source, int32 catalog, const CXString& table, const _GUID& field,
                         unsigned fieldNumber) override;
  tResultCode fieldUpdated(long long source, int32 catalog, const CXString& table, const _GUID& field,
                           unsigned fieldNumber) override;
  tResultCode fieldDeleted(long long source, int32 catalog, const CXString& table, const _GUID& field,
                           unsigned fieldNumber) override;
  ORVAN_END_INTERFACE_PART(ITableLayoutListener)
  ORVAN_BEGIN_INTERFACE_PART(INotifyTableRecordsInternal, INotifyTableRecordsInternal)
  tResultCode recordAdded(int recordID, IRecord* record, IPack* pack) override;
  tResultCode recordUpdated(int recordID, IRecord* first, IRecord* second, IPack* pack,
                            const CStdSet<_GUID>& changedFields) override;
  tResultCode recordDeleted(int recordID, IRecord* record, IPack* pack) override;
  ORVAN_END_INTERFACE_PART(INotifyTableRecordsInternal)
  ORVAN_BEGIN_INTERFACE_PART(INotifyTableRecordsInternal2, INotifyTableRecordsInternal2)
  tResultCode reIndexingStarted() override;
  tResultCode reIndexingFinished() override;
  tResultCode recordReIndexed(int recordID, IRecord* record) override;
  ORVAN_END_INTERFACE_PART(INotifyTableRecordsInternal2)
  ORVAN_BEGIN_INTERFACE_PART(ITableTransactionInternal, ITableTransactionInternal)
  tResultCode addField(const CXString& name, const tFieldType& type) override;
  tResultCode addFieldFinished() override;
  tResultCode updateField(unsigned fieldID) override;
  tResultCode updateFieldFinished() override;
  tResultCode deleteField(unsigned fieldID) override;
  tResultCode deleteFieldFinished() override;
  tResultCode close() override;
  ORVAN_END_INTERFACE_PART(ITableTransactionInternal)

  CCthSimpleLock m_lock;
  CInterfacePtr<ITable> m_table;
  int m_closed = 0;
  tTransactions m_transactions;
  int m_pending = 0;
  // The category table's short field IDs, 0 in any other table.
  struct {
    unsigned name, type, parentID, originalID, macVolumeID, macDirectoryID, winFolderPath, urlFolderPath;
  } m_categoryFields = {};
};

#endif  // TABLE_TRANSACTIONS_H
