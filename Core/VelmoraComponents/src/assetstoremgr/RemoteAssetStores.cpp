// The list of remote asset-store managers: discovery and its idle tick,
// the connected server's own server list, connecting and reconnecting
// entries, the look-ups by host and by module, the preferred server and
// the list pack (RemoteAssetStores.h).

#include "assetstoremgr/RemoteAssetStores.h"

#include <atomic>
#include <cstring>

#include "CCthLockGuard.h"
#include "CPrefs.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "assetstoremgr/LocalAddresses.h"
#include "common/VelmoraComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr char kEnableBroadcastKey[] = "{91C3D3A3-13DE-4a92-B4DA-E68BE7AD737F}";
constexpr char kEnableBroadcastASMKey[] = "{3F6D6BC9-1C8B-42e9-BA1A-54AC7D2E8ACB}";
constexpr unsigned kDiscoveryPeriod = 600;
constexpr double kTickPeriod = 0.5;
constexpr int kTimeToLive = 10;

constexpr u32 kAddressKey = "Addr"_4cc;
constexpr u32 kAlternateKey = "AAdr"_4cc;
constexpr u32 kLocalKey = "Locl"_4cc;
// The records of a server's server list.
constexpr u32 kServerListCode = "gSLs"_4cc;
constexpr u32 kServerNameKey = "SNam"_4cc;
constexpr u32 kServerIPKey = "SIP "_4cc;
constexpr u32 kServerPortKey = "SPor"_4cc;

std::atomic<double (*)()> g_clock{nullptr};

double now() {
  double (*const clock)() = g_clock.load();
  return clock ? clock() : oiuCurrentPreciseTime();
}

unsigned nowSeconds() { return unsigned(now()); }

bool isDiscoveringProduct() {
  tProductInfo* info = nullptr;
  int isSet = 0;
  if (!updGetInfo(&info, &isSet) || !isSet || !info || info->productKind != kupdKindDesktopClient) return false;
  return std::strcmp(info->productName, "VelmoraClient") == 0 ||
         std::strcmp(info->productName, "VelmoraJavaClasses") == 0;
}

// A server, and a process that has not said what it is, connects to no
// host it was not given.
bool mayConnectUnknownHosts() {
  tProductInfo* info = nullptr;
  int isSet = 0;
  return updGetInfo(&info, &isSet) && isSet && info && !info->isServer;
}

// A proxy whose question fails counts as open: only a clear answer that
// its connection closed drops it.
bool isOpen(IRemoteASM* proxy) {
  int closed = 0;
  return comFailed(proxy->hasClosed(&closed)) || !closed;
}

bool reportsClosed(IRemoteASM* proxy) {
  int closed = 0;
  return !comFailed(proxy->hasClosed(&closed)) && closed;
}

int localFlag(const CXString& address, const CXString& alternate) {
  return oneIsLocalAddress(alternate) || oneIsLocalAddress(address) ? 1 : 0;
}

tRemoteAssetStoreMgrDesc newEntry(const CXString& address, const CXString& alternate) {
  tRemoteAssetStoreMgrDesc entry;
  entry.address = address;
  entry.alternateAddress = alternate;
  entry.isLocalHost = localFlag(address, alternate);
  entry.timeToLive = kTimeToLive;
  return entry;
}

bool listedAs(const tRemoteAssetStoreMgrDesc& entry, const CXString& host) {
  return hostsAreEqual(entry.address, host, 0) || hostsAreEqual(entry.alternateAddress, host, 0);
}

CXString withPort(const CXString& text, int port) { return text + ":" + CXString(port); }

tResultCode recordPack(IPack** pack) {
  *pack = nullptr;
  return createRecPackInstance(pack);
}

}  // namespace

int addServerToListRefreshTimeToLive(const CXString& address, const CXString& alternate,
                                     tRemoteAssetStoreMgrList* list) {
  for (unsigned i = 0; i < list->size(); ++i) {
    tRemoteAssetStoreMgrDesc entry;
    list->get(i, &entry);
    if (!listedAs(entry, address)) continue;
    entry.address = address;
    entry.alternateAddress = alternate;
    entry.timeToLive = kTimeToLive;
    return list->set(i, entry);
  }
  return list->add(newEntry(address, alternate));
}

void CRemoteAssetStores::setClock(double (*clock)()) { g_clock.store(clock); }

CRemoteAssetStores::CRemoteAssetStores() : m_lastTickTime(now()) {}

CRemoteAssetStores::~CRemoteAssetStores() {
  m_connections = nullptr;
  m_list.clear();
}

