// The string-list table server (StringListTableServer.h).

#include "tables/StringListTableServer.h"

#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "tables/StringListTableProtocol.h"

// Answers requests on one string-list table and sends that table's changes to the registered
// sinks. setSingleObject binds the table; handleMessage then runs dispatch under the reading side
// of m_lock, and dispatch picks the helper that unpacks the items, calls the table and packs the
// reply. Listener commands go to CServerTargetList, after which afterListenerCommand fits the
// registration with the table to the number of sinks. Entry events come back through the listener
// parts to notify, the closing through hasClosed. Methods ending in _locked need the writing side
// of m_lock held by their caller.
ORVAN_IMPLEMENT_CREATABLE(CStringListTableServer, CStringListTableServer::guid, "Orvan.gdb.StringListTableServer.1",
                          "Database StringListTable Object (Server)")

ORVAN_BEGIN_INTERFACE_MAP(CStringListTableServer, COrvanTarget)
ORVAN_INTERFACE_PART(CStringListTableServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CStringListTableServer, IID_ISetBaseObject, ISetBaseObject)
ORVAN_INTERFACE_PART(CStringListTableServer, IID_IClosingListener, IClosingListener)
ORVAN_INTERFACE_PART(CStringListTableServer, IID_IStringListTableListener, IStringListTableListener)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableServer, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableServer, ISetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableServer, IClosingListener)
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableServer, IStringListTableListener)
GDB_IMPLEMENT_SET_BASE_OBJECT_PART(CStringListTableServer)
GDB_FORWARD_PART(CStringListTableServer, IClosingListener, hasClosed, (long long source, int32 catalogID),
                 (source, catalogID))

tResultCode CStringListTableServer::XIMessageSink::handleMessage(IUserInfo* user, unsigned code, IPack* request,
                                                                 ITarget* sender, IPack** reply, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CStringListTableServer, IMessageSink);
  // The last argument, for a new object, is left untouched: no request here hands out an object.
  return pThis->handleMessage(user, code, request, sender, reply);
}

tResultCode CStringListTableServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CStringListTableServer, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

tResultCode CStringListTableServer::XIStringListTableListener::stringListTableEntryAdded(long long, int32 entryID,
                                                                                         int32 position) {
  ORVAN_METHOD_PROLOGUE(CStringListTableServer, IStringListTableListener);
  pThis->notify(kgdbSLEntryAdded, entryID, position);
  return kcomSuccess;
}

tResultCode CStringListTableServer::XIStringListTableListener::stringListTableEntryUpdated(long long, int32 entryID) {
  ORVAN_METHOD_PROLOGUE(CStringListTableServer, IStringListTableListener);
  // The -1 fills the position that this event does not have; notify packs a position only for an
  // added entry.
  pThis->notify(kgdbSLEntryUpdated, entryID, -1);
  return kcomSuccess;
}

tResultCode CStringListTableServer::XIStringListTableListener::stringListTableEntryDeleted(long long, int32 entryID) {
  ORVAN_METHOD_PROLOGUE(CStringListTableServer, IStringListTableListener);
  pThis->notify(kgdbSLEntryDeleted, entryID, -1);
  return kcomSuccess;
}

tResultCode CStringListTableServer::XIStringListTableListener::stringListTableEntryEntriesChanged(long long) {
  ORVAN_METHOD_PROLOGUE(CStringListTableServer, IStringListTableListener);
  // The change concerns no single entry, so both numbers are fillers and the pack goes out empty.
  pThis->notify(kgdbSLEntriesChanged, 0, -1);
  return kcomSuccess;
}

