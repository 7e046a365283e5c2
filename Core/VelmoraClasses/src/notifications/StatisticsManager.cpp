// Search statistics (StatisticsManager.h): the manager, its listener of the
// statistics table, and the per-search logger.

#include "StatisticsManager.h"

#include <new>
#include <vector>

#include "CCthLocalStorage.h"
#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "session/ClassLibraryErrors.h"
#include "ClosingListener.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "TableLayoutListener.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> CManagerLock;

// The calling thread's current logger.
CCthLocalStorage<CSearchStatisticsLogger*> g_pCurrentSearchStatisticsLogger(nullptr);

class CTableListener;

class CStatisticsManagerImpl : public CStatisticsManager {
 public:
  int initialize(IDatabase* catalog) override;
  int close() override;
  int isActive(CSearchStatisticsLogger** logger) override;

  // Writes one statistics record; succeeds without writing while inactive.
  int logSearchTerms(const CStdSet<CXString>& catalogNames, const CStdSet<CXString>& searchTerms,
                     u32 foundBeforeLiveFilter, u32 found);
  // The table's fields changed: the field IDs are looked up again.
  void invalidateFields();

 private:
  // REQUIRES: m_lock is held.
  int loadFields_locked();
  int fillRecord_locked(IRecord* record, const CStdSet<CXString>& catalogNames, const CStdSet<CXString>& searchTerms,
                        u32 foundBeforeLiveFilter, u32 found);
  void releaseListener_locked(bool reset);

  CCthRecursiveLock m_lock;
  CInterfacePtr<IDatabase> m_catalog;
  CInterfacePtr<ITable> m_table;
  CTableListener* m_listener = nullptr;
  int m_fieldsLoaded = 0;
  u32 m_creationDateField = 0;
  u32 m_userUniqueIDField = 0;
  u32 m_catalogNamesField = 0;
  CInterfacePtr<IStringListTable> m_catalogNamesList;
  u32 m_searchTermsField = 0;
  u32 m_resultCountBeforeLiveFilterField = 0;
  u32 m_resultCountField = 0;
};

CStatisticsManagerImpl g_StatisticsManager;

// Follows the statistics table: its closing makes the manager inactive, its
// field changes make it look the field IDs up again.
class CTableListener : public virtual CObjectHeap, public CClosingListener, public CTableLayoutListener {
 public:
  // A new listener registered with the table, with one reference.
  static int newObject(ITable* table, CTableListener** listener) {
    CTableListener* const made = new (std::nothrow) CTableListener;
    if (!made) return uerNoError(kOutOfMemory);
    if (!made->initialize(table)) {
      made->reset();
      made->Release();
      return 0;
    }
    *listener = made;
    return 1;
  }

  // Unregisters from the table.
  void reset() override {
    CClosingListener::unregisterAll();
    CTableLayoutListener::unregisterAll();
  }
  void clearChildren() override { reset(); }

 private:
  CTableListener() : CObjectHeap("StatisticsManager") {
    CClosingListener::initialize(this);
    CTableLayoutListener::initialize(this);
  }

  int initialize(ITable* table) {
    return CClosingListener::registerTo(table) && CTableLayoutListener::registerTo(table);
  }

  int hasClosed(long long, int32) override {
    reset();
    g_StatisticsManager.close();
    return 1;
  }
  int fieldAdded(long long, int32, const CXString&, const _GUID&, unsigned) override {
    g_StatisticsManager.invalidateFields();
    return 1;
  }
  int fieldUpdated(long long, int32, const CXString&, const _GUID&, unsigned) override {
    g_StatisticsManager.invalidateFields();
    return 1;
  }
  int fieldDeleted(long long, int32, const CXString&, const _GUID&, unsigned) override {
    g_StatisticsManager.invalidateFields();
    return 1;
  }
};

