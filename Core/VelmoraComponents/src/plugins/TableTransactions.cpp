// The forwarder of a table's changes to the transaction plug-ins
// (TableTransactions.h).

#include "plugins/TableTransactions.h"

#include <new>

#include "CCthLockGuard.h"
#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "plugins/ServerPlugIns.h"
#include "plugins/TableFields.h"
#include "plugins/TableRecord.h"

namespace {

typedef CCthLockGuard<CCthSimpleLock> tGuard;

// The plug-ins approve with success or "not implemented".
bool approves(tResultCode answer) { return answer == kcomSuccess || answer == kcomNotImplemented; }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CTableTransactions, COrvanTarget)
ORVAN_INTERFACE_PART(CTableTransactions, IID_IClosingListener, IClosingListener)
ORVAN_INTERFACE_PART(CTableTransactions, IID_ITableLayoutListener, ITableLayoutListener)
ORVAN_INTERFACE_PART(CTableTransactions, IID_INotifyTableRecordsInternal, INotifyTableRecordsInternal)
ORVAN_INTERFACE_PART(CTableTransactions, IID_INotifyTableRecordsInternal2, INotifyTableRecordsInternal2)
ORVAN_INTERFACE_PART(CTableTransactions, IID_ITableTransactionInternal, ITableTransactionInternal)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CTableTransactions, IClosingListener)
ORVAN_IMPLEMENT_IUNKNOWN(CTableTransactions, ITableLayoutListener)
ORVAN_IMPLEMENT_IUNKNOWN(CTableTransactions, INotifyTableRecordsInternal)
ORVAN_IMPLEMENT_IUNKNOWN(CTableTransactions, INotifyTableRecordsInternal2)
ORVAN_IMPLEMENT_IUNKNOWN(CTableTransactions, ITableTransactionInternal)

CTableTransactions::CTableTransactions() : CGDBObject("CTableTransactions") { increaseModuleUsage(__FILE__, __LINE__); }

CTableTransactions::~CTableTransactions() { decreaseModuleUsage(__FILE__, __LINE__); }

// ---- Setting up and closing

int CTableTransactions::lookUpCategoryFields() {
  CInterfacePtr<IFieldProperties> properties;
  if (!interfaceOf(static_cast<ITable*>(m_table), IID_IFieldProperties, &properties)) return 0;
  const std::pair<const _GUID*, unsigned*> fields[] = {
      {&g_fidCategoryName, &m_categoryFields.name},
      {&g_fidCategoryType, &m_categoryFields.type},
      {&g_fidCategoryParentID, &m_categoryFields.parentID},
      {&g_fidCategoryOriginalID, &m_categoryFields.originalID},
      {&g_fidCategoryMacVolumeID, &m_categoryFields.macVolumeID},
      {&g_fidCategoryMacDirectoryID, &m_categoryFields.macDirectoryID},
      {&g_fidCategoryWinFolderPath, &m_categoryFields.winFolderPath},
      {&g_fidCategoryURLFolderPath, &m_categoryFields.urlFolderPath},
  };
  for (const auto& [guid, id] : fields) {
    CXString name;
    tFieldType type;
    unsigned flags = 0;
    int found = 0;
    if (comFailed(properties->getByGlobalID(*guid, id, &name, &type, &flags, &found))) return 0;
    if (!found) *id = 0;
  }
  return 1;
}

