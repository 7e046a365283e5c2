// An open catalog's entry of the server root (DBNotifyItem.h).

#include "serverroot/DBNotifyItem.h"

#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"
#include "intf_IUpdateSource.h"

// Ties an open catalog's entry to its engine database: initialize registers the entry as a closing
// listener, close takes that registration back, and a closing reported in between goes through
// hasClosed to the owner, which unregisters the catalog. The entries form a circular list without
// an end marker, so the _locked walks follow the next links from the entry they are called on.
// They count on the caller to keep the ring still meanwhile.
ORVAN_BEGIN_INTERFACE_MAP(CDBNotifyItem, COrvanTarget)
ORVAN_INTERFACE_PART(CDBNotifyItem, IID_IClosingListener, IClosingListener)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDBNotifyItem, IClosingListener)
GDB_FORWARD_PART(CDBNotifyItem, IClosingListener, hasClosed, (long long source, int32 catalogID),
                 (source, catalogID))

CDBNotifyItem::CDBNotifyItem(CDBNotifyOwner* owner) : m_owner(owner) { increaseModuleUsage(__FILE__, __LINE__); }

CDBNotifyItem::~CDBNotifyItem() { decreaseModuleUsage(__FILE__, __LINE__); }

int CDBNotifyItem::initialize(int catalogID, IMessageSink* sink, IDatabase* database, unsigned int flags,
                              const _GUID& selectorClassID, const CXString& connectString) {
  m_catalogID = catalogID;
  m_sink = sink;
  m_database = database;
  m_flags = flags;
  m_selectorClassID = selectorClassID;
  m_connectString = connectString;
  CInterfacePtr<IUpdateSource> source;
  // Registering comes last because hasClosed needs m_catalogID. The values stay set even when it
  // fails.
  return interfaceOf(static_cast<IDatabase*>(m_database), IID_IUpdateSource, &source) &&
         succeeded(source->registerUpdateInterface(IID_IClosingListener, &m_xIClosingListener));
}

int CDBNotifyItem::close() {
  // The sink goes first, so it is released even when unregistering fails. m_database is kept
  // because the next call still needs it.
  m_sink = nullptr;
  CInterfacePtr<IUpdateSource> source;
  return interfaceOf(static_cast<IDatabase*>(m_database), IID_IUpdateSource, &source) &&
         succeeded(source->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener));
}

// Both arguments are ignored; the ID given to initialize names the catalog.
int CDBNotifyItem::hasClosed(long long, int) { return m_owner ? m_owner->unregisterDatabase(m_catalogID) : 0; }

// ---- The ring, walked from the head

int CDBNotifyItem::getCount_locked(int* count) {
  if (!m_owner) return uerNoError(kgdbErrNotBound);
  if (!count) return uerNoError(kgdbErrInvalidArgument);
  *count = 1;
  // An entry alone in its ring is its own next, so the loop is skipped and the count stays 1.
  for (const CDBNotifyItem* entry = next(); entry != this; entry = entry->next()) ++*count;
  return 1;
}

int CDBNotifyItem::getByID_locked(int catalogID, CDBNotifyItem** entry) {
  CDBNotifyItem* each = this;
  // The test follows the step, so this entry is examined too, even when it is alone.
  do {
    if (each->m_catalogID == catalogID) {
      *entry = each;
      return 1;
    }
    each = each->next();
  } while (each != this);
  return uerNoError(kgdbErrNoSuchOpenCatalog);
}

int CDBNotifyItem::get_locked(int index, CDBNotifyItem** entry) {
  if (!m_owner) return uerNoError(kgdbErrNotBound);
  if (!entry) return uerNoError(kgdbErrInvalidArgument);
  CDBNotifyItem* reached = next();
  // With head H followed by A and B, index 0 gives A, 1 gives B, 2 gives H and 3 gives A again. A
  // negative index takes no step and also gives A.
  for (int step = 0; step < index; ++step) reached = reached->next();
  *entry = reached;
  return 1;
}
