// The table server (TableServer.h).

#include "tables/TableServer.h"

#include <vector>

#include "COrvanCOM.h"
#include "IIDList.h"
#include "IObjectPack.h"
#include "IOrvanErrorInfo.h"
#include "IQuery.h"
#include "IRecord.h"
#include "IUserInfo.h"
#include "IVleDB.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "scSessionContext.h"
#include "tables/CategoryIDs.h"
#include "tables/CategoryRecordRule.h"
#include "tables/GuardedAdd.h"
#include "tables/TableAddPacks.h"
#include "tables/TableProtocol.h"
#include "uiuLanguage.h"

// Serves one engine table to clients: a request code and its pack come in through the message
// sink, are turned into engine table calls, and the results go back as a reply pack. The handlers
// take their pointers from the shared members under the lock with hold() and then work on those
// copies, so a close can clear the members while a call is still running. Changes to a single
// record or field pass through the plug-in forwarder, which is asked before the change and told of
// its end. In the other direction, events of the engine table become notifications to the
// registered targets. The server listens to the engine only while it has targets. It needs
// initialize() for its owner and view keys and setSingleObject() for its table before it can serve
// requests.
ORVAN_BEGIN_INTERFACE_MAP(CTableServer, COrvanTarget)
ORVAN_INTERFACE_PART(CTableServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CTableServer, IID_ISetBaseObject, ISetBaseObject)
ORVAN_INTERFACE_PART(CTableServer, IID_IClosingListener, IClosingListener)
ORVAN_INTERFACE_PART(CTableServer, IID_ITableLayoutListener, ITableLayoutListener)
ORVAN_INTERFACE_PART(CTableServer, IID_ITableItemsListener, ITableItemsListener)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CTableServer, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CTableServer, ISetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(CTableServer, IClosingListener)
ORVAN_IMPLEMENT_IUNKNOWN(CTableServer, ITableLayoutListener)
ORVAN_IMPLEMENT_IUNKNOWN(CTableServer, ITableItemsListener)
GDB_IMPLEMENT_SET_BASE_OBJECT_PART(CTableServer)
GDB_FORWARD_PART(CTableServer, IClosingListener, hasClosed, (long long source, int32 catalogID), (source, catalogID))

tResultCode CTableServer::XIMessageSink::handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender,
                                                       IPack** reply, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CTableServer, IMessageSink);
  return pThis->handleMessage(user, code, request, sender, reply);
}

// Only the target ID is kept; the services pointer is ignored.
tResultCode CTableServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CTableServer, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

// Defines one method of a nested interface part: the prologue finds the outer server as pThis, and
// comResultOf turns the 1 or 0 of the server's method into a result code. The parameter list must
// name exactly what the call uses; the source and catalog stay unnamed because the server listens
// to a single table.
#define TABLE_SERVER_EVENT(Part, name, parameters, call) \
  tResultCode CTableServer::X##Part::name parameters {   \
    ORVAN_METHOD_PROLOGUE(CTableServer, Part);           \
    return comResultOf(pThis->call);                     \
  }
TABLE_SERVER_EVENT(ITableLayoutListener, fieldAdded,
                   (long long, int32, const CXString&, const _GUID&, unsigned fieldID), fieldAdded(fieldID))
TABLE_SERVER_EVENT(ITableLayoutListener, fieldUpdated,
                   (long long, int32, const CXString&, const _GUID&, unsigned fieldID), fieldUpdated(fieldID))
TABLE_SERVER_EVENT(ITableLayoutListener, fieldDeleted,
                   (long long, int32, const CXString&, const _GUID& field, unsigned fieldID),
                   fieldDeleted(field, fieldID))
TABLE_SERVER_EVENT(ITableItemsListener, tableItemAdded, (long long, int32, int32 recordID), tableItemAdded(recordID))
TABLE_SERVER_EVENT(ITableItemsListener, tableItemUpdated,
                   (long long, int32, int32 recordID, const CStdSet<_GUID>& changedFields),
                   tableItemUpdated(recordID, changedFields))
TABLE_SERVER_EVENT(ITableItemsListener, tableItemDeleted, (long long, int32, int32 recordID),
                   tableItemDeleted(recordID))
#undef TABLE_SERVER_EVENT

namespace {

typedef CInterfacePtr<IPack> tPackRef;

// The permission, asked for on the catalog's name, that lets a user see field definitions without
// the filter by view keys.
constexpr char kModifyCatalogSettings[] = "$ModifyCatalogSettings";
// The engine's answer when it has no field ID left to give.
constexpr unsigned kNoNewFieldID = 0xFFFFFFF0;

// Holds the recursive lock for a scope.
class tLocked {
 public:
  // Taking the lock can fail, so its result is kept; code that must not go on without the lock
  // asks held() and reports kgdbErrLockFailed.
  explicit tLocked(CCthRecursiveLock& lock) : m_lock(lock), m_held(lock.lock()) {}
  ~tLocked() {
    // A lock that was not taken must not be given back, as that would upset the count of the
    // recursive lock.
    if (m_held) m_lock.unlock();
  }
  int held() const { return m_held; }