int CRemoteAssetStores::initialize(CAssetStoreFilterMgr* manager, IConnectionManager* connections) {
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  m_manager = manager;
  m_connections = connections;
  CPrefs prefs;
  m_discoveryEnabled = connections && isDiscoveringProduct() && prefs.getPrefInteger(kEnableBroadcastKey, 1) != 0 &&
                       prefs.getPrefInteger(kEnableBroadcastASMKey, 0) != 0;
  // The first tick starts a discovery at once.
  if (m_discoveryEnabled) m_lastDiscoveryTime = nowSeconds() - kDiscoveryPeriod;
  return 1;
}

int CRemoteAssetStores::close() {
  CCthLockGuard guard(m_lock);
  return guard.locked() && m_list.clear();
}

void CRemoteAssetStores::doIdle(bool force) {
  if (m_lock.tryLock() != 1) return;
  doIdle_locked(force);
  m_lock.unlock();
}

void CRemoteAssetStores::doIdle_locked(bool force) {
  const double tick = now();
  if (!m_discoveryEnabled || tick - m_lastTickTime < kTickPeriod) return;
  if (!force && unsigned(tick) - m_lastDiscoveryTime < kDiscoveryPeriod) {
    if (m_pendingDiscoveryID) readDiscoveryAnswer_locked();
  } else {
    startDiscovery_locked();
  }
  m_lastTickTime = tick;
}

void CRemoteAssetStores::readDiscoveryAnswer_locked() {
  CXString address, alternate;
  int port = 0;
  // The transport refuses a find-result call without a place for each
  // result, the answer's flags included.
  int flags = 0;
  CuerSilentScope noAnswerYetIsNoError;
  if (comFailed(m_connections->getFindResult(m_pendingDiscoveryID, &address, &port, &alternate, &flags)) ||
      address.isEmpty()) {
    return;
  }
  if (alternate.isEmpty()) alternate = address;
  addServerToListRefreshTimeToLive(withPort(address, port), withPort(alternate, port), &m_list);
}

void CRemoteAssetStores::startDiscovery_locked() {
  unsigned findID = 0;
  {
    CuerSilentScope aFailedBroadcastOnlyAges;
    if (!comFailed(m_connections->findObject(CLSID_CAssetStoreMgr, &findID))) m_pendingDiscoveryID = findID;
  }
  m_lastDiscoveryTime = nowSeconds();
  for (unsigned i = m_list.size(); i-- > 0;) {
    tRemoteAssetStoreMgrDesc entry;
    m_list.get(i, &entry);
    --entry.timeToLive;
    if (entry.proxy && reportsClosed(entry.proxy)) entry.timeToLive = 0;
    if (entry.timeToLive <= 0) {
      m_list.remove(i, nullptr);
    } else {
      m_list.set(i, entry);
    }
  }
}

void CRemoteAssetStores::prepareRemoteAssetStoreMgrList_locked() {
  if (m_discoveryEnabled || m_list.size() != 1) return;
  tRemoteAssetStoreMgrDesc entry;
  m_list.get(0, &entry);
  if (entry.proxy) {
    int closed = 0;
    if (comFailed(entry.proxy->hasClosed(&closed))) {
      addServersOf_locked(entry.proxy);
      return;
    }
    if (!closed) return;
  }
  if (!reconnect_locked(0)) return;
  m_list.get(0, &entry);
  addServersOf_locked(entry.proxy);
}

void CRemoteAssetStores::addServersOf_locked(IRemoteASM* proxy) {
  CInterfacePtr<IRemoteASM4> asker;
  CInterfacePtr<IPack> servers;
  unsigned count = 0;
  if (comFailed(proxy->QueryInterface(IID_IRemoteASM4, reinterpret_cast<void**>(&asker))) ||
      comFailed(asker->sendMessageToRemoteASM(kServerListCode, nullptr, &servers)) || !servers ||
      comFailed(servers->countItems(&count))) {
    return;
  }
  CuerSilentScope missingItemsAreLeftOut;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> server;
    if (comFailed(servers->getIndPack(i, &server)) || !server) continue;
    int port = 0;
    CXString name, ip;
    server->getLong(kServerPortKey, &port);
    server->getString(kServerNameKey, &name);
    server->getString(kServerIPKey, &ip);
    if (port != 0) {
      if (!name.isEmpty()) name = withPort(name, port);
      if (!ip.isEmpty()) ip = withPort(ip, port);
    }
    if (name.isEmpty() && ip.isEmpty()) continue;
    if (name.isEmpty()) name = ip;
    if (ip.isEmpty()) ip = name;
    addServerToListRefreshTimeToLive(name, ip, &m_list);
  }
}

