// CRemoteAssetStores: the asset-store manager's list of the asset-store
// managers of other hosts (index 0 the preferred server), with what it
// needs to find them: the connection manager and whether this process
// discovers servers by broadcast. Discovery is for the desktop clients
// only (product 2133, "VelmoraClient" or "VelmoraJavaClasses") with the
// preferences EnableBroadcast (default on) and EnableBroadcastASM (default
// off) both set; servers, the tool and other products rely on the server
// they are connected to.
//
// So far the list is set up, bound and emptied; the discovery, connections
// and look-ups that fill and use it come with the remote asset-store
// managers. Every operation runs under the list's recursive lock.

#ifndef ASSET_STORE_MGR_REMOTE_ASSET_STORES_H
#define ASSET_STORE_MGR_REMOTE_ASSET_STORES_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IConnectionManager.h"

class CAssetStoreFilterMgr;

// An entry of the list.
struct tRemoteAssetStoreMgrDesc {
  CXString address;           // host name or dotted address, normally with ":" and the port
  CXString alternateAddress;  // the other form of the same host
  int isLocalHost = 0;
  CInterfacePtr<IUnknown> proxy;  // the connected proxy of that host's manager, or none
  int timeToLive = 0;             // in discovery cycles
};

class CRemoteAssetStores {
 public:
  CRemoteAssetStores();
  ~CRemoteAssetStores();
  CRemoteAssetStores(const CRemoteAssetStores&) = delete;
  CRemoteAssetStores& operator=(const CRemoteAssetStores&) = delete;

  // Binds the list to its manager (not counted: it embeds this object) and
  // the connection manager, and decides whether discovery is enabled.
  // Returns 1, or 0 when the lock cannot be taken.
  int initialize(CAssetStoreFilterMgr* manager, IConnectionManager* connections);
  // Empties the list, releasing every proxy. 0 when the lock cannot be
  // taken.
  int close();

  int discoveryEnabled() const { return m_discoveryEnabled; }

 private:
  CCthRecursiveLock m_lock;
  CStdVector<tRemoteAssetStoreMgrDesc> m_list;
  unsigned m_lastDiscoveryTime = 0;
  double m_lastTickTime;
  int m_discoveryEnabled = 0;
  CInterfacePtr<IConnectionManager> m_connections;
  CAssetStoreFilterMgr* m_manager = nullptr;
};

#endif  // ASSET_STORE_MGR_REMOTE_ASSET_STORES_H