 private:
  CCthRecursiveLock& m_lock;
  const int m_held;
};

// Fails with kgdbErrNoTable when a request or reply pointer is null. uerNoError serves as the
// failing value 0 here and in the handlers, so it can end a chain of conditions and leave the
// error behind for the caller.
int present(const void* pack) { return pack || uerNoError(kgdbErrNoTable); }

// Shows the thread's pending error, which is taken.
void showPendingError() {
  // Without a framework or a pending error nothing is shown, so this can be called after a failure
  // that recorded no error.
  CInterfacePtr<IOrvanErrorInfo> error;
  COrvanCOM* const framework = comGetFramework();
  if (framework && !comFailed(framework->GetErrorInfo(&error)) && error) error->showError();
}

// A reply of a fixed shape, its values in the order of the template's parts.
template <class... Values>
int newReply(IPack** reply, const tPackPart* parts, Values... values) {
  return succeeded(comsCreatePack(reply, parts, values...));
}

int longOf(IPack* request, u32 key, int* value) { return succeeded(request->getLong(key, value)); }

// A lookup that fails counts as an absent key, so for optional arguments the caller falls back to
// its default.
int hasKey(IPack* pack, u32 key) {
  int has = 0;
  return succeeded(pack->hasKey(key, &has)) && has;
}

// The record is created before the pack is mounted, so *record can be set although 0 is returned;
// callers must go by the result and not by the pointer.
int recordOf(IPack* pack, IRecord** record) {
  return succeeded(createRecordInstance(record)) && succeeded((*record)->mountPack(pack));
}

int nestedRecordOf(IPack* request, u32 key, IRecord** record) {
  tPackRef pack;
  return succeeded(request->getPack(key, &pack)) && recordOf(pack, record);
}

int queryOf(IPack* pack, IQuery** query) { return succeeded(createQueryInstanceFromPack(pack, query)); }

// The user context behind a call's user information.
int userContextOf(IUserInfo* user, IUserContext** context) {
  return interfaceOf(user, IID_IUserContext, context) || uerNoError(kgdbErrInvalidArgument);
}

// The field IDs of 'UpFF': a count word, then that many IDs. A count that
// the item cannot hold fails before anything is read as an ID.
int formulaFieldsOf(IPack* request, CStdSet<unsigned>* fields) {
  // The argument is optional: without the key the set stays empty and the call succeeds.
  if (!hasKey(request, kgdbTPArgumentKey)) return 1;
  unsigned elements = 0;
  // The first call passes no buffer and only asks for the number of elements; the second one fills
  // a buffer of that size.
  if (!succeeded(request->getLongArray(kgdbTPArgumentKey, nullptr, &elements))) return 0;
  // An empty array has no count word. Without this test words[0] would not exist and elements - 1
  // below would wrap around.
  if (elements == 0) return uerNoError(kgdbErrNoTable);
  std::vector<int> words(elements);
  if (!succeeded(request->getLongArray(kgdbTPArgumentKey, words.data(), &elements))) return 0;
  // The words 2, 7, 9 are three elements, so a count of 2 fits and the IDs 7 and 9 are added. The
  // words 3, 7, 9 claim one ID more than is there and fail, as does a negative count. With 1, 7, 9
  // the last word is ignored.
  if (words[0] < 0 || unsigned(words[0]) > elements - 1) return uerNoError(kgdbErrNoTable);
  for (int i = 1; i <= words[0]; ++i)
    if (!fields->add(unsigned(words[i]))) return 0;
  return 1;
}

// The field-ID list of 'GRID' from its pack form; without one (null) the
// engine reads every field.
int fieldListOf(IPack* request, IIDList** fields) {
  if (!hasKey(request, kgdbTPArgumentKey)) return 1;
  // The list is created empty and then fills itself from the nested pack through its IObjectPack
  // interface. An empty list and a null one mean different things to the engine, so a list left
  // behind by a failure must not be used for a read.
  if (!succeeded(createMemIDListInstance(fields))) return 0;
  tPackRef pack;
  CInterfacePtr<IObjectPack> form;
  return succeeded(request->getPack(kgdbTPArgumentKey, &pack)) && interfaceOf(*fields, IID_IObjectPack, &form) &&
         succeeded(form->initFromPack(pack));
}

// Asks the plug-ins, makes the change when they approve and tells them the
// end whenever they were asked. Without a forwarder the change is made
// directly.
template <class Approve, class Change, class Finish>
int approved(CTableTransactions* transactions, Approve approve, Change change, Finish finish) {
  // With no forwarder there is nobody to ask or to tell, so the result is simply that of the
  // change.
  if (!transactions) return change();
  // The change runs only when the approval succeeded; a refusal gives 0 without touching the
  // engine.
  int done = succeeded(approve(transactions)) && change();
  // The result of the finish call is dropped: the change is already made or refused by then, and a
  // plug-in that fails at the end must not alter what the caller is told.
  static_cast<void>(finish(transactions));
  return done;
}

// Indexing, external name, global ID and additional properties all count as an update of the field
// for the plug-ins, which learn the field ID but not what is being changed.
int approvedFieldUpdate(CTableTransactions* transactions, unsigned fieldID, const std::function<int()>& change) {
  return approved(
      transactions, [&](CTableTransactions* t) { return t->updateField(fieldID); }, change,
      [](CTableTransactions* t) { return t->updateFieldFinished(); });
}

// The commits of the calling thread's changes to the engine catalog behind
// a table server, left to the end: one commit takes them all. A catalog
// that does not let this thread defer them (another thread does, or it is
// no engine catalog) commits each change as it comes, as it always does.
class CCommitsTogether {
 public:
  // No failure here reaches the caller. The object then holds no settings, and the changes are
  // committed one by one. A null owner is allowed and has the same effect.
  explicit CCommitsTogether(CTableServerOwner* owner) {
    CInterfacePtr<IDatabase> database;
    CuerSilentScope silent;
    if (owner && owner->getIDatabase(&database) && interfaceOf(static_cast<IDatabase*>(database), IID_IVleDBSettings,
                                                                 &m_settings) &&
        !succeeded(m_settings->deferCommitsOfThread(1))) {
      // Forgetting the settings keeps end() from ending a deferral that this object did not begin
      // and that may belong to another thread.
      m_settings = nullptr;
    }
  }
  // Ends the deferral on paths that leave the scope early; after an explicit end() it finds no
  // settings and does nothing. An error of the commit is lost to the caller here, so code that
  // needs the outcome calls end() itself.
  ~CCommitsTogether() { end(); }
  CCommitsTogether(const CCommitsTogether&) = delete;
  CCommitsTogether& operator=(const CCommitsTogether&) = delete;

  // The commit: 1, or 0 with its error recorded.
  int end() {
    // The member is cleared before the commit, so a second call returns 1 without committing
    // again. The local pointer keeps the settings alive for the call.
    const CInterfacePtr<IVleDBSettings> settings(m_settings);
    m_settings = nullptr;
    return !settings || succeeded(settings->deferCommitsOfThread(0));
  }

 private:
  CInterfacePtr<IVleDBSettings> m_settings;
};

}  // namespace

// ---- Life

CTableServer::CTableServer() : CGDBObject("CTableServer"), CServerTargetList(0) {
  // Counts this object as a use of the module; the destructor takes the count back, so the two
  // calls must stay paired.
  increaseModuleUsage(__FILE__, __LINE__);
}

CTableServer::~CTableServer() { decreaseModuleUsage(__FILE__, __LINE__); }

void CTableServer::OnFinalRelease() {
  // Passes 0 because there is nothing to unregister: while the server listens, the engine table
  // holds a reference to it and the final release cannot come. The members are let go before the
  // base class takes over.
  resetMembers(0);
  COrvanTarget::OnFinalRelease();
}

