// The string-list table's client proxy (StringListTableClient.h).

#include "tables/StringListTableClient.h"

#include "CCthLockGuard.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "tables/StringListTableProtocol.h"

ORVAN_OFFSETOF_BEGIN
long long CStringListTableClient::g_UpdateSourceList[] = {
    UPDATE_SOURCE_ENTRY(CStringListTableClient, m_closingSource),
    UPDATE_SOURCE_ENTRY(CStringListTableClient, m_entriesSource), 0};
ORVAN_OFFSETOF_END

ORVAN_IMPLEMENT_CREATABLE(CStringListTableClient, CStringListTableClient::guid, "Orvan.gdb.CStringListTableClient.1",
                          "StringListTableClient")

ORVAN_BEGIN_INTERFACE_MAP(CStringListTableClient, COrvanTarget)
ORVAN_INTERFACE_PART(CStringListTableClient, IID_IStringListTable, IStringListTable)
ORVAN_INTERFACE_PART(CStringListTableClient, IID_IMessageClient, IMessageClient)
ORVAN_INTERFACE_PART(CStringListTableClient, IID_IUpdateSource, IUpdateSource)
ORVAN_INTERFACE_PART(CStringListTableClient, IID_IClosingListener, IClosingListener)
ORVAN_INTERFACE_PART(CStringListTableClient, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableClient, IStringListTable)
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableClient, IMessageClient)
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableClient, IUpdateSource)
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableClient, IClosingListener)
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableClient, IMessageSink)
GDB_IMPLEMENT_UPDATE_SOURCE_PART(CStringListTableClient)

#define STRING_LIST_CLIENT_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CStringListTableClient, IStringListTable, name, parameters, arguments)
ISTRINGLISTTABLE_OPERATIONS(STRING_LIST_CLIENT_FORWARD)
#undef STRING_LIST_CLIENT_FORWARD
GDB_FORWARD_PART(CStringListTableClient, IMessageClient, init, (ITarget * target), (target))
GDB_FORWARD_PART(CStringListTableClient, IClosingListener, hasClosed, (long long source, int32 catalogID),
                 (source, catalogID))

tResultCode CStringListTableClient::XIMessageSink::handleMessage(IUserInfo*, unsigned code, IPack* data, ITarget*,
                                                                 IPack**, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CStringListTableClient, IMessageSink);
  return pThis->handleMessage(code, data);
}

tResultCode CStringListTableClient::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CStringListTableClient, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

namespace {

typedef CInterfacePtr<IPack> tPackRef;
typedef CCthLockGuard<CCthRecursiveLock> tBindingGuard;
typedef CCthLockGuard<CGDBSimpleLock> tCacheGuard;

int newRequest(IPack** request) { return succeeded(createRecPackInstance(request)); }

// The text of entry `entry` for `language` (its default text, *found 0,
// when it has none of that language).
int textOf(IPack* entry, unsigned language, CXString* text, int* found) {
  int has = 0;
  if (!succeeded(entry->hasKey(language, &has))) return 0;
  if (has) {
    *found = 1;
    return succeeded(entry->getString(language, text));
  }
  *found = 0;
  return succeeded(entry->getString(0, text));
}

int entryText(IPack* entries, int id, unsigned language, CXString* text, int* found) {
  tPackRef entry;
  int inLanguage = 0;
  if (!succeeded(entries->getPack(unsigned(id), &entry)) || !textOf(entry, language, text, &inLanguage)) return 0;
  if (found) *found = inLanguage;
  return 1;
}

}  // namespace

// ---- Life and binding

CStringListTableClient::CStringListTableClient() : CGDBObject("StringListTableClient") {
  increaseModuleUsage(__FILE__, __LINE__);
}

CStringListTableClient::~CStringListTableClient() { decreaseModuleUsage(__FILE__, __LINE__); }

void CStringListTableClient::OnFinalRelease() {
  reset();
  COrvanTarget::OnFinalRelease();
}

