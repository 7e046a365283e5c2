// CServerTargetList: the listeners of one server object. A client proxy
// registers a message sink of its own ('REGS', answered with its
// registration ID), subscribes to notification kinds ('AddL') and leaves
// ('UNRG'); the server object sends its notifications to the registered
// targets without waiting. Entries whose connection has gone, or whose
// closing time has passed, are swept away, and the entries registered for
// kind 'CCLR' then hear 'gCDl' (the set of connected clients changed).
//
// 'AddL' and 'UNRG' act only on a registration made by the same session
// (the user object the transport hands the server for each call of a
// connection); an ID of another session is treated as unknown. The IDs are
// consecutive, so without this any client could silence another's
// notifications.
//
// Every operation takes the list's lock for its whole walk, sends included;
// the follow-up sweep and 'gCDl' run after the lock is released, and the
// entries removed under it are released after it.

#ifndef SERVER_TARGET_LIST_H
#define SERVER_TARGET_LIST_H

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ITarget.h"
#include "IUserInfo.h"
#include "common/GDBSimpleLock.h"
#include "tables/GDBObject.h"

// Which entries a targeted send addresses; the meaning of its argument.
enum tClientSpec {
  kClientSpecAll = 0,           // every entry (no argument)
  kClientSpecLoggedInUsers = 1, // entries whose user is logged in, not as administrator
  kClientSpecRegistration = 2,  // the entry of the registration ID (int*)
  kClientSpecLoginName = 3,     // entries whose user's login name is this one, case ignored (CXString*)
};

// The commands and keys of the listener-list requests, and the kind and
// notification of the connected clients.
constexpr u32 kgdbListCommandKey = "COMC"_4cc;
constexpr u32 kgdbListRegister = "REGS"_4cc;
constexpr u32 kgdbListAddKind = "AddL"_4cc;
constexpr u32 kgdbListUnregister = "UNRG"_4cc;
constexpr u32 kgdbListProductIDKey = "PrID"_4cc;
constexpr u32 kgdbListVersionKey = "Vers"_4cc;
constexpr u32 kgdbListRegistrationKey = "URGI"_4cc;
constexpr u32 kgdbListKindKey = "LiMd"_4cc;
constexpr u32 kgdbKindConnectedClients = "CCLR"_4cc;
constexpr u32 kgdbConnectedClientsChanged = "gCDl"_4cc;

class CServerTargetList : public virtual CGDBObject {
 public:
  // With `sendPeerGoneOnClose` an entry dropped for its closing time is
  // also sent the peer-gone message, which ends its client's server object.
  explicit CServerTargetList(int sendPeerGoneOnClose);
  virtual ~CServerTargetList();

  // The server side of a listener-list request of `user`; `target` is the
  // reply sink's target of a 'REGS'. 0, or kcomFailure with the error
  // recorded (42 for an unknown command).
  tResultCode handleMessage(IUserInfo* user, IPack* data, ITarget* target, IPack** reply);

  // The three commands. Each returns 1, or 0 with the error recorded.
  int registerTarget(ITarget* target, IUserInfo* user, int productID, int version, IPack** reply);
  int addTargetListener(IUserInfo* user, IPack* data);
  int unregisterTarget(IUserInfo* user, IPack* data);

  int countTargets(unsigned* count);
  // Broadcasts, never waiting and never failing for a send; a failed send
  // leads to the sweep of disconnected entries.
  int sendToAllTargets(unsigned code, IPack* data);
  int sendToAllRegisteredTargets(unsigned code, unsigned kind, IPack* data);
  // Sends to the entries `selection` picks (`selectionArg` as tClientSpec
  // says) and sets their closing time (seconds since 1970, 0 for none),
  // whether the send succeeded or not.
  int sendToTargetsSetClosingTime(unsigned code, IPack* data, double closingTime, tClientSpec selection,
                                  void* selectionArg);
  // Drops the entries whose target says it is not connected.
  int removeDisconnectedTargets();
  // The same at most once a second, for the owner's idle pass. A client
  // that let its object go without leaving the list (its target freed
  // while its connection still served others, then the connection closed)
  // tells the object nothing; its entry would keep the connection open,
  // and with it the login's session and temporary files, until another
  // client's leaving swept the list.
  int removeDisconnectedTargetsAtIdle();
  // Drops the entries whose closing time has passed, or all with `force`.
  int checkAndCloseTargets(int force);

  int isUserConnected(const CXString& uniqueUserID, int* connected);
  int countConnectedClients(unsigned* total, unsigned* administrators);
  // The first administrator's registration ID (0 for none); *flag is 0.
  int getAdminConnectionID(int* registrationID, int* flag);
  // The entry at `index` in registration order; error 64 beyond the last.
  int getIndConnectedClient(unsigned index, CXString* loginName, CXString* host, int* isAdministrator,
                            unsigned* registrationID, int* productID);
  // All entries, each a record pack under its registration ID.
  int getConnectedClients(IPack** reply);

 private:
  // One registration; the map holds one reference, walkers their own.
  struct CRegisteredTarget {
    CInterfacePtr<ITarget> target;
    int registrationID = 0;
    CInterfacePtr<IUserInfo> user;
    int productID = 0;
    int version = 0;
    double closingTime = 0;
    std::set<u32> kinds;
  };
  typedef std::shared_ptr<CRegisteredTarget> tEntry;
  typedef std::vector<tEntry> tEntries;

  // The entry of `data`'s registration ID made by `user`'s session, null
  // when there is none; 0 when the ID is missing. Under the lock.
  int registrationOf_locked(IUserInfo* user, IPack* data, tEntry* entry);
  // Removes `dropped` from the map. Under the lock.
  void erase_locked(const tEntries& dropped);
  // After a sweep, outside the lock: tells the 'CCLR' listeners.
  void announceDropped(const tEntries& dropped);
  int sendToRegisteredTargets(unsigned code, bool (*selected)(const CRegisteredTarget&, unsigned), unsigned kind,
                              IPack* data);

  CGDBSimpleLock m_lock;
  std::map<int, tEntry> m_entries;  // registration IDs only grow: the map's order is registration order
  u32 m_lastRegistrationID = 0;
  const int m_sendPeerGoneOnClose;
  std::atomic<double> m_lastIdleSweep{0};
};

// The clock of the closing times, seconds since 1970: the base library's
// precise clock unless a test replaces it (null restores it).
double gdbListClockNow();
void gdbListClockSet(double (*clock)());

#endif  // SERVER_TARGET_LIST_H