// The ID of the table's field of `guid` (0 when it has none), and its type.
int fieldIDOf(IFieldProperties* fields, const _GUID& guid, u32* fieldID, tFieldType* type = nullptr) {
  int found = 0;
  unsigned id = 0;
  if (comFailed(fields->getByGlobalID(guid, &id, nullptr, type, nullptr, &found))) return 0;
  *fieldID = found ? id : 0;
  return 1;
}

// The unique ID of the calling thread's current user: empty without one.
int currentUserUID(CXString* uid) {
  CInterfacePtr<IUserInfo> user;
  if (!scGetCurrentUserInfo(&user)) return 1;
  CInterfacePtr<IUserContext> context;
  return !comFailed(user->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context))) &&
         !comFailed(context->getUniqueUserID(uid));
}

CXString joinedWithBlanks(const CStdSet<CXString>& terms) {
  CXString joined;
  CStdSet<CXString>::CIterator it;
  CXString term;
  bool first = true;
  for (terms.iterator(&it); it.next(&term); first = false) {
    if (!first) joined.append(CXString(" "));
    joined.append(term);
  }
  return joined;
}

}  // namespace

CStatisticsManager* CStatisticsManager::getInstance() { return &g_StatisticsManager; }

// ---- The manager

int CStatisticsManagerImpl::initialize(IDatabase* catalog) {
  CManagerLock guard(m_lock);
  if (!guard.locked()) return 0;
  m_catalog = catalog;
  CInterfacePtr<ITable> table;
  if (!catalog || comFailed(catalog->getTable(CXString("AssetRecords"), &table))) table = nullptr;
  m_table = table;
  releaseListener_locked(false);
  return m_table && CTableListener::newObject(m_table, &m_listener);
}

void CStatisticsManagerImpl::releaseListener_locked(bool reset) {
  if (!m_listener) return;
  if (reset) m_listener->reset();
  m_listener->Release();
  m_listener = nullptr;
}

int CStatisticsManagerImpl::close() {
  CManagerLock guard(m_lock);
  if (!guard.locked()) return 0;
  m_fieldsLoaded = 0;
  m_catalogNamesList = nullptr;
  m_catalog = nullptr;
  m_table = nullptr;
  releaseListener_locked(true);
  return 1;
}

int CStatisticsManagerImpl::isActive(CSearchStatisticsLogger** logger) {
  CManagerLock guard(m_lock);
  if (!guard.locked()) return 0;
  const bool active = m_table != nullptr;
  if (!logger || !active) return active;
  *logger = g_pCurrentSearchStatisticsLogger;
  return *logger != nullptr;
}

void CStatisticsManagerImpl::invalidateFields() {
  CManagerLock guard(m_lock);
  m_fieldsLoaded = 0;
  m_catalogNamesList = nullptr;
}

int CStatisticsManagerImpl::loadFields_locked() {
  if (m_fieldsLoaded) return 1;
  m_creationDateField = m_userUniqueIDField = m_catalogNamesField = 0;
  m_searchTermsField = m_resultCountBeforeLiveFilterField = m_resultCountField = 0;
  m_catalogNamesList = nullptr;
  CInterfacePtr<IFieldProperties> fields;
  tFieldType namesType;
  if (!m_table || comFailed(m_table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&fields))) ||
      !fieldIDOf(fields, g_fidCreationDate, &m_creationDateField) ||
      !fieldIDOf(fields, g_fidUserUniqueID, &m_userUniqueIDField) ||
      !fieldIDOf(fields, g_fidCatalogNames, &m_catalogNamesField, &namesType) ||
      !fieldIDOf(fields, g_fidSearchTerms, &m_searchTermsField) ||
      !fieldIDOf(fields, g_fidResultCountBeforeLiveFilter, &m_resultCountBeforeLiveFilterField) ||
      !fieldIDOf(fields, g_fidResultCount, &m_resultCountField))
    return 0;
  if (m_catalogNamesField &&
      (!m_catalog || comFailed(m_catalog->getStringListTable(namesType.qualifier, &m_catalogNamesList))))
    return 0;
  m_fieldsLoaded = 1;
  return 1;
}