int CRemoteAssetStores::reconnect_locked(unsigned index) {
  tRemoteAssetStoreMgrDesc entry;
  if (!m_manager || !m_list.get(index, &entry)) return 0;
  entry.proxy = nullptr;
  if (comFailed(m_manager->connectToRemoteASM(entry.alternateAddress, &entry.proxy)) || !entry.proxy) return 0;
  entry.timeToLive = kTimeToLive;
  return m_list.set(index, entry);
}

int CRemoteAssetStores::reachEntry_locked(unsigned index) {
  tRemoteAssetStoreMgrDesc entry;
  if (!m_list.get(index, &entry)) return 0;
  if (entry.proxy && isOpen(entry.proxy)) return 1;
  if (reconnect_locked(index)) return 1;
  m_list.remove(index, nullptr);
  return 0;
}

int CRemoteAssetStores::indexOfHost_locked(const CXString& host, bool fromTheEnd, unsigned* index) const {
  const unsigned count = m_list.size();
  for (unsigned step = 0; step < count; ++step) {
    const unsigned i = fromTheEnd ? count - 1 - step : step;
    tRemoteAssetStoreMgrDesc entry;
    m_list.get(i, &entry);
    if (listedAs(entry, host)) {
      *index = i;
      return 1;
    }
  }
  return 0;
}

int CRemoteAssetStores::findRemoteASM(const CXString& host, tRemoteAssetStoreMgrDesc* entry) {
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  prepareRemoteAssetStoreMgrList_locked();
  unsigned index = 0;
  if (indexOfHost_locked(host, true, &index) && reachEntry_locked(index)) return m_list.get(index, entry);
  return connectUnknownHost_locked(host, entry);
}

int CRemoteAssetStores::connectUnknownHost_locked(const CXString& host, tRemoteAssetStoreMgrDesc* entry) {
  tRemoteAssetStoreMgrDesc made;
  if (!mayConnectUnknownHosts() || !m_manager || comFailed(m_manager->connectToRemoteASM(host, &made.proxy)) ||
      !made.proxy) {
    return uerNoError(kgdbErrNoCandidate);
  }
  made.address = host;
  made.alternateAddress = host;
  CInterfacePtr<IConnectionMgrServices> services;
  if (m_connections &&
      !comFailed(m_connections->QueryInterface(IID_IConnectionMgrServices, reinterpret_cast<void**>(&services)))) {
    CuerSilentScope unresolvedNamesStayAsGiven;
    CXString found;
    if (!comFailed(services->getHostName(host, &found))) made.address = found;
    if (!comFailed(services->getHostAddress(host, &found))) made.alternateAddress = found;
  }
  made.timeToLive = kTimeToLive;
  made.isLocalHost = localFlag(made.address, made.alternateAddress);
  if (!m_list.add(made)) return 0;
  *entry = made;
  return 1;
}

int CRemoteAssetStores::getNextRemoteModule(const _GUID& moduleClassID, const unsigned short* after,
                                            unsigned short** server) {
  *server = nullptr;
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  prepareRemoteAssetStoreMgrList_locked();
  const CXString start = after ? CXString(after) : CXString();
  if (!start.isEmpty() || m_list.isEmpty()) doIdle_locked(false);
  bool passed = start.isEmpty();
  CXString found;
  // Servers that cannot be reached or lack the module are passed over
  // without an error.
  CuerSilentScope onlyTheAnswerCounts;
  for (unsigned i = 0; i < m_list.size() && found.isEmpty();) {
    tRemoteAssetStoreMgrDesc entry;
    m_list.get(i, &entry);
    if (!passed) {
      passed = hostsAreEqual(entry.address, start, 0);
      ++i;
      continue;
    }
    if (!reachEntry_locked(i)) continue;
    m_list.get(i, &entry);
    int exists = 0;
    if (!comFailed(entry.proxy->checkRemoteModule(moduleClassID, &exists)) && exists) found = entry.address;
    ++i;
  }
  return found.getNewUString(server);
}