tResultCode CTableTransactions::initialize(CServerPlugIns* host, ICatalogInfo* catalog, IClientInfo* client,
                                           IDatabase* database, const CXString& tableName, ITable* table) {
  m_table = table;
  CTableFields* const fields = new (std::nothrow) CTableFields;
  if (!fields) return comResultOf(uerNoError(kgdbErrCannotAllocate));
  CInterfacePtr<ITableFields> fieldView;
  const int viewed = fields->initialize(database, table) &&
                     succeeded(fields->ExternalQueryInterface(IID_ITableFields, reinterpret_cast<void**>(&fieldView)));
  fields->ExternalRelease();
  if (!viewed) return kcomFailure;
  // Only the table of exactly this name holds categories.
  if (tableName == CXString("Categories") && !lookUpCategoryFields()) return kcomFailure;

  for (const tServerModuleDesc& loaded : host->modules()) {
    CInterfacePtr<ICatalogTransaction> module;
    CInterfacePtr<ITableTransaction> opened;
    if (!interfaceOf(static_cast<IServerPlugInModule*>(loaded.module), IID_ICatalogTransaction, &module)) continue;
    CuerSilentScope silent;
    if (comFailed(module->openTable(catalog, client, tableName.getUCharPtrReadOnlyTerminated(), fieldView, &opened)) ||
        !opened) {
      continue;
    }
    tGuard guard(m_lock);
    if (!guard.locked()) return kcomFailure;
    m_transactions.push_back(opened);
  }

  CInterfacePtr<IUpdateSource> source;
  if (!interfaceOf(table, IID_IUpdateSource, &source)) return comResultOf(uerNoError(kgdbErrNoUpdateSource));
  const std::pair<const _GUID*, IUnknown*> channels[] = {
      {&IID_IClosingListener, &m_xIClosingListener},
      {&IID_ITableLayoutListener, &m_xITableLayoutListener},
      {&IID_INotifyTableRecordsInternal, &m_xINotifyTableRecordsInternal},
      {&IID_INotifyTableRecordsInternal2, &m_xINotifyTableRecordsInternal2},
  };
  for (const auto& [iid, listener] : channels) {
    if (comFailed(source->registerUpdateInterface(*iid, listener))) return kcomFailure;
  }
  return kcomSuccess;
}

void CTableTransactions::unregisterChannels() {
  CInterfacePtr<ITable> table;
  {
    tGuard guard(m_lock);
    table = m_table;
  }
  CInterfacePtr<IUpdateSource> source;
  if (!interfaceOf(static_cast<ITable*>(table), IID_IUpdateSource, &source)) return;
  CuerSilentScope silent;
  source->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener);
  source->unregisterUpdateInterface(IID_ITableLayoutListener, &m_xITableLayoutListener);
  source->unregisterUpdateInterface(IID_INotifyTableRecordsInternal, &m_xINotifyTableRecordsInternal);
  source->unregisterUpdateInterface(IID_INotifyTableRecordsInternal2, &m_xINotifyTableRecordsInternal2);
}

tResultCode CTableTransactions::close() {
  unregisterChannels();
  m_closed = 1;
  tTransactions released;
  CInterfacePtr<ITable> table;
  {
    tGuard guard(m_lock);
    if (!guard.locked()) return kcomFailure;
    released.swap(m_transactions);
    table = m_table;
    m_table = nullptr;
  }
  // The plug-ins' objects and the table go outside the lock.
  return kcomSuccess;
}

// ---- Passes

CTableTransactions::tTransactions CTableTransactions::transactions() {
  tGuard guard(m_lock);
  return guard.locked() ? m_transactions : tTransactions();
}

tResultCode CTableTransactions::approve(const tCall& call) {
  const tTransactions asked = transactions();
  if (asked.empty()) return kcomSuccess;
  bool approved = true;
  for (const CInterfacePtr<ITableTransaction>& transaction : asked) {
    if (!approves(call(transaction))) {
      approved = false;
      break;
    }
  }
  m_pending = approved;
  return approved ? kcomSuccess : kcomFailure;
}

void CTableTransactions::tell(const tCall& call, bool always) {
  if (!always && !m_pending) return;
  CuerSilentScope silent;
  for (const CInterfacePtr<ITableTransaction>& transaction : transactions()) call(transaction);
}

tResultCode CTableTransactions::refused() {
  m_pending = 0;
  return kcomFailure;
}

tResultCode CTableTransactions::finished() {
  m_pending = 0;
  return kcomSuccess;
}

int CTableTransactions::recordView(IRecord* record, ITableRecord** view) {
  CTableRecord* const made = new (std::nothrow) CTableRecord;
  if (!made) return uerNoError(kgdbErrCannotAllocate);
  const int viewed = made->initialize(record) &&
                     succeeded(made->ExternalQueryInterface(IID_ITableRecord, reinterpret_cast<void**>(view)));
  made->ExternalRelease();
  return viewed;
}

// ---- Field and record approvals

tResultCode CTableTransactions::addField(const CXString& name, unsigned type) {
  const CXString copy(name);
  return approve([&](ITableTransaction* t) { return t->addField(copy.getUCharPtrReadOnlyTerminated(), type); });
}