int CStatisticsManagerImpl::fillRecord_locked(IRecord* record, const CStdSet<CXString>& catalogNames,
                                              const CStdSet<CXString>& searchTerms, u32 foundBeforeLiveFilter,
                                              u32 found) {
  CXString user;
  if ((m_creationDateField && comFailed(record->putDate(m_creationDateField, oiuCurrentTime()))) ||
      !currentUserUID(&user) ||
      (m_userUniqueIDField && !user.isEmpty() && comFailed(record->putString(m_userUniqueIDField, user))))
    return 0;
  if (m_catalogNamesField && m_catalogNamesList && !catalogNames.isEmpty()) {
    // The entry of each name, appended when the list lacks it.
    CStdSet<int> ids;
    CStdSet<CXString>::CIterator it;
    CXString name;
    for (catalogNames.iterator(&it); it.next(&name);) {
      int id = 0, known = 0;
      if (comFailed(m_catalogNamesList->findEntryByName(name, &id, &known)) ||
          (!known && comFailed(m_catalogNamesList->appendEntry(0, &name, &id))) || !ids.add(id))
        return 0;
    }
    std::vector<int> ascending;
    CStdSet<int>::CIterator idIt;
    int id = 0;
    for (ids.iterator(&idIt); idIt.next(&id);) ascending.push_back(id);
    if (comFailed(record->putIntegerArray(m_catalogNamesField, ascending.data(), unsigned(ascending.size())))) return 0;
  }
  return (!m_searchTermsField || !comFailed(record->putString(m_searchTermsField, joinedWithBlanks(searchTerms)))) &&
         (!m_resultCountBeforeLiveFilterField ||
          !comFailed(record->putInteger(m_resultCountBeforeLiveFilterField, int(foundBeforeLiveFilter)))) &&
         (!m_resultCountField || !comFailed(record->putInteger(m_resultCountField, int(found))));
}

int CStatisticsManagerImpl::logSearchTerms(const CStdSet<CXString>& catalogNames, const CStdSet<CXString>& searchTerms,
                                           u32 foundBeforeLiveFilter, u32 found) {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IRecord> record;
  {
    CManagerLock guard(m_lock);
    if (!guard.locked()) return 0;
    if (!m_table) return 1;
    // The table's reference keeps it for the write, whatever closes meanwhile.
    table = m_table;
    if (!loadFields_locked() || comFailed(createRecordInstance(&record)) ||
        !fillRecord_locked(record, catalogNames, searchTerms, foundBeforeLiveFilter, found))
      return 0;
  }
  // The statistics are the server's own record of the find: the user who
  // searched needs no right in the statistics catalog.
  const CscActingAsServer server;
  return !comFailed(table->addRecord(record, nullptr, nullptr));
}

// ---- The logger

CSearchStatisticsLogger::CSearchStatisticsLogger() { g_pCurrentSearchStatisticsLogger = this; }

CSearchStatisticsLogger::~CSearchStatisticsLogger() { g_pCurrentSearchStatisticsLogger = nullptr; }

int CSearchStatisticsLogger::addSearchTerm(const CXString& term) { return term.isEmpty() || m_searchTerms.add(term); }

int CSearchStatisticsLogger::addCatalogName(const CXString& name) {
  m_catalogNames.add(name);
  return 1;
}

int CSearchStatisticsLogger::addFoundRecordsBeforeLiveFilter(unsigned count) {
  m_foundBeforeLiveFilter += count;
  return 1;
}

int CSearchStatisticsLogger::addFoundRecords(unsigned count) {
  m_found += count;
  return 1;
}

int CSearchStatisticsLogger::log() {
  if (m_catalogNames.isEmpty() || m_searchTerms.isEmpty()) return 1;
  return g_StatisticsManager.logSearchTerms(m_catalogNames, m_searchTerms, m_foundBeforeLiveFilter, m_found);
}