namespace {

typedef CInterfacePtr<IPack> tPackRef;

// Holds one side of the reader-writer lock for a scope.
template <int (CCthReadWriteLock::*Lock)(), int (CCthReadWriteLock::*Unlock)()>
class tHeldSide {
 public:
  // The lock call can fail, and its result is kept so that the destructor gives back only what was
  // got. A caller that depends on the lock must ask held() before it goes on.
  explicit tHeldSide(CCthReadWriteLock& lock) : m_lock(lock), m_held((lock.*Lock)()) {}
  ~tHeldSide() {
    if (m_held) (m_lock.*Unlock)();
  }
  int held() const { return m_held; }

 private:
  CCthReadWriteLock& m_lock;
  const int m_held;
};
typedef tHeldSide<&CCthReadWriteLock::readlock, &CCthReadWriteLock::readunlock> tReading;
typedef tHeldSide<&CCthReadWriteLock::writelock, &CCthReadWriteLock::writeunlock> tWriting;

// A request's items, read in the order the request lists them.
int longOf(IPack* request, u32 key, int* value) { return succeeded(request->getLong(key, value)); }
int textOf(IPack* request, CXString* text) { return succeeded(request->getString(kgdbSLTextKey, text)); }
int languageOf(IPack* request, unsigned* language) {
  int value = 0;
  // The language travels as a signed long and is converted only after a successful read, so on
  // failure *language keeps its value.
  if (!longOf(request, kgdbSLLanguageKey, &value)) return 0;
  *language = unsigned(value);
  return 1;
}
int directionOf(IPack* request, tDirection* direction) {
  int value = 0;
  if (!longOf(request, kgdbSLDirectionKey, &value)) return 0;
  *direction = tDirection(value);
  return 1;
}

// The packs a handler needs, or error `missing`.
int present(const void* pack, int missing) { return pack || uerNoError(missing); }

int newReply(IPack** reply) { return succeeded(createRecPackInstance(reply)); }

int replyOfID(IPack** reply, int id) { return newReply(reply) && succeeded((*reply)->putLong(kgdbSLEntryIDKey, id)); }

// A null `found` leaves key 21 out of the reply; getName uses this, as a table's name has no
// language to match.
int replyOfText(IPack** reply, const CXString& text, const int* found) {
  return newReply(reply) && succeeded((*reply)->putString(kgdbSLTextKey, text)) &&
         (!found || succeeded((*reply)->putBool(kgdbSLFoundKey, *found)));
}

int countEntries(IStringListTable* table, IPack** reply) {
  int count = 0;
  // The chain stops at the first 0. The reply is created only after the table has answered, so a
  // failed count leaves *reply as the caller set it.
  return present(reply, kgdbErrInvalidArgument) && succeeded(table->countEntries(&count)) && newReply(reply) &&
         succeeded((*reply)->putLong(kgdbSLCountKey, count));
}

int getIndEntry(IStringListTable* table, IPack* request, IPack** reply) {
  int position = 0;
  unsigned language = 0;
  int id = 0;
  int found = 0;
  CXString text;
  // The null checks must stand first, because the reads and the reply after them use both
  // pointers. The reply is built in the order 16, 17, 21.
  return present(request, kgdbErrInvalidArgument) && present(reply, kgdbErrInvalidArgument) &&
         longOf(request, kgdbSLPositionKey, &position) && languageOf(request, &language) &&
         succeeded(table->getIndEntry(position, language, &id, &text, &found)) && replyOfID(reply, id) &&
         succeeded((*reply)->putString(kgdbSLTextKey, text)) && succeeded((*reply)->putBool(kgdbSLFoundKey, found));
}

int getEntryByID(IStringListTable* table, IPack* request, IPack** reply) {
  int id = 0;
  unsigned language = 0;
  int found = 0;
  CXString text;
  return present(request, kgdbErrInvalidArgument) && present(reply, kgdbErrInvalidArgument) &&
         longOf(request, kgdbSLEntryIDKey, &id) && languageOf(request, &language) &&
         succeeded(table->getEntryByID(id, language, &text, &found)) && replyOfText(reply, text, &found);
}

// Codes 3 to 8: the new entry's text and language, where it goes, and
// either the caller's ID or a reply with the new one.
int addEntry(IStringListTable* table, unsigned code, IPack* request, IPack** reply) {
  const bool givenID = code >= kgdbSLAppendEntryGivenID;
  // Maps the given-ID codes onto their plain forms by taking off 6 - 3 = 3: code 7 becomes 4, an
  // insert at a position, and code 8 becomes 5. Codes 3 to 5 stay as they are, so the choices
  // below need only three cases.
  const unsigned at = givenID ? code - (kgdbSLAppendEntryGivenID - kgdbSLAppendEntry) : code;
  // A missing pack is reported with a different error for the two append codes than for the four
  // inserts.
  const int missing = at == kgdbSLAppendEntry ? kgdbErrInvalidArgument : kgdbErrNoTable;
  CXString text;
  unsigned language = 0;
  int position = 0;
  int reference = 0;
  tDirection direction = kDirectionBefore;
  int id = 0;
  // Without a given ID the reply must be there before anything is added, as it is the only way to
  // return the new ID. With a given ID, `reply` may be null and is not used.
  if (!present(request, missing) || (!givenID && !present(reply, missing)) || !textOf(request, &text)) return 0;
  if (at == kgdbSLInsertEntry && !longOf(request, kgdbSLPositionKey, &position)) return 0;
  if (at == kgdbSLInsertEntryAtEntry &&
      (!longOf(request, kgdbSLReferenceIDKey, &reference) || !directionOf(request, &direction)))
    return 0;
  // Language and ID come last in the request. Code 8, for example, is read as text 17, reference
  // 19, direction 18, language 20 and ID 16.
  if (!languageOf(request, &language) || (givenID && !longOf(request, kgdbSLEntryIDKey, &id))) return 0;
  tResultCode added = kcomFailure;
  switch (at) {
    case kgdbSLAppendEntry:
      added = givenID ? table->appendEntryGivenID(language, &text, id) : table->appendEntry(language, &text, &id);
      break;
    case kgdbSLInsertEntry:
      added = givenID ? table->insertEntryGivenID(language, &text, position, id)
                      : table->insertEntry(language, &text, position, &id);
      break;
    // Only code 5 or 8 gets here, since dispatch passes on no codes but 3 to 8.
    default:
      added = givenID ? table->insertEntryAtEntryGivenID(language, &text, reference, direction, id)
                      : table->insertEntryAtEntry(language, &text, reference, direction, &id);
      break;
  }
  // The table fills `id` only in the forms without a given ID, and only these answer with a pack.
  return succeeded(added) && (givenID || replyOfID(reply, id));
}

int updateEntry(IStringListTable* table, IPack* request) {
  int id = 0;
  CXString text;
  unsigned language = 0;
  return present(request, kgdbErrNoTable) && longOf(request, kgdbSLEntryIDKey, &id) && textOf(request, &text) &&
         languageOf(request, &language) && succeeded(table->updateEntry(id, language, &text));
}

int deleteEntry(IStringListTable* table, unsigned code, IPack* request) {
  int value = 0;
  if (!present(request, kgdbErrNoTable)) return 0;
  // Both codes share `value`: code 10 reads it as a position, code 11 as an entry ID.
  if (code == kgdbSLDeleteEntry) return longOf(request, kgdbSLPositionKey, &value) && succeeded(table->deleteEntry(value));
  return longOf(request, kgdbSLEntryIDKey, &value) && succeeded(table->deleteEntryByID(value));
}

int getName(IStringListTable* table, IPack** reply) {
  CXString name;
  return present(reply, kgdbErrInvalidArgument) && succeeded(table->getName(&name)) &&
         replyOfText(reply, name, nullptr);
}

int getAllEntries(IStringListTable* table, IPack** reply) {
  // The table makes the entries pack itself, and it goes out as the reply without being copied
  // into another pack.
  return present(reply, kgdbErrInvalidArgument) && succeeded(table->getEntriesPack(reply));
}

}  // namespace