// Gathers everything into locals and sets the members only when all of it succeeded, so a failed
// call leaves the server as it was. The view keys are the role IDs of the current user plus the
// user's own ID: with roles A and B the set is A, B and the user. They are a snapshot, so later
// changes to the roles do not reach it. The table is passed only to the transactions here; the one
// that requests work on comes through setSingleObject.
int CTableServer::initialize(CTableServerOwner* owner, const CXString& tableName, ITable* table) {
  CInterfacePtr<IDatabase> database;
  CInterfacePtr<CTableTransactions> transactions;
  CInterfacePtr<IUserInfo> user;
  CInterfacePtr<IUserContext> context;
  CStdSet<CXString> viewKeys;
  CXString uid;
  if (!owner || !owner->getIDatabase(&database) ||
      !owner->createTableTransactions(database, tableName, table, &transactions))
    return 0;
  if (!scGetCurrentUserInfo(&user) || !userContextOf(user, &context) || !succeeded(context->getRoleUIDs(&viewKeys)) ||
      !succeeded(context->getUniqueUserID(&uid)) || !viewKeys.add(uid))
    return 0;
  tLocked locked(m_lock);
  if (!locked.held()) return uerNoError(kgdbErrLockFailed);
  m_owner = owner;
  m_tableName = tableName;
  m_transactions = transactions;
  m_viewKeys = viewKeys;
  // Kept for field notifications, which arrive from the engine without a user of their own.
  m_openingUser = context;
  return 1;
}

int CTableServer::setSingleObject(IUnknown* object) {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IFieldProperties> properties;
  tLocked locked(m_lock);
  if (!locked.held()) return uerNoError(kgdbErrLockFailed);
  // The old table is dropped before the new object is examined. If that object is no table, the
  // server is left with none and requests fail with kgdbErrNoTable.
  m_table = nullptr;
  m_properties = nullptr;
  if (!interfaceOf(object, IID_ITable, &table)) return uerNoError(kgdbErrNotATable);
  // Field properties are optional. A table without them is still accepted, and only the requests
  // that need them fail with kgdbErrUnavailable.
  if (interfaceOf(static_cast<ITable*>(table), IID_IFieldProperties, &properties)) m_properties = properties;
  m_table = table;
  // Listening starts with the first registered sink: the engine table holds
  // its listeners, so a server listening without one would outlive the
  // client's release of it.
  return 1;
}

// Copies the members under one lock, so the copies belong together, and keeps the objects usable
// after resetMembers has cleared the members. The table is required whatever the needs say; the
// flags add the properties and the owner. The transactions may be null without an error, which
// approved() takes as leave to make the change directly.
int CTableServer::hold(int needs, tHeld* held) {
  tLocked locked(m_lock);
  if (!locked.held()) return uerNoError(kgdbErrLockFailed);
  held->table = m_table;
  held->properties = m_properties;
  held->owner = m_owner;
  held->transactions = m_transactions;
  if (!held->table) return uerNoError(kgdbErrNoTable);
  if ((needs & kNeedsProperties) && !held->properties) return uerNoError(kgdbErrUnavailable);
  if ((needs & kNeedsOwner) && !held->owner) return uerNoError(kgdbErrUnavailable);
  return 1;
}

// ---- Dispatch

tResultCode CTableServer::handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender,
                                        IPack** reply) {
  tHeld held;
  if (!hold(kNeedsTable, &held)) return kcomFailure;
  {
    tLocked locked(m_lock);
    if (m_closed) return kgdbTPClosed;
  }
  // The base class maintains the target list. Only when it accepted the command is the listening
  // on the engine brought into line with the new list; a failure is handed back with its own code.
  if (code == kgdbTPListenerList) {
    const tResultCode listed = CServerTargetList::handleMessage(user, request, sender, reply);
    return succeeded(listed) ? afterListenerCommand(code) : listed;
  }
  // There is no list command to carry out for a client that has gone, so this goes straight to the
  // cleanup.
  if (code == kgdbTPPeerGone) return afterListenerCommand(code);
  return comResultOf(dispatch(user, code, request, reply));
}

// The handlers give 1 or 0 with the error recorded, and handleMessage turns that into a result
// code. The user is handed on only to getAllFields, which checks a permission of the caller.
int CTableServer::dispatch(IUserInfo* user, unsigned code, IPack* request, IPack** reply) {
  switch (code) {
    case kgdbTPGetKeepRecoverable:
      // The answer is a constant 0; the table is not asked.
      return present(reply) && newReply(reply, GDB_TP_PACK_GET_KEEP_RECOVERABLE_ASW, 0);
    case kgdbTPAddRecord:
      return addRecord(request, reply);
    case kgdbTPAddRecordUnlessFound:
      return addRecordUnlessFound(request, reply);
    case kgdbTPAddRecordsUnlessFound:
      return addRecordsUnlessFound(request, reply);
    case kgdbTPUpdateRecord:
      return updateRecord(request, reply);
    case kgdbTPUpdateRecordsByQuery:
      return updateRecordsByQuery(request);
    case kgdbTPDeleteRecord:
      return deleteRecord(request, reply);
    case kgdbTPDeleteRecordsByQuery:
      return deleteRecordsByQuery(request, reply);
    case kgdbTPCountRecords:
      return countRecords(request, reply);
    case kgdbTPSetIndexing:
      return setIndexing(request);
    case kgdbTPGetIndexing:
      return getIndexing(request, reply);
    case kgdbTPCreateField:
      return createField(request);
    case kgdbTPDeleteField:
      return deleteField(request);
    case kgdbTPMakeNewFieldID:
      return makeNewFieldID(reply);
    case kgdbTPHasFieldProperties:
      return hasFieldProperties(reply);
    case kgdbTPSetExternalName:
      return setExternalName(request);
    case kgdbTPGetExternalName:
      return getExternalName(request, reply);
    case kgdbTPSetGlobalID:
      return setGlobalID(request);
    case kgdbTPSetFieldAdditionalProperties:
      return setFieldAdditionalProperties(request);
    case kgdbTPSetGlobalAdditionalProperties:
      return setGlobalAdditionalProperties(request);
    case kgdbTPGetGlobalAdditionalProperties:
      return getGlobalAdditionalProperties(reply);
    case kgdbTPGetAllFields:
      return getAllFields(user, request, reply);
    case kgdbTPGetRecord:
      return getRecord(request, reply);
    case kgdbTPUpdateFormulaFields:
      return updateFormulaFields(request);
    default:
      return uerNoError(kgdbErrUnknownListenerCommand);
  }
}