tResultCode CTableTransactions::updateField(unsigned fieldID) {
  return approve([&](ITableTransaction* t) { return t->updateField(fieldID, 1); });
}

tResultCode CTableTransactions::deleteField(unsigned fieldID) {
  return approve([&](ITableTransaction* t) { return t->deleteField(fieldID, 1); });
}

tResultCode CTableTransactions::addRecord(IRecord* record) {
  CInterfacePtr<ITableRecord> view;
  if (!transactions().empty() && !recordView(record, &view)) return refused();
  return approve([&](ITableTransaction* t) { return t->addRecord(view, 1); });
}

tResultCode CTableTransactions::updateRecord(int id, IRecord* record) {
  CInterfacePtr<ITableRecord> view;
  if (!transactions().empty() && !recordView(record, &view)) return refused();
  return approve([&](ITableTransaction* t) { return t->updateRecord(id, view); });
}

tResultCode CTableTransactions::deleteRecord(int id) {
  return approve([&](ITableTransaction* t) { return t->deleteRecord(id, 1); });
}

// ---- Category approvals

int CTableTransactions::categoryRecord(int* parentID, const CXString* name, unsigned* type, int* relatedID,
                                       int* macVolumeID, int* macDirectoryID, const CXString* winPath,
                                       const CXString* urlPath, IRecord** record) {
  CInterfacePtr<IRecord> made;
  if (comFailed(createRecordInstance(&made)) || !made) return uerNoError(kgdbErrCannotAllocate);
  const std::pair<unsigned, const int*> integers[] = {
      {m_categoryFields.type, reinterpret_cast<const int*>(type)},
      {m_categoryFields.parentID, parentID},
      {m_categoryFields.originalID, relatedID},
      {m_categoryFields.macVolumeID, macVolumeID},
      {m_categoryFields.macDirectoryID, macDirectoryID},
  };
  const std::pair<unsigned, const CXString*> texts[] = {
      {m_categoryFields.name, name},
      {m_categoryFields.winFolderPath, winPath},
      {m_categoryFields.urlFolderPath, urlPath},
  };
  for (const auto& [field, value] : integers) {
    if (field && value && comFailed(made->putInteger(field, *value))) return 0;
  }
  for (const auto& [field, value] : texts) {
    if (field && value && comFailed(made->putString(field, *value))) return 0;
  }
  *record = made.detach();
  return 1;
}

int CTableTransactions::addCategory(int parentID, const CXString& name, unsigned type, int* relatedID,
                                    int* macVolumeID, int* macDirectoryID, const CXString* winPath,
                                    const CXString* urlPath) {
  if (transactions().empty()) return 1;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<ITableRecord> view;
  if (!categoryRecord(&parentID, &name, &type, relatedID, macVolumeID, macDirectoryID, winPath, urlPath, &record) ||
      !recordView(record, &view)) {
    return succeeded(refused());
  }
  return succeeded(approve([&](ITableTransaction* t) { return t->addRecord(view, 1); }));
}

int CTableTransactions::updateCategory(int id, int* parentID, const CXString* name, unsigned* type, int* relatedID,
                                       int* macVolumeID, int* macDirectoryID, const CXString* winPath,
                                       const CXString* urlPath) {
  if (transactions().empty()) return 1;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<ITableRecord> view;
  if (!categoryRecord(parentID, name, type, relatedID, macVolumeID, macDirectoryID, winPath, urlPath, &record) ||
      !recordView(record, &view)) {
    return succeeded(refused());
  }
  return succeeded(approve([&](ITableTransaction* t) { return t->updateRecord(id, view); }));
}

tResultCode CTableTransactions::addCategory(int parentID, const CXString& name) {
  return comResultOf(addCategory(parentID, name, kgdbCategoryNormal, nullptr, nullptr, nullptr, nullptr, nullptr));
}

tResultCode CTableTransactions::addRelatedCategory(int parentID, const CXString& name, int relatedID) {
  return comResultOf(addCategory(parentID, name, kgdbCategoryRelated, &relatedID, nullptr, nullptr, nullptr, nullptr));
}

tResultCode CTableTransactions::addMacDirCategory(int parentID, const CXString& name, int volumeID, int directoryID) {
  return comResultOf(
      addCategory(parentID, name, kgdbCategoryMacDirectory, nullptr, &volumeID, &directoryID, nullptr, nullptr));
}