int CStringListTableClient::initialize(IDatabaseClient* catalog) {
  CInterfacePtr<IUpdateSource> closing;
  int id = 0;
  if (!catalog) return uerNoError(kgdbErrInvalidArgument);
  if (!succeeded(catalog->getID(&id)) || !interfaceOf(catalog, IID_IUpdateSource, &closing) ||
      !succeeded(closing->registerUpdateInterface(IID_IClosingListener, &m_xIClosingListener)))
    return 0;
  tBindingGuard guard(m_bindingLock);
  m_catalog = catalog;
  m_catalogID = id;
  return 1;
}

int CStringListTableClient::init(ITarget* target) {
  if (!target) return uerNoError(kgdbErrAlreadyRegistered);
  if (!CClientTargetList::initialize(target, kgdbSLListenerList)) return 0;
  {
    tBindingGuard guard(m_bindingLock);
    m_target = target;
  }
  CuerSilentScope silent;
  // Without the registration the proxy still works, only unaware of changes.
  if (!registerTarget(&m_xIMessageSink)) uerResetError();
  return 1;
}

void CStringListTableClient::reset() {
  CInterfacePtr<IDatabaseClient> catalog;
  CInterfacePtr<ITarget> target;
  {
    tBindingGuard guard(m_bindingLock);
    *&catalog = m_catalog.detach();
    *&target = m_target.detach();
  }
  CInterfacePtr<IUpdateSource> closing;
  if (interfaceOf(static_cast<IDatabaseClient*>(catalog), IID_IUpdateSource, &closing)) {
    static_cast<void>(closing->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener));
  }
}

int CStringListTableClient::close() {
  exit();
  return 1;
}

int CStringListTableClient::isValid(int* valid) {
  if (!valid) return uerNoError(kgdbErrInvalidArgument);
  tBindingGuard guard(m_bindingLock);
  *valid = m_target ? 1 : 0;
  return 1;
}

int CStringListTableClient::hasClosed(long long, int catalogID) {
  m_closingSource.notifyHasClosed(this, catalogID);
  reset();
  return 1;
}

// ---- Requests

int CStringListTableClient::target(ITarget** out) {
  tBindingGuard guard(m_bindingLock);
  if (!m_target) return uerNoError(kgdbErrNotBound);
  *out = m_target;
  (*out)->AddRef();
  return 1;
}

int CStringListTableClient::send(unsigned code, IPack* request, IPack** reply) {
  CInterfacePtr<ITarget> server;
  if (!target(&server) || comFailed(server->sendAndWait(code, request, nullptr, reply, nullptr, replyTimeout())))
    return 0;
  return !reply || *reply || uerNoError(kgdbErrNoTable);
}

int CStringListTableClient::cachedEntries(ITarget* server, IPack** entries) {
  {
    tCacheGuard guard(m_cacheLock);
    if (!guard.locked() || !m_cacheUsable) return 0;
    if (m_cache) {
      *entries = m_cache;
      (*entries)->AddRef();
      return 1;
    }
  }
  tPackRef fetched;
  tResultCode asked = kcomFailure;
  {
    CuerSilentScope silent;
    asked = server->sendAndWait(kgdbSLGetAllEntries, nullptr, nullptr, &fetched, nullptr, replyTimeout());
    if (comFailed(asked)) uerResetError();
  }
  tCacheGuard guard(m_cacheLock);
  if (!guard.locked()) return 0;
  // A server that does not know 'GAll' never will.
  m_cacheUsable = succeeded(asked);
  if (!fetched) return 0;
  m_cache = fetched;
  *entries = fetched.detach();
  return 1;
}

void CStringListTableClient::dropCache() {
  tCacheGuard guard(m_cacheLock);
  m_cache = nullptr;
}

int CStringListTableClient::getName(CXString* name) {
  tPackRef reply;
  return send(kgdbSLGetName, nullptr, &reply) && succeeded(reply->getString(kgdbSLTextKey, name));
}

int CStringListTableClient::countEntries(int* count) {
  CInterfacePtr<ITarget> server;
  tPackRef entries;
  tPackRef reply;
  unsigned items = 0;
  if (!target(&server)) return 0;
  if (!count) return uerNoError(kgdbErrInvalidArgument);
  if (cachedEntries(server, &entries)) {
    if (!succeeded(entries->countItems(&items))) return 0;
    *count = int(items);
    return 1;
  }
  return send(kgdbSLCountEntries, nullptr, &reply) && succeeded(reply->getLong(kgdbSLCountKey, count));
}