tResultCode CTableServer::afterListenerCommand(unsigned code) {
  tLocked locked(m_lock);
  if (!locked.held()) return comResultOf(uerNoError(kgdbErrLockFailed));
  // Tested again because the lock was free between the check in handleMessage and this point, and
  // the table may have been closed in between.
  if (m_closed || !m_table) return kgdbTPClosed;
  if (code == kgdbTPPeerGone) {
    // Lets go of the table and the owner for good, whatever the number of targets, so later
    // messages fail for want of a table.
    resetMembers(1);
    return kcomSuccess;
  }
  unsigned targets = 0;
  if (!countTargets(&targets)) return kcomFailure;
  // Both calls do nothing when the server is already in the wanted state. Going from one target to
  // two therefore changes nothing, and going from one to none stops the listening. They take the
  // lock again, which works because it is recursive.
  return comResultOf(targets ? assureUpdateInterfacesRegistered(m_table) : unregisterAllUpdateInterfaces(m_table));
}

// ---- Records

// The record table whose records carry category assignments, which a user
// may see only in part.
constexpr char kAssetRecords[] = "AssetRecords";

// Gives 1 when the records of this table need their categories filtered, 0 when they do not, and
// -1 when the catalog ID could not be read. Callers must test for a negative value first, as -1
// would also pass for true. The catalog ID is filled in only with the answer 1.
int CTableServer::hidesCategories(CTableServerOwner* owner, int* catalogID) {
  CXString name;
  {
    tLocked locked(m_lock);
    name = m_tableName;
  }
  *catalogID = 0;
  if (!(name == CXString(kAssetRecords))) return 0;
  return owner->getDatabaseID(catalogID) ? 1 : -1;
}

// Unlike hidesCategories, this asks about a table of the categories themselves. The handlers that
// ask it refuse to add or delete there and let an update through only after a check.
int CTableServer::servesCategories() {
  tLocked locked(m_lock);
  return gdbIsCategoryTable(m_tableName);
}

// Counts with -2, the value that countRecords also uses when a request names no record ID.
int CTableServer::putRecordCount(ITable* table, IPack* pack) {
  unsigned count = 0;
  return succeeded(table->countRecords(-2, &count)) && succeeded(pack->putLong(kgdbTPRecordCountKey, int(count)));
}

// The request pack is itself the record, not a pack with the record nested in it. The reply
// carries the new ID and the record count, and the stored record only when the engine gave one
// back.
int CTableServer::addRecord(IPack* request, IPack** reply) {
  tHeld held;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<IRecord> stored;
  tPackRef storedPack;
  int newID = 0;
  unsigned count = 0;
  if (!present(request) || !present(reply) || !hold(kNeedsTable, &held) || !recordOf(request, &record)) return 0;
  if (servesCategories()) return gdbRefuseCategoryRecord();
  const int added = approved(
      held.transactions, [&](CTableTransactions* t) { return t->addRecord(record); },
      [&] { return succeeded(held.table->addRecord(record, &newID, &stored)); },
      [](CTableTransactions* t) { return t->addRecordFinished(); });
  if (!added || !succeeded(held.table->countRecords(-2, &count)) ||
      !newReply(reply, GDB_TP_PACK_ADD_RECORD_ASW, newID, int(count)))
    return 0;
  return !stored ||
         (succeeded(stored->getIPack(&storedPack)) && succeeded((*reply)->putPack(kgdbTPRecordPackKey, storedPack)));
}

// A result of 1 does not yet mean that the record was added: with a guard the caller must also
// look at found, which names the matching records. Without a guard this is a plain add.
int CTableServer::guardedAdd(const tHeld& held, IRecord* record, IQuery* guard, const CStdSet<int>& examined,
                             CStdSet<int>* found, int* newID, IRecord** stored) {
  // The approval and the add go to the guard as one step, so the plug-ins are asked only if the
  // guarded add gets as far as running it.
  const auto add = [&] {
    return approved(
        held.transactions, [&](CTableTransactions* t) { return t->addRecord(record); },
        [&] { return succeeded(held.table->addRecord(record, newID, stored)); },
        [](CTableTransactions* t) { return t->addRecordFinished(); });
  };
  // Cleared first so that the path without a guard cannot leave old IDs behind that would read as
  // matches.
  found->clear();
  return guard ? gdbAddRecordUnlessFound(held.table, guard, examined, found, add) : add();
}

int CTableServer::addRecordUnlessFound(IPack* request, IPack** reply) {
  tHeld held;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<IQuery> guard;
  tPackRef guardPack;
  CStdSet<int> examined, found;
  // The guard query is required here, whereas an add of a batch may come without one.
  if (!present(request) || !present(reply) || !hold(kNeedsTable, &held) ||
      !nestedRecordOf(request, kgdbTPRecordPackKey, &record) ||
      !succeeded(request->getPack(kgdbTPQueryPackKey, &guardPack)) || !queryOf(guardPack, &guard) ||
      !gdbReadRecordIDs(request, kgdbTPIDListKey, &examined)) {
    return 0;
  }
  int newID = 0;
  CInterfacePtr<IRecord> stored;
  const int done = guardedAdd(held, record, guard, examined, &found, &newID, &stored);
  // The list of found records goes into the reply even when it is empty, so the client can tell
  // the two outcomes apart by it.
  if (!done || !succeeded(createRecPackInstance(reply)) || !gdbPutRecordIDs(*reply, kgdbTPIDListKey, found)) return 0;
  // With a match the reply ends here: there is no new ID, count or stored record to send, and the
  // request still counts as successful.
  if (!found.isEmpty()) return 1;
  tPackRef storedPack;
  return succeeded((*reply)->putLong(kgdbTPRecordIDKey, newID)) && putRecordCount(held.table, *reply) &&
         (!stored ||
          (succeeded(stored->getIPack(&storedPack)) && succeeded((*reply)->putPack(kgdbTPRecordPackKey, storedPack))));
}