int CRemoteAssetStores::getAlternateRemoteModuleAddress(const CXString& address, CXString* alternate) {
  CCthLockGuard guard(m_lock);
  *alternate = address;
  if (!guard.locked()) return 0;
  prepareRemoteAssetStoreMgrList_locked();
  for (unsigned i = 0; i < m_list.size(); ++i) {
    tRemoteAssetStoreMgrDesc entry;
    m_list.get(i, &entry);
    if (hostsAreEqual(entry.address, address, 0)) {
      *alternate = entry.alternateAddress;
      break;
    }
    if (hostsAreEqual(entry.alternateAddress, address, 0)) {
      *alternate = entry.address;
      break;
    }
  }
  CInterfacePtr<IConnectionMgrServices> services;
  if (*alternate == address && m_connections &&
      !comFailed(m_connections->QueryInterface(IID_IConnectionMgrServices, reinterpret_cast<void**>(&services)))) {
    CuerSilentScope unresolvedNamesStayAsGiven;
    CXString numeric;
    if (!comFailed(services->getHostAddress(*alternate, &numeric))) *alternate = numeric;
  }
  return 1;
}

int CRemoteAssetStores::setPreferredServer(const CXString& address, const CXString& alternate) {
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  for (unsigned i = 0; i < m_list.size(); ++i) {
    tRemoteAssetStoreMgrDesc entry;
    m_list.get(i, &entry);
    if (entry.address == address || entry.alternateAddress == alternate || entry.address == alternate ||
        entry.alternateAddress == address) {
      return i == 0 || (m_list.remove(i, &entry) && m_list.add(0, entry));
    }
  }
  CXString first = address, second = alternate;
  if (!isRealIPAddress(address)) {
    CXString looked;
    if (isRealIPAddress(alternate)) {
      first = alternate;
      second = address;
    } else if (getAlternateRemoteModuleAddress(address, &looked) && isRealIPAddress(looked)) {
      first = looked;
      second = address;
    }
  }
  return m_list.add(0, newEntry(first, second));
}

int CRemoteAssetStores::resetTimeToLive(const tRemoteAssetStoreMgrDesc* entry) {
  CCthLockGuard guard(m_lock);
  if (!guard.locked() || !entry->proxy) return 0;
  for (unsigned i = m_list.size(); i-- > 0;) {
    tRemoteAssetStoreMgrDesc listed;
    m_list.get(i, &listed);
    if (static_cast<IRemoteASM*>(listed.proxy) != static_cast<IRemoteASM*>(entry->proxy)) continue;
    listed.timeToLive = kTimeToLive;
    return m_list.set(i, listed);
  }
  return 0;
}

int CRemoteAssetStores::askEachServer(const std::function<bool(IRemoteASM* proxy)>& ask) {
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  prepareRemoteAssetStoreMgrList_locked();
  for (unsigned i = 0; i < m_list.size();) {
    if (!reachEntry_locked(i)) continue;
    tRemoteAssetStoreMgrDesc entry;
    m_list.get(i, &entry);
    if (ask(entry.proxy)) {
      entry.timeToLive = kTimeToLive;
      return m_list.set(i, entry);
    }
    ++i;
  }
  return 0;
}

int CRemoteAssetStores::setRemoteAssetStoreListPack(IPack* list) {
  CCthLockGuard guard(m_lock);
  unsigned count = 0;
  if (!guard.locked() || !m_list.clear() || !list || comFailed(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> item;
    // An item that is not a record names no server and adds nothing.
    if (comFailed(list->getIndPack(i, &item)) || !item) continue;
    tRemoteAssetStoreMgrDesc entry;
    CuerSilentScope missingKeysLeaveTheirFieldsEmpty;
    if (!comFailed(item->getString(kAddressKey, &entry.address)) &&
        !comFailed(item->getString(kAlternateKey, &entry.alternateAddress))) {
      item->getBool(kLocalKey, &entry.isLocalHost);
    }
    entry.timeToLive = kTimeToLive;
    if (!m_list.add(entry)) return 0;
  }
  return 1;
}

int CRemoteAssetStores::getRemoteAssetStoreListPack(IPack** list) {
  *list = nullptr;
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  unsigned before = 0;
  do {
    before = m_list.size();
    doIdle_locked(false);
  } while (m_list.size() > before);
  CInterfacePtr<IPack> made;
  if (comFailed(createListPackInstance(&made))) return 0;
  for (unsigned i = 0; i < m_list.size(); ++i) {
    tRemoteAssetStoreMgrDesc entry;
    CInterfacePtr<IPack> item;
    m_list.get(i, &entry);
    if (comFailed(recordPack(&item)) || comFailed(item->putString(kAddressKey, entry.address)) ||
        comFailed(item->putString(kAlternateKey, entry.alternateAddress)) ||
        comFailed(item->putBool(kLocalKey, entry.isLocalHost)) || comFailed(made->appendPack(item))) {
      return 0;
    }
  }
  *list = made.detach();
  return 1;
}