// ---- Life

CStringListTableServer::CStringListTableServer()
    : CGDBObject("CStringListTableServer"), CServerTargetList(0) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CStringListTableServer::~CStringListTableServer() { decreaseModuleUsage(__FILE__, __LINE__); }

void CStringListTableServer::OnFinalRelease() {
  {
    // The inner scope gives the lock back before the base call, which may destroy this object and
    // m_lock with it.
    tWriting writing(m_lock);
    // The 0 means that the table is let go without unregistering from it.
    reset_locked(0);
  }
  COrvanTarget::OnFinalRelease();
}

int CStringListTableServer::setSingleObject(IUnknown* object) {
  CInterfacePtr<IStringListTable> table;
  CXString name;
  tWriting writing(m_lock);
  if (!writing.held()) return uerNoError(kgdbErrLockFailed);
  // Unbinding comes first for two reasons: the old table must stop sending events here, and
  // m_registered must be 0 again, or registerWithTable_locked would return at once without
  // registering with the new table.
  reset_locked(1);
  if (!interfaceOf(object, IID_IStringListTable, &table)) return uerNoError(kgdbErrNotATable);
  m_table = table;
  // The name itself is not used; reading it shows whether the table answers, and a failure makes
  // the binding report 0.
  return registerWithTable_locked() && succeeded(m_table->getName(&name));
}