tResultCode CTableTransactions::addWinDirCategory(int parentID, const CXString& name, const CXString& path) {
  return comResultOf(addCategory(parentID, name, kgdbCategoryWinDirectory, nullptr, nullptr, nullptr, &path, nullptr));
}

tResultCode CTableTransactions::addURLDirCategory(int parentID, const CXString& name, const CXString& url) {
  return comResultOf(addCategory(parentID, name, kgdbCategoryURLDirectory, nullptr, nullptr, nullptr, nullptr, &url));
}

tResultCode CTableTransactions::setCategoryName(int id, const CXString& name) {
  return comResultOf(updateCategory(id, nullptr, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

tResultCode CTableTransactions::setCategoryParent(int id, int parentID) {
  return comResultOf(updateCategory(id, &parentID, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

tResultCode CTableTransactions::setCategoryToNormal(int id) {
  unsigned type = kgdbCategoryNormal;
  return comResultOf(updateCategory(id, nullptr, nullptr, &type, nullptr, nullptr, nullptr, nullptr, nullptr));
}

tResultCode CTableTransactions::setRelatedCategory(int id, int relatedID) {
  unsigned type = kgdbCategoryRelated;
  return comResultOf(updateCategory(id, nullptr, nullptr, &type, &relatedID, nullptr, nullptr, nullptr, nullptr));
}

tResultCode CTableTransactions::setMacDirCategory(int id, int volumeID, int directoryID) {
  unsigned type = kgdbCategoryMacDirectory;
  return comResultOf(updateCategory(id, nullptr, nullptr, &type, nullptr, &volumeID, &directoryID, nullptr, nullptr));
}

tResultCode CTableTransactions::setWinDirCategory(int id, const CXString& path) {
  unsigned type = kgdbCategoryWinDirectory;
  return comResultOf(updateCategory(id, nullptr, nullptr, &type, nullptr, nullptr, nullptr, &path, nullptr));
}

tResultCode CTableTransactions::setURLDirCategory(int id, const CXString& url) {
  unsigned type = kgdbCategoryURLDirectory;
  return comResultOf(updateCategory(id, nullptr, nullptr, &type, nullptr, nullptr, nullptr, nullptr, &url));
}

tResultCode CTableTransactions::setMasterCategory(int id) {
  unsigned type = kgdbCategoryMaster;
  return comResultOf(updateCategory(id, nullptr, nullptr, &type, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// ---- The engine's announcements

tResultCode CTableTransactions::fieldChanged(unsigned fieldNumber,
                                             tResultCode (ITableTransaction::*done)(unsigned, int)) {
  tell([&](ITableTransaction* t) { return (t->*done)(fieldNumber, 1); });
  return kcomSuccess;
}

tResultCode CTableTransactions::recordAdded(int id, IRecord* record) {
  CInterfacePtr<ITableRecord> view;
  if (m_pending && recordView(record, &view)) tell([&](ITableTransaction* t) { return t->recordAdded(id, view); });
  return kcomSuccess;
}

tResultCode CTableTransactions::recordUpdated(int id, IRecord* first, IRecord* second) {
  CInterfacePtr<ITableRecord> firstView, secondView;
  if (m_pending && recordView(first, &firstView) && recordView(second, &secondView)) {
    tell([&](ITableTransaction* t) { return t->recordUpdated(id, firstView, secondView); });
  }
  return kcomSuccess;
}

tResultCode CTableTransactions::recordDeleted(int id, IRecord* record) {
  CInterfacePtr<ITableRecord> view;
  if (m_pending && recordView(record, &view)) tell([&](ITableTransaction* t) { return t->recordDeleted(id, view); });
  return kcomSuccess;
}

tResultCode CTableTransactions::recordReIndexed(int id, IRecord* record) {
  CInterfacePtr<ITableRecord> view;
  if (recordView(record, &view)) tell([&](ITableTransaction* t) { return t->recordReIndexed(id, view); }, true);
  return kcomSuccess;
}

// ---- Parts

tResultCode CTableTransactions::XIClosingListener::hasClosed(long long, int32) { return kcomFailure; }

tResultCode CTableTransactions::XITableLayoutListener::fieldAdded(long long, int32, const CXString&, const _GUID&,
                                                                  unsigned fieldNumber) {
  ORVAN_METHOD_PROLOGUE(CTableTransactions, ITableLayoutListener);
  return pThis->fieldChanged(fieldNumber, &ITableTransaction::fieldAdded);
}

tResultCode CTableTransactions::XITableLayoutListener::fieldUpdated(long long, int32, const CXString&, const _GUID&,
                                                                    unsigned fieldNumber) {
  ORVAN_METHOD_PROLOGUE(CTableTransactions, ITableLayoutListener);
  return pThis->fieldChanged(fieldNumber, &ITableTransaction::fieldUpdated);
}

tResultCode CTableTransactions::XITableLayoutListener::fieldDeleted(long long, int32, const CXString&, const _GUID&,
                                                                    unsigned fieldNumber) {
  ORVAN_METHOD_PROLOGUE(CTableTransactions, ITableLayoutListener);
  return pThis->fieldChanged(fieldNumber, &ITableTransaction::fieldDeleted);
}

tResultCode CTableTransactions::XINotifyTableRecordsInternal::recordAdded(int recordID, IRecord* record, IPack*) {
  ORVAN_METHOD_PROLOGUE(CTableTransactions, INotifyTableRecordsInternal);
  return pThis->recordAdded(recordID, record);
}

tResultCode CTableTransactions::XINotifyTableRecordsInternal::recordUpdated(int recordID, IRecord* first,
                                                                            IRecord* second, IPack*,
                                                                            const CStdSet<_GUID>&) {
  ORVAN_METHOD_PROLOGUE(CTableTransactions, INotifyTableRecordsInternal);
  return pThis->recordUpdated(recordID, first, second);
}

tResultCode CTableTransactions::XINotifyTableRecordsInternal::recordDeleted(int recordID, IRecord* record, IPack*) {
  ORVAN_METHOD_PROLOGUE(CTableTransactions, INotifyTableRecordsInternal);
  return pThis->recordDeleted(recordID, record);
}

tResultCode CTableTransactions::XINotifyTableRecordsInternal2::reIndexingStarted() {
  ORVAN_METHOD_PROLOGUE(CTableTransactions, INotifyTableRecordsInternal2);
  pThis->tell([](ITableTransaction* t) { return t->reIndexingStarted(); }, true);
  return kcomSuccess;
}

tResultCode CTableTransactions::XINotifyTableRecordsInternal2::reIndexingFinished() {
  ORVAN_METHOD_PROLOGUE(CTableTransactions, INotifyTableRecordsInternal2);
  pThis->tell([](ITableTransaction* t) { return t->reIndexingFinished(); }, true);
  return kcomSuccess;
}

tResultCode CTableTransactions::XINotifyTableRecordsInternal2::recordReIndexed(int recordID, IRecord* record) {
  ORVAN_METHOD_PROLOGUE(CTableTransactions, INotifyTableRecordsInternal2);
  return pThis->recordReIndexed(recordID, record);
}

tResultCode CTableTransactions::XITableTransactionInternal::addField(const CXString& name, const tFieldType& type) {
  ORVAN_METHOD_PROLOGUE(CTableTransactions, ITableTransactionInternal);
  return pThis->addField(name, type.type);
}

#define TABLE_TRANSACTIONS_INTERNAL(name, parameters, arguments)                              \
  tResultCode CTableTransactions::XITableTransactionInternal::name parameters {               \
    ORVAN_METHOD_PROLOGUE(CTableTransactions, ITableTransactionInternal);                     \
    return pThis->name arguments;                                                             \
  }
TABLE_TRANSACTIONS_INTERNAL(addFieldFinished, (), ())
TABLE_TRANSACTIONS_INTERNAL(updateField, (unsigned fieldID), (fieldID))
TABLE_TRANSACTIONS_INTERNAL(updateFieldFinished, (), ())
TABLE_TRANSACTIONS_INTERNAL(deleteField, (unsigned fieldID), (fieldID))
TABLE_TRANSACTIONS_INTERNAL(deleteFieldFinished, (), ())
TABLE_TRANSACTIONS_INTERNAL(close, (), ())
#undef TABLE_TRANSACTIONS_INTERNAL
