// The list of remote asset-store managers: set-up, binding and emptying
// (RemoteAssetStores.h).

#include "assetstoremgr/RemoteAssetStores.h"

#include <cstring>

#include "CCthLockGuard.h"
#include "CPrefs.h"
#include "oiuTime.h"
#include "updProductInfo.h"

namespace {

constexpr char kEnableBroadcastKey[] = "{91C3D3A3-13DE-4a92-B4DA-E68BE7AD737F}";
constexpr char kEnableBroadcastASMKey[] = "{3F6D6BC9-1C8B-42e9-BA1A-54AC7D2E8ACB}";
// A first tick after initialize starts a discovery at once.
constexpr unsigned kDiscoveryPeriod = 600;

bool isDiscoveringProduct() {
  tProductInfo* info = nullptr;
  int isSet = 0;
  if (!updGetInfo(&info, &isSet) || !isSet || !info || info->productKind != kupdKindDesktopClient) return false;
  return std::strcmp(info->productName, "VelmoraClient") == 0 ||
         std::strcmp(info->productName, "VelmoraJavaClasses") == 0;
}

}  // namespace

CRemoteAssetStores::CRemoteAssetStores() : m_lastTickTime(oiuCurrentPreciseTime()) {}

CRemoteAssetStores::~CRemoteAssetStores() {
  m_list.clear();
  m_connections = nullptr;
}

int CRemoteAssetStores::initialize(CAssetStoreFilterMgr* manager, IConnectionManager* connections) {
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  m_manager = manager;
  m_connections = connections;
  CPrefs prefs;
  m_discoveryEnabled = connections && isDiscoveringProduct() && prefs.getPrefInteger(kEnableBroadcastKey, 1) != 0 &&
                       prefs.getPrefInteger(kEnableBroadcastASMKey, 0) != 0;
  if (m_discoveryEnabled) m_lastDiscoveryTime = oiuCurrentTime() - kDiscoveryPeriod;
  return 1;
}

int CRemoteAssetStores::close() {
  CCthLockGuard guard(m_lock);
  return guard.locked() && m_list.clear();
}
