// CStringListTableClient: a string-list table of a served catalog, the
// client proxy of a CStringListTableServer (StringListTableProtocol.h).
// The catalog proxy that opened the table binds it to its catalog
// (initialize) and to the target the catalog server returned (init); the
// proxy then registers a sink of its own with the server, whose change
// notifications it passes on to its local listeners.
//
// Reads of the count and of entries come from a copy of all entries that
// the first read fetches ('GAll') and every change notification drops; a
// server that refuses 'GAll' turns the copy off for the proxy's life, and
// each read is then a request of its own. The proxy's own changes reach the
// copy only through the server's notifications.
//
// When the catalog proxy closes, or the server says the table closed or
// its connection went, the closing listeners are told and the proxy lets
// go of its catalog and target: isValid then answers 0 and every other
// operation fails with error 14.

#ifndef STRING_LIST_TABLE_CLIENT_H
#define STRING_LIST_TABLE_CLIENT_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "ClosingListener.h"
#include "IDatabaseClient.h"
#include "IMessageSink.h"
#include "IStringListTable.h"
#include "StringListTableListener.h"
#include "common/ComponentCalls.h"
#include "common/GDBSimpleLock.h"
#include "intf_IUpdateSource.h"
#include "tables/ClientTargetList.h"

class CStringListTableClient : public COrvanTarget, private CClientTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CStringListTableClient)
 public:
  // {27B37460-4EE0-11D2-9C37-0080C78984A7}
  static constexpr _GUID guid = {0x27B37460, 0x4EE0, 0x11D2, {0x9C, 0x37, 0x00, 0x80, 0xC7, 0x89, 0x84, 0xA7}};

  CStringListTableClient();
  ~CStringListTableClient() override;
  // Lets go of the catalog and the target.
  void OnFinalRelease() override;

  // ---- IStringListTable: 1, or 0 with the error recorded. The entries
  // pack, the search by text and the bulk updates fail with error 43.
  ISTRINGLISTTABLE_OPERATIONS(GDB_DECLARE_OPERATION)

  // Keeps the catalog proxy and its ID, and listens to its closing.
  int initialize(IDatabaseClient* catalog);
  // Error 75 without a target. Registers the proxy's sink with the server;
  // without that registration it works on, unaware of changes.
  int init(ITarget* target);
  int hasClosed(long long source, int catalogID);
  // The server's notifications.
  tResultCode handleMessage(unsigned code, IPack* data);

  ORVAN_BEGIN_INTERFACE_PART(IStringListTable, IStringListTable)
  ISTRINGLISTTABLE_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IStringListTable)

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
  // The request target with a reference, or error 14.
  int target(ITarget** out);
  // Sends `code` with `request` (may be null) and waits; with `reply`, a
  // reply pack must come (error 8).
  int send(unsigned code, IPack* request, IPack** reply);
  // The copy of all entries in *entries, fetched first when needed; 0 when
  // the copy is not used and the caller asks the server itself.
  int cachedEntries(ITarget* server, IPack** entries);
  void dropCache();
  // Adds an entry (codes 3 to 8); `newID` null for the given-ID forms.
  int addEntry(unsigned code, unsigned language, const CXString* text, int position, int referenceID,
               tDirection direction, int givenID, int* newID);
  // Lets go of the catalog and the target.
  void reset();

  CCthRecursiveLock m_bindingLock;
  CInterfacePtr<ITarget> m_target;
  CInterfacePtr<IDatabaseClient> m_catalog;
  int m_catalogID = 0;
  CGDBSimpleLock m_cacheLock;
  int m_cacheUsable = 1;
  CInterfacePtr<IPack> m_cache;
  CUpdateSourceClosing<CStringListTableClient> m_closingSource;
  CUpdateSourceStringListTable<CStringListTableClient> m_entriesSource;
  static long long g_UpdateSourceList[];
};

#endif  // STRING_LIST_TABLE_CLIENT_H