// The adds run one after the other, each with the guard it brings, which
// passes over the records of the earlier adds it names too; their commits
// wait for the last one, and the reply goes out after the commit, so that
// a record the client hears of as added is on disk.
int CTableServer::addRecordsUnlessFound(IPack* request, IPack** reply) {
  tHeld held;
  std::vector<tTableAdd> adds;
  if (!present(request) || !present(reply) || !hold(kNeedsTable, &held) || !gdbReadAdds(request, &adds)) return 0;
  if (servesCategories()) return gdbRefuseCategoryRecord();
  {
    // The owner was not demanded from hold() and may be null; the adds are then committed one by
    // one. The block ends the deferral before the reply is built.
    CCommitsTogether together(held.owner);
    for (size_t index = 0; index < adds.size(); ++index) {
      tTableAdd& add = adds[index];
      // Looks only at the adds before this one: for index 2 these are adds 0 and 1, and for index
      // 0 there are none. The IDs it puts into examined keep the guard from taking a record of
      // this same batch for a match.
      gdbPassedAdds(adds.data(), unsigned(index), add, &add.examined, nullptr);
      int newID = 0;
      // A failed add keeps its error in its own entry and the loop goes on with the next one.
      // After a successful add, add.added must be a record that carries the new ID, so an empty
      // record is made when the engine gave none back; the handling of a failed commit relies on
      // it to tell which adds were made.
      if (!guardedAdd(held, add.record, add.guard, add.examined, &add.found, &newID, &add.added)) {
        gdbKeepAddFailure(&add);
      } else if (add.found.isEmpty() &&
                 ((!add.added && !succeeded(createRecordInstance(&add.added))) ||
                  !succeeded(add.added->setID(newID)))) {
        gdbKeepAddFailure(&add);
      }
    }
    if (!together.end()) {
      // Nothing of the batch may count as stored: each add it carried
      // fails with the commit's error.
      tTableAdd commit;
      // The commit's error is taken once into a scratch entry and then copied, since one failure
      // has to be reported for several adds.
      gdbKeepAddFailure(&commit);
      for (tTableAdd& add : adds) {
        // An add without a record put nothing into the commit, so it keeps its own outcome, be it
        // a match or an earlier failure.
        if (!add.added) continue;
        add.failed = 1;
        add.error = commit.error;
        add.added = nullptr;
      }
    }
  }
  // The request as a whole succeeds even if some or all adds failed; the client has to read the
  // outcome of each add from the reply.
  return succeeded(createRecPackInstance(reply)) && gdbPutAddOutcomes(*reply, adds) &&
         putRecordCount(held.table, *reply);
}

int CTableServer::updateRecord(IPack* request, IPack** reply) {
  tHeld held;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<IRecord> stored;
  tPackRef storedPack;
  int id = 0;
  int catalogID = 0;
  // The owner is required because hidesCategories asks it for the catalog ID.
  if (!present(request) || !hold(kNeedsOwner, &held) || !longOf(request, kgdbTPArgumentKey, &id) ||
      !nestedRecordOf(request, kgdbTPRecordPackKey, &record))
    return 0;
  const int categories = hidesCategories(held.owner, &catalogID);
  // The client never got to see the categories hidden from the user, so they are missing in the
  // record it sends. If a record has the categories 1, 2 and 3 and 3 is hidden, the client sends 1
  // and 2, and 3 must be put back before storing or the update would drop it.
  if (categories < 0 || (categories && !addInaccessibleAssignedCategories(catalogID, held.table, id, record))) return 0;
  // The properties are demanded only for a category table, so that other tables without field
  // properties can still be updated.
  if (servesCategories() && (!(held.properties || uerNoError(kgdbErrUnavailable)) ||
                             !gdbCheckCategoryUpdate(held.table, held.properties, id, record)))
    return 0;
  const int updated = approved(
      held.transactions, [&](CTableTransactions* t) { return t->updateRecord(id, record); },
      [&] { return succeeded(held.table->updateRecord(id, record, &stored)); },
      [](CTableTransactions* t) { return t->updateRecordFinished(); });
  // The reply is optional here; without one the outcome of the update is all the caller gets.
  if (!updated || !reply) return updated;
  // The stored record again contains the hidden categories that were added above, so they are
  // taken out before it goes to the client.
  if (stored && categories && !removeInaccessibleAssignedCategories(catalogID, stored)) return 0;
  return succeeded(createRecPackInstance(reply)) &&
         (!stored ||
          (succeeded(stored->getIPack(&storedPack)) && succeeded((*reply)->putPack(kgdbTPRecordPackKey, storedPack))));
}

// The plug-ins are not asked for changes by query, and the client gets no reply pack. For a
// category table hold() runs a second time, now demanding the field properties that the check of
// the new values works with.
int CTableServer::updateRecordsByQuery(IPack* request) {
  tHeld held;
  CInterfacePtr<IRecord> values;
  CInterfacePtr<IQuery> query;
  tPackRef queryPack;
  return present(request) && hold(kNeedsTable, &held) && nestedRecordOf(request, kgdbTPRecordPackKey, &values) &&
         (!servesCategories() ||
          (hold(kNeedsProperties, &held) && gdbCheckCategoriesUpdate(held.properties, values))) &&
         succeeded(request->getPack(kgdbTPQueryPackKey, &queryPack)) && queryOf(queryPack, &query) &&
         succeeded(held.table->updateRecordsByQuery(query, values));
}

int CTableServer::deleteRecord(IPack* request, IPack** reply) {
  tHeld held;
  int id = 0;
  if (!present(request) || !hold(kNeedsTable, &held) || !longOf(request, kgdbTPArgumentKey, &id)) return 0;
  if (servesCategories()) return gdbRefuseCategoryRecord();
  // The engine passes by a record it does not hold as deleted. The client
  // is told that it does not exist (8008), as a read of it is, and of one
  // the user may not see alike, so that the answer tells nothing of
  // records kept from him; nothing is deleted either way.
  if (!isReadable(held.table, id)) return 0;
  const int deleted = approved(
      held.transactions, [&](CTableTransactions* t) { return t->deleteRecord(id); },
      [&] { return succeeded(held.table->deleteRecord(id)); },
      [](CTableTransactions* t) { return t->deleteRecordFinished(); });
  // The count is taken after the deletion, so the client receives the number of records that are
  // left.
  return deleted && (!reply || (succeeded(createRecPackInstance(reply)) && putRecordCount(held.table, *reply)));
}