int CStringListTableClient::getIndEntry(int position, unsigned language, int* id, CXString* text, int* found) {
  CInterfacePtr<ITarget> server;
  tPackRef entries;
  tPackRef request;
  tPackRef reply;
  if (!target(&server)) return 0;
  if (cachedEntries(server, &entries)) {
    unsigned key = 0;
    if (position < 0 || !succeeded(entries->getIndKey(unsigned(position), &key))) return 0;
    if (id) *id = int(key);
    return !text || entryText(entries, int(key), language, text, found);
  }
  int entryID = 0;
  int inLanguage = 0;
  CXString read;
  if (!newRequest(&request) || !succeeded(request->putLong(kgdbSLPositionKey, position)) ||
      !succeeded(request->putLong(kgdbSLLanguageKey, int(language))) || !send(kgdbSLGetIndEntry, request, &reply) ||
      !succeeded(reply->getLong(kgdbSLEntryIDKey, &entryID)) || !succeeded(reply->getString(kgdbSLTextKey, &read)) ||
      !succeeded(reply->getBool(kgdbSLFoundKey, &inLanguage)))
    return 0;
  if (id) *id = entryID;
  if (text) *text = read;
  if (found) *found = inLanguage;
  return 1;
}

int CStringListTableClient::getEntryByID(int id, unsigned language, CXString* text, int* found) {
  CInterfacePtr<ITarget> server;
  tPackRef entries;
  tPackRef request;
  tPackRef reply;
  if (!target(&server)) return 0;
  if (cachedEntries(server, &entries)) return !text || entryText(entries, id, language, text, found);
  int inLanguage = 0;
  CXString read;
  if (!newRequest(&request) || !succeeded(request->putLong(kgdbSLEntryIDKey, id)) ||
      !succeeded(request->putLong(kgdbSLLanguageKey, int(language))) || !send(kgdbSLGetEntryByID, request, &reply) ||
      !succeeded(reply->getString(kgdbSLTextKey, &read)) || !succeeded(reply->getBool(kgdbSLFoundKey, &inLanguage)))
    return 0;
  if (text) *text = read;
  if (found) *found = inLanguage;
  return 1;
}

int CStringListTableClient::getEntriesPack(IPack**) { return uerNoError(kgdbErrUnavailable); }

int CStringListTableClient::findEntryByName(const CXString&, int*, int*) { return uerNoError(kgdbErrUnavailable); }

int CStringListTableClient::startBulkUpdate() { return uerNoError(kgdbErrUnavailable); }

int CStringListTableClient::endBulkUpdate() { return uerNoError(kgdbErrUnavailable); }

int CStringListTableClient::addEntry(unsigned code, unsigned language, const CXString* text, int position,
                                     int referenceID, tDirection direction, int givenID, int* newID) {
  tPackRef request;
  tPackRef reply;
  if (!text) return uerNoError(kgdbErrInvalidArgument);
  const bool withID = code >= kgdbSLAppendEntryGivenID;
  const unsigned at = withID ? code - (kgdbSLAppendEntryGivenID - kgdbSLAppendEntry) : code;
  if (!newRequest(&request) || !succeeded(request->putString(kgdbSLTextKey, *text)) ||
      (at == kgdbSLInsertEntry && !succeeded(request->putLong(kgdbSLPositionKey, position))) ||
      (at == kgdbSLInsertEntryAtEntry && (!succeeded(request->putLong(kgdbSLReferenceIDKey, referenceID)) ||
                                          !succeeded(request->putLong(kgdbSLDirectionKey, int(direction))))) ||
      !succeeded(request->putLong(kgdbSLLanguageKey, int(language))) ||
      (withID && !succeeded(request->putLong(kgdbSLEntryIDKey, givenID))))
    return 0;
  if (withID) return send(code, request, nullptr);
  int id = 0;
  if (!send(code, request, &reply) || !succeeded(reply->getLong(kgdbSLEntryIDKey, &id))) return 0;
  if (newID) *newID = id;
  return 1;
}