int CStringListTableServer::registerWithTable_locked() {
  // Makes repeated calls harmless: with a second sink added, the registration made for the first
  // one stands.
  if (m_registered) return 1;
  CInterfacePtr<IUpdateSource> engine;
  if (!interfaceOf(static_cast<IStringListTable*>(m_table), IID_IUpdateSource, &engine))
    return uerNoError(kgdbErrNoUpdateSource);
  m_registered =
      succeeded(engine->registerUpdateInterface(IID_IClosingListener, &m_xIClosingListener)) &&
      succeeded(engine->registerUpdateInterface(IID_IStringListTableListener, &m_xIStringListTableListener));
  return m_registered;
}

int CStringListTableServer::unregisterFromTable_locked() {
  if (!m_registered) return 1;
  // Cleared before the attempt, so a failure below is not tried again and a later
  // registerWithTable_locked starts anew.
  m_registered = 0;
  CInterfacePtr<IUpdateSource> engine;
  if (!interfaceOf(static_cast<IStringListTable*>(m_table), IID_IUpdateSource, &engine))
    return uerNoError(kgdbErrNoUpdateSource);
  return succeeded(engine->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener)) &&
         succeeded(engine->unregisterUpdateInterface(IID_IStringListTableListener, &m_xIStringListTableListener));
}

void CStringListTableServer::reset_locked(int unregister) {
  // Must run before m_table is cleared, since unregistering asks that table for its IUpdateSource.
  if (unregister && m_table) {
    CuerSilentScope silent;
    // Nobody is left to hear of a failure: the table is let go anyway.
    if (!unregisterFromTable_locked()) uerResetError();
  }
  m_registered = 0;
  m_table = nullptr;
}

// ---- Requests

tResultCode CStringListTableServer::handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender,
                                                  IPack** reply) {
  tResultCode result = kcomSuccess;
  {
    // Requests share the reading side, so several can run at once, while binding, closing and
    // registration changes wait until they are done. The lock is held through dispatch, which
    // keeps m_table in place for the whole call.
    tReading reading(m_lock);
    if (!reading.held()) return kcomFailure;
    if (m_closed || !m_table) return kmsgFinished;
    // Listener commands and kmsgPeerGone leave this scope without dispatch, because
    // afterListenerCommand takes the writing side and would wait for a reading side still held
    // here.
    if (code != kgdbSLListenerList && code != kmsgPeerGone) return comResultOf(dispatch(m_table, code, request, reply));
  }
  if (code == kgdbSLListenerList) result = CServerTargetList::handleMessage(user, request, sender, reply);
  // kmsgPeerGone skips the target list and arrives with the initial kcomSuccess, so it goes
  // straight on to afterListenerCommand.
  return comFailed(result) || result == kmsgFinished ? result : afterListenerCommand(code);
}

