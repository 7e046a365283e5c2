// CDBNotifyItem: one entry of the server root's ring of open catalogs. It
// keeps what the root needs of an open catalog (its ID, server sink,
// engine database, flags, selector and connect string) and listens for the
// engine database's closing, so that a catalog that closes by itself
// leaves the root's list.
//
// The root keeps the head entry and calls the _locked operations on it
// while it holds the lock of its list; the entries have no lock of their
// own. hasClosed arrives on the engine's thread.

#ifndef DB_NOTIFY_ITEM_H
#define DB_NOTIFY_ITEM_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IDatabase.h"
#include "IMessageSink.h"
#include "common/CircularList.h"
#include "intf_IClosingListener.h"

// What an entry asks of the server root that owns it.
class CDBNotifyOwner {
 public:
  // Takes the catalog off the root's list; 1, or 0 with the error recorded.
  virtual int unregisterDatabase(int catalogID) = 0;

 protected:
  ~CDBNotifyOwner() = default;
};

class CDBNotifyItem : public COrvanTarget, public CCircularList<CDBNotifyItem> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // The server root's flags of a catalog.
  static constexpr unsigned kShared = 2;
  static constexpr unsigned kWebShared = 4;
  static constexpr unsigned kUsersCatalog = 8;
  static constexpr unsigned kStatisticsCatalog = 16;

  // An empty entry of `owner` (not counted), alone in its ring.
  explicit CDBNotifyItem(CDBNotifyOwner* owner);
  ~CDBNotifyItem() override;

  // Keeps the six values (a reference to the sink and the database) and
  // listens for the database's closing. 1, or 0 with the error recorded.
  int initialize(int catalogID, IMessageSink* sink, IDatabase* database, unsigned int flags,
                 const _GUID& selectorClassID, const CXString& connectString);
  // Lets the sink go and stops listening; the database stays until the
  // entry goes.
  int close();

  // On the head entry: the number of entries, this one included. Error 14
  // without an owner, 6 without `count`.
  int getCount_locked(int* count);
  // The entry of `catalogID`, this one first; error 62 when none has it.
  // No reference is added.
  int getByID_locked(int catalogID, CDBNotifyItem** entry);
  // The entry reached by following the next link index + 1 times: index 0
  // is the one after the head, count - 1 the head, and higher indices go
  // round again. No reference is added. Errors 14 and 6 as getCount_locked.
  int get_locked(int index, CDBNotifyItem** entry);

  int catalogID() const { return m_catalogID; }
  IDatabase* database() const { return m_database; }
  IMessageSink* sink() const { return m_sink; }
  unsigned flags() const { return m_flags; }
  // REQUIRES: the owner's list lock is held for writing.
  void setFlags_locked(unsigned flags) { m_flags = flags; }
  const _GUID& selectorClassID() const { return m_selectorClassID; }
  const CXString& connectString() const { return m_connectString; }

  // The engine database closed by itself: the owner unregisters the
  // entry's catalog.
  int hasClosed(long long source, int catalogID);

 private:
  ORVAN_BEGIN_INTERFACE_PART(IClosingListener, IClosingListener)
  tResultCode hasClosed(long long source, int32 catalogID) override;
  ORVAN_END_INTERFACE_PART(IClosingListener)

  int m_catalogID = 0;
  CInterfacePtr<IMessageSink> m_sink;
  CInterfacePtr<IDatabase> m_database;
  unsigned m_flags = 0;
  _GUID m_selectorClassID = {};
  CXString m_connectString;
  CDBNotifyOwner* const m_owner;
};

#endif  // DB_NOTIFY_ITEM_H