// Reads with an empty field list, since only the success of the read matters and a null list would
// fetch every field. A failed read leaves its error pending, and that is the error the client
// gets.
int CTableServer::isReadable(ITable* table, int id) {
  CInterfacePtr<IIDList> noField;
  CInterfacePtr<IRecord> read;
  return succeeded(createMemIDListInstance(&noField)) && succeeded(table->getRecord(id, noField, &read));
}

// The request pack is itself the query. On a category table the refusal is the failing link of the
// chain, so the query is not even built.
int CTableServer::deleteRecordsByQuery(IPack* request, IPack** reply) {
  tHeld held;
  CInterfacePtr<IQuery> query;
  return present(request) && hold(kNeedsTable, &held) && (!servesCategories() || gdbRefuseCategoryRecord()) &&
         queryOf(request, &query) && succeeded(held.table->deleteRecordsByQuery(query)) &&
         (!reply || (succeeded(createRecPackInstance(reply)) && putRecordCount(held.table, *reply)));
}

// The request may be null or lack the record ID; the count then uses -2. An ID that is there but
// cannot be read fails the request instead of falling back to that default.
int CTableServer::countRecords(IPack* request, IPack** reply) {
  tHeld held;
  int host = -2;
  unsigned count = 0;
  if (!present(reply) || !hold(kNeedsTable, &held)) return 0;
  if (request && hasKey(request, kgdbTPRecordIDKey) && !longOf(request, kgdbTPRecordIDKey, &host)) return 0;
  return succeeded(held.table->countRecords(host, &count)) &&
         newReply(reply, GDB_TP_PACK_COUNT_RECORDS_ASW, int(count));
}

int CTableServer::getRecord(IPack* request, IPack** reply) {
  tHeld held;
  CInterfacePtr<IIDList> fields;
  CInterfacePtr<IRecord> record;
  int id = 0;
  int catalogID = 0;
  // Missing pointers are reported as an invalid argument here, not with the error that present()
  // records.
  if (!request || !reply) return uerNoError(kgdbErrInvalidArgument);
  if (!hold(kNeedsOwner, &held) || !longOf(request, kgdbTPRecordIDKey, &id) || !fieldListOf(request, &fields) ||
      !succeeded(held.table->getRecord(id, fields, &record)))
    return 0;
  // The categories hidden from the user are taken out of the record after the read and before its
  // pack becomes the reply. If it is unknown whether to filter, because the catalog ID cannot be
  // read, the request fails and no record is sent.
  const int categories = hidesCategories(held.owner, &catalogID);
  if (categories < 0 || (categories && !removeInaccessibleAssignedCategories(catalogID, record))) return 0;
  return succeeded(record->getIPack(reply)) && succeeded((*reply)->putLong(kgdbTPRecordIDKey, id));
}

// A recalculation brings no values from the client, so the plug-ins are asked about a record
// update with an empty record. The field list may be absent, but the flag for the modification
// date must be in the request.
int CTableServer::updateFormulaFields(IPack* request) {
  tHeld held;
  CStdSet<unsigned> fields;
  CInterfacePtr<IRecord> none;
  int id = 0;
  int touch = 0;
  if (!present(request) || !hold(kNeedsOwner, &held) || !longOf(request, kgdbTPRecordIDKey, &id) ||
      !formulaFieldsOf(request, &fields) || !succeeded(request->getBool(kgdbTPTouchModificationDateKey, &touch)) ||
      !succeeded(createRecordInstance(&none)))
    return 0;
  return approved(
      held.transactions, [&](CTableTransactions* t) { return t->updateRecord(id, none); },
      [&] { return succeeded(held.table->updateFormulaFields(id, &fields, touch)); },
      [](CTableTransactions* t) { return t->updateRecordFinished(); });
}

// ---- Fields

int CTableServer::setIndexing(IPack* request) {
  tHeld held;
  int field = 0;
  int mode = 0;
  // Field IDs travel as signed numbers in the packs and are unsigned for the engine, hence the
  // casts in both directions here and in the other field requests.
  return present(request) && hold(kNeedsTable, &held) && longOf(request, kgdbTPFieldIDKey, &field) &&
         longOf(request, kgdbTPIndexingKey, &mode) && approvedFieldUpdate(held.transactions, unsigned(field), [&] {
           return succeeded(held.table->setIndexing(unsigned(field), unsigned(mode)));
         });
}

int CTableServer::getIndexing(IPack* request, IPack** reply) {
  tHeld held;
  int field = 0;
  unsigned mode = 0;
  return present(request) && present(reply) && hold(kNeedsTable, &held) && longOf(request, kgdbTPFieldIDKey, &field) &&
         succeeded(held.table->getIndexing(unsigned(field), &mode)) &&
         newReply(reply, GDB_TP_PACK_GET_INDEXING_ASW, int(mode));
}

// The field ID is chosen by the client, which can ask for a free one through makeNewFieldID. The
// plug-ins are given the name and the type code only, not the ID or the type's qualifier.
int CTableServer::createField(IPack* request) {
  tHeld held;
  int field = 0;
  int typeCode = 0;
  tFieldType type;
  CXString name;
  if (!present(request) || !hold(kNeedsTable, &held) || !longOf(request, kgdbTPFieldIDKey, &field) ||
      !longOf(request, kgdbTPFieldTypeKey, &typeCode) ||
      !succeeded(request->getString(kgdbTPFieldQualifierKey, &type.qualifier)) ||
      !succeeded(request->getString(kgdbTPFieldNameKey, &name)))
    return 0;
  type.type = u32(typeCode);
  return approved(
      held.transactions, [&](CTableTransactions* t) { return t->addField(name, type.type); },
      [&] { return succeeded(held.table->createField(unsigned(field), name, type)); },
      [](CTableTransactions* t) { return t->addFieldFinished(); });
}

int CTableServer::deleteField(IPack* request) {
  tHeld held;
  int field = 0;
  if (!present(request) || !hold(kNeedsTable, &held) || !longOf(request, kgdbTPFieldIDKey, &field)) return 0;
  return approved(
      held.transactions, [&](CTableTransactions* t) { return t->deleteField(unsigned(field)); },
      [&] { return succeeded(held.table->deleteField(unsigned(field))); },
      [](CTableTransactions* t) { return t->deleteFieldFinished(); });
}