tResultCode CStringListTableServer::afterListenerCommand(unsigned code) {
  tWriting writing(m_lock);
  if (!writing.held()) return kcomFailure;
  // Checked again because the table may have closed or been let go between the release of the
  // reading side and this lock.
  if (m_closed || !m_table) return kmsgFinished;
  if (code == kmsgPeerGone) {
    // With the table gone, later requests are answered with kmsgFinished.
    reset_locked(1);
    return kcomSuccess;
  }
  unsigned targets = 0;
  if (!countTargets(&targets)) return kcomFailure;
  // Events are wanted only while some sink can receive them. Going from one sink to none
  // unregisters, from none to one registers, and from two to one changes nothing, as m_registered
  // is already 1.
  return comResultOf(targets ? registerWithTable_locked() : unregisterFromTable_locked());
}

int CStringListTableServer::dispatch(IStringListTable* table, unsigned code, IPack* request, IPack** reply) {
  switch (code) {
    case kgdbSLCountEntries: return countEntries(table, reply);
    case kgdbSLGetIndEntry: return getIndEntry(table, request, reply);
    case kgdbSLGetEntryByID: return getEntryByID(table, request, reply);
    case kgdbSLAppendEntry:
    case kgdbSLInsertEntry:
    case kgdbSLInsertEntryAtEntry:
    case kgdbSLAppendEntryGivenID:
    case kgdbSLInsertEntryGivenID:
    case kgdbSLInsertEntryAtEntryGivenID: return addEntry(table, code, request, reply);
    case kgdbSLUpdateEntry: return updateEntry(table, request);
    case kgdbSLDeleteEntry:
    case kgdbSLDeleteEntryByID: return deleteEntry(table, code, request);
    case kgdbSLGetName: return getName(table, reply);
    case kgdbSLGetAllEntries: return getAllEntries(table, reply);
    // Codes 13 and kmsgPeerGone are sorted out by handleMessage, so only codes outside the
    // protocol end here, with an error and no reply.
    default: return uerNoError(kgdbErrUnknownListenerCommand);
  }
}

// ---- The engine table's events

int CStringListTableServer::hasClosed(long long, int) {
  tWriting writing(m_lock);
  if (!writing.held()) return uerNoError(kgdbErrLockFailed);
  // A repeated closing event counts as success, and the sinks are told once.
  if (m_closed) return 1;
  // Closing is final: nothing here sets the flag back, and from now on handleMessage answers
  // kmsgFinished.
  m_closed = 1;
  reset_locked(1);
  // Sent after the table has been let go, so a proxy that reacts with a request finds the server
  // already closed. The result is dropped, since the table is closed whether or not the sinks
  // could be told.
  static_cast<void>(sendToAllTargets(kgdbSLClose, nullptr));
  return 1;
}

// Takes no lock of its own: an event raised from inside a table change would run while that
// request still holds the reading side.
void CStringListTableServer::notify(u32 code, int entryID, int position) {
  tPackRef pack;
  if (!succeeded(createRecPackInstance(&pack))) return;
  // Entry 12 added at position 3 gives a pack with 16 = 12 and 15 = 3; its update or deletion
  // gives 16 = 12 alone.
  if (code != kgdbSLEntriesChanged && !succeeded(pack->putLong(kgdbSLEntryIDKey, entryID))) return;
  if (code == kgdbSLEntryAdded && !succeeded(pack->putLong(kgdbSLPositionKey, position))) return;
  // A failure to send or to build the pack stays here, and the engine table still gets kcomSuccess
  // for its event.
  static_cast<void>(sendToAllTargets(code, pack));
}
