// CRemoteAssetStores: the asset-store manager's list of the asset-store
// managers of other hosts (index 0 the preferred server), with what it
// needs to find them: the connection manager and whether this process
// discovers servers by broadcast. Discovery is for the desktop clients
// only (product 2133, "VelmoraClient" or "VelmoraJavaClasses") with the
// preferences EnableBroadcast (default on) and EnableBroadcastASM (default
// off) both set; servers, the tool and other products rely on the server
// they are connected to, whose own server list fills theirs.
//
// Entries come from discovery answers, setPreferredServer, a worker's list
// pack or a direct connection, and live by a time to live of 10 discovery
// cycles (one every 600 s) that every use renews. Proxies are connected on
// demand through the manager (connectToRemoteASM).
//
// Every operation runs under the list's recursive lock, remote calls
// included: a slow server delays the other users of the list up to the
// connection time-out. The idle tick only tries the lock and skips a busy
// list.

#ifndef ASSET_STORE_MGR_REMOTE_ASSET_STORES_H
#define ASSET_STORE_MGR_REMOTE_ASSET_STORES_H

#include <functional>

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IConnectionManager.h"
#include "IRemoteASM.h"

class CAssetStoreFilterMgr;
class IAssetAccess;
class IPack;

// An entry of the list.
struct tRemoteAssetStoreMgrDesc {
  CXString address;           // host name or dotted address, normally with ":" and the port
  CXString alternateAddress;  // the other form of the same host
  int isLocalHost = 0;
  CInterfacePtr<IRemoteASM> proxy;  // the connected proxy of that host's manager, or none
  int timeToLive = 0;               // in discovery cycles
};

typedef CStdVector<tRemoteAssetStoreMgrDesc> tRemoteAssetStoreMgrList;

// Refreshes the entry of `list` listed under `address` or `alternate`
// (exact texts, ports included): both addresses replaced, time to live 10,
// proxy and local flag kept. Else appends a new entry without a proxy. 0
// when the entry cannot be stored.
int addServerToListRefreshTimeToLive(const CXString& address, const CXString& alternate,
                                     tRemoteAssetStoreMgrList* list);

class CRemoteAssetStores {
 public:
  CRemoteAssetStores();
  ~CRemoteAssetStores();
  CRemoteAssetStores(const CRemoteAssetStores&) = delete;
  CRemoteAssetStores& operator=(const CRemoteAssetStores&) = delete;

  // The clock of the ticks, the discovery period and the times to live, in
  // seconds since 1970: oiuCurrentPreciseTime unless a test replaces it
  // (null restores it).
  static void setClock(double (*clock)());

  // Binds the list to its manager (not counted: it embeds this object) and
  // the connection manager, and decides whether discovery is enabled.
  // Returns 1, or 0 when the lock cannot be taken.
  int initialize(CAssetStoreFilterMgr* manager, IConnectionManager* connections);
  // Empties the list, releasing every proxy. 0 when the lock cannot be
  // taken.
  int close();

  int discoveryEnabled() const { return m_discoveryEnabled; }

  // One idle tick, skipped while another thread holds the list: with
  // discovery enabled and 0.5 s since the last tick, one pending discovery
  // answer is read; every 600 s (or when `force`) a new discovery starts
  // and the list ages by one cycle.
  void doIdle(bool force);

  // Replaces the list by the entries of a list pack of {'Addr', 'AAdr',
  // 'Locl'} records, without proxies; 1 when every entry was added.
  int setRemoteAssetStoreListPack(IPack* list);
  // A new list pack of the entries, after the discovery answers waiting
  // now have been read. 0 and no pack on failure.
  int getRemoteAssetStoreListPack(IPack** list);

  // The connected entry of `host` (address or alternate), reconnected or
  // connected anew as needed, copied to *entry. Error 86 when no manager
  // of the host can be had; a server connects to no unknown host.
  int findRemoteASM(const CXString& host, tRemoteAssetStoreMgrDesc* entry);
  // The address of the first server after `after` (null or empty: from
  // the first) whose manager has the module, as a new UTF-16 text, empty
  // when none has it or `after` is not listed. 0 only when the lock or
  // the text cannot be had.
  int getNextRemoteModule(const _GUID& moduleClassID, const unsigned short* after, unsigned short** server);
  // The other address under which `address` is listed, else `address`
  // itself; such a result is replaced by its numeric form when the host
  // name resolves. *alternate is always written.
  int getAlternateRemoteModuleAddress(const CXString& address, CXString* alternate);
  // Makes the server entry 0, moving its entry when listed under either
  // form, else adding one whose address is the numeric form where one is
  // known.
  int setPreferredServer(const CXString& address, const CXString& alternate);
  // Sets the time to live of the entry holding `entry`'s proxy back to 10.
  int resetTimeToLive(const tRemoteAssetStoreMgrDesc* entry);

  // The first connected server, in list order, for which `ask` succeeds;
  // its time to live is renewed. 0 when none did.
  int askEachServer(const std::function<bool(IRemoteASM* proxy)>& ask);

 private:
  // REQUIRES for every _locked member: the caller holds m_lock.
  void doIdle_locked(bool force);
  void readDiscoveryAnswer_locked();
  void startDiscovery_locked();
  // With discovery off and exactly one entry (the server this process is
  // connected to): keeps its proxy connected and adds the servers that
  // server knows.
  void prepareRemoteAssetStoreMgrList_locked();
  void addServersOf_locked(IRemoteASM* proxy);
  // Whether entry `index` has a usable proxy, reconnecting it through its
  // alternate address when it has none or reports closed; an entry that
  // cannot be reconnected is removed and 0 returned.
  int reachEntry_locked(unsigned index);
  // A new proxy for entry `index` through its alternate address, with a
  // time to live of 10.
  int reconnect_locked(unsigned index);
  int connectUnknownHost_locked(const CXString& host, tRemoteAssetStoreMgrDesc* entry);
  int indexOfHost_locked(const CXString& host, bool fromTheEnd, unsigned* index) const;

  CCthRecursiveLock m_lock;
  tRemoteAssetStoreMgrList m_list;
  unsigned m_lastDiscoveryTime = 0;
  unsigned m_pendingDiscoveryID = 0;
  double m_lastTickTime;
  int m_discoveryEnabled = 0;
  CInterfacePtr<IConnectionManager> m_connections;
  CAssetStoreFilterMgr* m_manager = nullptr;
};

#endif  // ASSET_STORE_MGR_REMOTE_ASSET_STORES_H