int CTableServer::makeNewFieldID(IPack** reply) {
  tHeld held;
  unsigned field = 0;
  if (!present(reply) || !hold(kNeedsTable, &held) || !succeeded(held.table->makeNewFieldID(&field))) return 0;
  // The engine reports running out of IDs by this value and not by a failure. It has to be caught
  // before the cast below, where 0xFFFFFFF0 would become -16 and reach the client as if it were a
  // new ID.
  if (field == kNoNewFieldID) return uerNoError(kgdbErrNoNewFieldID);
  return newReply(reply, GDB_TP_PACK_MAKE_NEW_FIELD_ID_ASW, int(field));
}

// Gives an ordinary answer for a table without field properties, so a client can find out
// beforehand whether the requests that need them will work.
int CTableServer::hasFieldProperties(IPack** reply) {
  tHeld held;
  return present(reply) && hold(kNeedsTable, &held) &&
         newReply(reply, GDB_TP_PACK_HAS_FIELD_PROPS_ASW, held.properties ? 1 : 0);
}

// The common frame of the requests that change one property of one field. The change is a plain
// function pointer, so the lambdas passed in cannot capture anything and get what they need as
// arguments. They read their values from the request only after the plug-ins have approved; if a
// value is missing the change fails, and the plug-ins are still told the end.
int CTableServer::changeFieldProperty(IPack* request, int (*change)(IFieldProperties*, unsigned, IPack*)) {
  tHeld held;
  int field = 0;
  return present(request) && hold(kNeedsProperties, &held) && longOf(request, kgdbTPFieldIDKey, &field) &&
         approvedFieldUpdate(held.transactions, unsigned(field),
                             [&] { return change(held.properties, unsigned(field), request); });
}

int CTableServer::setExternalName(IPack* request) {
  return changeFieldProperty(request, [](IFieldProperties* properties, unsigned field, IPack* pack) -> int {
    int language = 0;
    CXString name;
    return longOf(pack, kgdbTPLanguageKey, &language) && succeeded(pack->getString(kgdbTPExternalNameKey, &name)) &&
           succeeded(properties->setExternalName(field, name, unsigned(language)));
  });
}

int CTableServer::setGlobalID(IPack* request) {
  return changeFieldProperty(request, [](IFieldProperties* properties, unsigned field, IPack* pack) -> int {
    _GUID guid{};
    return succeeded(pack->getGUID(kgdbTPFieldGUIDKey, &guid)) && succeeded(properties->setGlobalID(field, guid));
  });
}

int CTableServer::setFieldAdditionalProperties(IPack* request) {
  return changeFieldProperty(request, [](IFieldProperties* properties, unsigned field, IPack* pack) -> int {
    tPackRef additional;
    return succeeded(pack->getPack(kgdbTPAdditionalPropertiesKey, &additional)) &&
           succeeded(properties->setFieldAdditionalProperties(field, additional));
  });
}

// Besides the name, the engine's found flag goes into the reply as a value of its own, so the
// client need not judge by the text of the name.
int CTableServer::getExternalName(IPack* request, IPack** reply) {
  tHeld held;
  int field = 0;
  int language = 0;
  int found = 0;
  CXString name;
  return present(request) && present(reply) && hold(kNeedsProperties, &held) &&
         longOf(request, kgdbTPFieldIDKey, &field) && longOf(request, kgdbTPLanguageKey, &language) &&
         succeeded(held.properties->getExternalName(unsigned(field), unsigned(language), &name, &found)) &&
         newReply(reply, GDB_TP_PACK_GET_EXTERNAL_NAME_ASW, &name, found);
}

// The whole request pack is handed on as the properties. They belong to no single field, so no
// field ID is read and the plug-ins are not asked.
int CTableServer::setGlobalAdditionalProperties(IPack* request) {
  tHeld held;
  return present(request) && hold(kNeedsProperties, &held) &&
         succeeded(held.properties->setGlobalAdditionalProperties(request));
}

int CTableServer::getGlobalAdditionalProperties(IPack** reply) {
  tHeld held;
  return present(reply) && hold(kNeedsProperties, &held) &&
         succeeded(held.properties->getGlobalAdditionalProperties(reply));
}

// The result only says whether the question could be answered; the answer itself is in granted.
// Callers must check both, as a missing owner or an unreadable catalog name gives 0 and is not the
// same as a denied permission.
int CTableServer::maySeeAllFields(IUserContext* user, CTableServerOwner* owner, int* granted) {
  CInterfacePtr<IDatabase> database;
  CXString catalog;
  return owner && owner->getIDatabase(&database) && succeeded(database->getName(&catalog)) &&
         succeeded(user->hasPermission(CXString(kModifyCatalogSettings), catalog, granted));
}

int CTableServer::getAllFields(IUserInfo* user, IPack* request, IPack** reply) {
  tHeld held;
  tPackRef definitions;
  CInterfacePtr<IUserContext> context;
  CStdSet<CXString> viewKeys;
  // The module's default language applies unless the request names one; a language that is there
  // but cannot be read fails the request.
  int language = int(oiuGetModuleDefaultLanguage());
  int granted = 0;
  if (!present(request) || !present(reply) || !hold(kNeedsProperties, &held)) return 0;
  if (hasKey(request, kgdbTPLanguageKey) && !longOf(request, kgdbTPLanguageKey, &language)) return 0;
  // The owner was not demanded from hold(); if it is null, maySeeAllFields fails the request, so
  // no unfiltered definitions go out.
  if (!succeeded(held.properties->getAllFieldDefinitions(unsigned(language), &definitions)) ||
      !userContextOf(user, &context) || !maySeeAllFields(context, held.owner, &granted))
    return 0;
  {
    tLocked locked(m_lock);
    viewKeys = m_viewKeys;
  }
  // Hidden fields are removed before the definitions are converted for the client's version. A
  // user with the permission skips the removal, so the view keys do not matter then.
  return (granted || gdbRemoveHiddenFields(viewKeys, definitions)) &&
         gdbFieldDefinitionsForClient(definitions, scGetCurrentClientVersion(), reply);
}

// ---- Listening to the engine table

int CTableServer::assureUpdateInterfacesRegistered(ITable* table) {
  // The lock is held throughout, so two threads cannot both find the flag unset and register
  // twice.
  tLocked locked(m_lock);
  if (m_listening) return 1;
  CInterfacePtr<IUpdateSource> engine;
  if (!interfaceOf(table, IID_IUpdateSource, &engine)) return uerNoError(kgdbErrNoUpdateSource);
  // The flag is set only when all three registrations succeeded. The engine gets the addresses of
  // the server's embedded interface parts, and the same addresses must be used to unregister.
  m_listening = succeeded(engine->registerUpdateInterface(IID_IClosingListener, &m_xIClosingListener)) &&
                succeeded(engine->registerUpdateInterface(IID_ITableLayoutListener, &m_xITableLayoutListener)) &&
                succeeded(engine->registerUpdateInterface(IID_ITableItemsListener, &m_xITableItemsListener));
  return m_listening;
}

