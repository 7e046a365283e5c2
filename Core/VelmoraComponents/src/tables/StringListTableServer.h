// CStringListTableServer: the server side of one string-list table that
// one client has opened (the protocol is StringListTableProtocol.h). The
// catalog server object that made it binds it to the engine's table and
// hands it to the client as a new target; it answers the client's requests
// through the engine table and passes the engine table's entry and closing
// events on to the sinks registered in its listener list.
//
// It follows the engine table's events from binding until the first
// listener-list command, and afterwards only while a sink is registered.
// After the engine table closed, or the client's connection went, it holds
// no table and answers 17 to every message, so that the transport frees
// its target.

#ifndef STRING_LIST_TABLE_SERVER_H
#define STRING_LIST_TABLE_SERVER_H

#include "CCthReadWriteLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IMessageSink.h"
#include "ISetBaseObject.h"
#include "IStringListTable.h"
#include "common/ComponentCalls.h"
#include "intf_IClosingListener.h"
#include "intf_IStringListTableListener.h"
#include "tables/ServerTargetList.h"

class CStringListTableServer : public COrvanTarget, public CServerTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CStringListTableServer)
 public:
  // {039F3D00-52E7-11D2-83ED-008048E85C63}
  static constexpr _GUID guid = {0x039F3D00, 0x52E7, 0x11D2, {0x83, 0xED, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

  CStringListTableServer();
  ~CStringListTableServer() override;
  // Lets go of the table without leaving its listeners: it goes with it.
  void OnFinalRelease() override;

  // Binds the engine table (error 45 for an object that is none), listens
  // to it and reads its name. 1, or 0 with the error recorded.
  int setSingleObject(IUnknown* object);
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender, IPack** reply);
  // The engine table closed: the sinks hear '!Clo' once.
  int hasClosed(long long source, int catalogID);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  GDB_DECLARE_SET_BASE_OBJECT_PART()
  GDB_DECLARE_CLOSING_LISTENER_PART()

  // Each event goes to the sinks and succeeds whatever their sends do.
  ORVAN_BEGIN_INTERFACE_PART(IStringListTableListener, IStringListTableListener)
  tResultCode stringListTableEntryAdded(long long source, int32 entryID, int32 position) override;
  tResultCode stringListTableEntryUpdated(long long source, int32 entryID) override;
  tResultCode stringListTableEntryDeleted(long long source, int32 entryID) override;
  tResultCode stringListTableEntryEntriesChanged(long long source) override;
  ORVAN_END_INTERFACE_PART(IStringListTableListener)

 private:
  // The handler of `code` over `table`: 1, or 0 with the error recorded.
  static int dispatch(IStringListTable* table, unsigned code, IPack* request, IPack** reply);
  // The listener-list step of code 13 and the peer-gone code, under the
  // write side.
  tResultCode afterListenerCommand(unsigned code);
  // Each keeps the registered flag true to the state.
  int registerWithTable_locked();
  int unregisterFromTable_locked();
  // Lets go of the table, first leaving its listeners with `unregister`.
  void reset_locked(int unregister);
  // `code` with {16: id} (and {15: position} when not negative), or an
  // empty pack for a negative id, to every sink.
  void notify(u32 code, int entryID, int position);

  CInterfacePtr<IStringListTable> m_table;
  int m_closed = 0;
  CCthReadWriteLock m_lock;
  int m_registered = 0;
};

#endif  // STRING_LIST_TABLE_SERVER_H