int CStringListTableClient::appendEntry(unsigned language, const CXString* text, int* newID) {
  return addEntry(kgdbSLAppendEntry, language, text, 0, 0, kDirectionBefore, 0, newID);
}

int CStringListTableClient::appendEntryGivenID(unsigned language, const CXString* text, int id) {
  return addEntry(kgdbSLAppendEntryGivenID, language, text, 0, 0, kDirectionBefore, id, nullptr);
}

int CStringListTableClient::insertEntry(unsigned language, const CXString* text, int position, int* newID) {
  return addEntry(kgdbSLInsertEntry, language, text, position, 0, kDirectionBefore, 0, newID);
}

int CStringListTableClient::insertEntryGivenID(unsigned language, const CXString* text, int position, int id) {
  return addEntry(kgdbSLInsertEntryGivenID, language, text, position, 0, kDirectionBefore, id, nullptr);
}

int CStringListTableClient::insertEntryAtEntry(unsigned language, const CXString* text, int referenceID,
                                               tDirection direction, int* newID) {
  return addEntry(kgdbSLInsertEntryAtEntry, language, text, 0, referenceID, direction, 0, newID);
}

int CStringListTableClient::insertEntryAtEntryGivenID(unsigned language, const CXString* text, int referenceID,
                                                      tDirection direction, int id) {
  return addEntry(kgdbSLInsertEntryAtEntryGivenID, language, text, 0, referenceID, direction, id, nullptr);
}

int CStringListTableClient::updateEntry(int id, unsigned language, const CXString* text) {
  tPackRef request;
  if (!text) return uerNoError(kgdbErrInvalidArgument);
  return newRequest(&request) && succeeded(request->putLong(kgdbSLEntryIDKey, id)) &&
         succeeded(request->putString(kgdbSLTextKey, *text)) &&
         succeeded(request->putLong(kgdbSLLanguageKey, int(language))) && send(kgdbSLUpdateEntry, request, nullptr);
}

int CStringListTableClient::deleteEntry(int position) {
  tPackRef request;
  return newRequest(&request) && succeeded(request->putLong(kgdbSLPositionKey, position)) &&
         send(kgdbSLDeleteEntry, request, nullptr);
}

int CStringListTableClient::deleteEntryByID(int id) {
  tPackRef request;
  return newRequest(&request) && succeeded(request->putLong(kgdbSLEntryIDKey, id)) &&
         send(kgdbSLDeleteEntryByID, request, nullptr);
}

// ---- Notifications

tResultCode CStringListTableClient::handleMessage(unsigned code, IPack* data) {
  int catalogID = 0;
  {
    tBindingGuard guard(m_bindingLock);
    if (!m_target) return kmsgFinished;
    catalogID = m_catalogID;
  }
  int id = 0;
  int position = 0;
  switch (code) {
    case kgdbSLClose:
    case kmsgPeerGone: hasClosed(0, catalogID); return kmsgFinished;
    case kgdbSLEntryAdded:
      dropCache();
      if (!data || !succeeded(data->getLong(kgdbSLEntryIDKey, &id)) ||
          !succeeded(data->getLong(kgdbSLPositionKey, &position)))
        return kcomFailure;
      m_entriesSource.notifyStringListTableEntryAdded(this, id, position);
      return kcomSuccess;
    case kgdbSLEntryUpdated:
    case kgdbSLEntryDeleted:
      dropCache();
      if (!data || !succeeded(data->getLong(kgdbSLEntryIDKey, &id))) return kcomFailure;
      if (code == kgdbSLEntryUpdated) {
        m_entriesSource.notifyStringListTableEntryUpdated(this, id);
      } else {
        m_entriesSource.notifyStringListTableEntryDeleted(this, id);
      }
      return kcomSuccess;
    case kgdbSLEntriesChanged:
      dropCache();
      m_entriesSource.notifyStringListTableEntriesChanged(this);
      return kcomSuccess;
    default: return comResultOf(uerNoError(kgdbErrUnknownListenerCommand));
  }
}