int CTableServer::unregisterAllUpdateInterfaces(ITable* table) {
  tLocked locked(m_lock);
  if (!m_listening) return 1;
  // Cleared before the engine is called, so a further call made meanwhile on this thread returns
  // at once.
  m_listening = 0;
  CInterfacePtr<IUpdateSource> engine;
  if (!interfaceOf(table, IID_IUpdateSource, &engine)) return uerNoError(kgdbErrNoUpdateSource);
  return succeeded(engine->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener)) &&
         succeeded(engine->unregisterUpdateInterface(IID_ITableLayoutListener, &m_xITableLayoutListener)) &&
         succeeded(engine->unregisterUpdateInterface(IID_ITableItemsListener, &m_xITableItemsListener));
}

// Moves the members into local copies under the lock and does the closing and unregistering
// afterwards. New requests then already fail in hold(), and a second call finds null members and
// has nothing left to do.
void CTableServer::resetMembers(int unregister) {
  tHeld held;
  {
    tLocked locked(m_lock);
    // Without the lock the members must not be touched, and as there is no result to return, the
    // error is shown instead.
    if (!locked.held()) {
      showPendingError();
      return;
    }
    held.transactions = m_transactions;
    held.table = m_table;
    held.properties = m_properties;
    held.owner = m_owner;
    m_transactions = nullptr;
    m_table = nullptr;
    m_properties = nullptr;
    m_owner = nullptr;
  }
  // Needs the local copy, as the member is already null. The result is dropped because the reset
  // has to go on in any case.
  if (held.transactions) static_cast<void>(held.transactions->close());
  // A failure here has no caller to answer, so the user is shown it.
  if (unregister && held.table && !unregisterAllUpdateInterfaces(held.table)) showPendingError();
}

int CTableServer::hasClosed(long long, int) {
  tLocked locked(m_lock);
  // The closing is handled once. As the lock is recursive, it does not stop a second event on the
  // same thread, but this flag does.
  if (m_closed) return 1;
  m_closed = 1;
  // The targets are told before the members are let go. A target that cannot be reached must not
  // stop the closing, so the result is dropped.
  static_cast<void>(sendToAllTargets(kgdbTPClose, nullptr));
  resetMembers(1);
  return 1;
}

// ---- Notifications

int CTableServer::sendRecordNotification(u32 code, int recordID, const CStdSet<_GUID>* changedFields) {
  tHeld held;
  tPackRef pack;
  if (!hold(kNeedsTable, &held) || !succeeded(createRecPackInstance(&pack)) ||
      !succeeded(pack->putLong(kgdbTPRecordIDKey, recordID)) || !putRecordCount(held.table, pack))
    return 0;
  if (changedFields) {
    // The GUIDs go out as one block of raw bytes: three changed fields make 3 * 16 = 48 bytes, and
    // the receiver gets their number by dividing the size by 16.
    CStdArray<_GUID> guids;
    if (!changedFields->toArray(&guids) ||
        !succeeded(pack->putItemPtr(kgdbTPArgumentKey, "gUid"_4cc,
                                    reinterpret_cast<const unsigned char*>(guids.elements),
                                    unsigned(guids.count * sizeof(_GUID)))))
      return 0;
  }
  return sendToAllTargets(code, pack);
}

int CTableServer::tableItemAdded(int recordID) { return sendRecordNotification(kgdbTPRecordAdded, recordID, nullptr); }

int CTableServer::tableItemUpdated(int recordID, const CStdSet<_GUID>& changedFields) {
  return sendRecordNotification(kgdbTPRecordUpdated, recordID, &changedFields);
}

int CTableServer::tableItemDeleted(int recordID) {
  return sendRecordNotification(kgdbTPRecordDeleted, recordID, nullptr);
}

// Sends only the ID and the GUID that came with the event, since the definition of a deleted field
// can no longer be read from the table.
int CTableServer::fieldDeleted(const _GUID& fieldGUID, unsigned fieldID) {
  tPackRef pack;
  return succeeded(createRecPackInstance(&pack)) && succeeded(pack->putLong(kgdbTPFieldIDKey, int(fieldID))) &&
         succeeded(pack->putGUID(kgdbTPFieldGUIDKey, fieldGUID)) && sendToAllTargets(kgdbTPFieldDeleted, pack);
}

int CTableServer::fieldAdded(unsigned fieldID) { return sendFieldNotification(kgdbTPFieldAdded, fieldID); }

int CTableServer::fieldUpdated(unsigned fieldID) { return sendFieldNotification(kgdbTPFieldUpdated, fieldID); }

// Sends the definition of the new or changed field as the notification. The event names no user,
// so the permission and the view keys of the user who opened the table decide whether the field
// may be seen.
int CTableServer::sendFieldNotification(u32 code, unsigned fieldID) {
  tHeld held;
  tPackRef definitions;
  tPackRef definition;
  CInterfacePtr<IUserContext> opener;
  CStdSet<CXString> viewKeys;
  int patched = 0;
  int granted = 0;
  // Starts as visible because the check against the view keys is skipped when the permission is
  // granted.
  int visible = 1;
  if (!hold(kNeedsProperties | kNeedsOwner, &held)) return 0;
  {
    tLocked locked(m_lock);
    opener = m_openingUser;
    viewKeys = m_viewKeys;
  }
  // The pack of definitions holds one nested pack per field under the field's ID, so the one
  // wanted is taken from the full set. It is adapted to the client's version before it is sent.
  if (!opener || !succeeded(held.properties->getAllFieldDefinitions(oiuGetModuleDefaultLanguage(), &definitions)) ||
      !succeeded(definitions->getPack(fieldID, &definition)) ||
      !gdbPatchFieldDefinitionForClient(definition, scGetCurrentClientVersion(), &patched) ||
      !maySeeAllFields(opener, held.owner, &granted) ||
      (!granted && !gdbIsVisibleField(viewKeys, definition, &visible)))
    return 0;
  // A field hidden from the user is not an error: the event counts as handled and nothing is sent.
  return !visible || sendToAllTargets(code, definition);
}
