// The listener list of a server object (ServerTargetList.h).

#include "tables/ServerTargetList.h"

#include <atomic>
#include <new>

#include "CCthLockGuard.h"
#include "IMessageSink.h"
#include "IUserContext.h"
#include "comsComponentsFactory.h"
#include "common/ComponentCalls.h"
#include "oiuTime.h"

namespace {

typedef CCthLockGuard<CGDBSimpleLock> tListGuard;
typedef CInterfacePtr<IPack> tPackRef;

std::atomic<double (*)()> g_listClock{nullptr};

// How often the idle pass looks for entries whose connection has gone.
constexpr double kIdleSweepSeconds = 1.0;

constexpr u32 kClientLoginKey = "USNM"_4cc;
constexpr u32 kClientSinceKey = "ToLg"_4cc;
constexpr u32 kClientHostKey = "HosN"_4cc;
constexpr u32 kClientAdministratorKey = "IsAd"_4cc;

constexpr u32 kLongItem = "Long"_4cc;

// The Long `key` of `data` into *value: 1 when it is there, 0 when it is
// missing (*value untouched) and -1 when it is there but not a Long (a pack
// reads any item of four bytes as one).
int optionalLong(IPack* data, u32 key, int* value) {
  int has = 0;
  unsigned type = 0, size = 0;
  if (comFailed(data->hasKey(key, &has)) || !has) return 0;
  return succeeded(data->getItemInfo(key, &type, &size)) && type == kLongItem && succeeded(data->getLong(key, value))
             ? 1
             : -1;
}

int requiredLong(IPack* data, u32 key, int* value) {
  return optionalLong(data, key, value) == 1 || uerNoError(kgdbErrInvalidArgument);
}

// Whether `user` is logged in as administrator; 0 when that cannot be told.
int isAdministrator(IUserInfo* user, int* administrator) {
  int known = 0;
  *administrator = 0;
  return user && succeeded(user->getLoggedIn(&known, administrator));
}

// The host part of the user's address, "host:port" cut before its last
// colon when that colon is past the first character.
CXString hostOf(IUserInfo* user) {
  CXString address;
  if (!user || comFailed(user->getAddressString(&address))) return CXString();
  const int32 colon = address.lastIndexOf(':');
  return colon > 0 ? address.substring(0, u32(colon)) : address;
}

}  // namespace

double gdbListClockNow() {
  double (*const clock)() = g_listClock.load();
  return clock ? clock() : oiuCurrentPreciseTime();
}

void gdbListClockSet(double (*clock)()) { g_listClock.store(clock); }

CServerTargetList::CServerTargetList(int sendPeerGoneOnClose)
    : CGDBObject("CServerTargetList"), m_sendPeerGoneOnClose(sendPeerGoneOnClose) {}

CServerTargetList::~CServerTargetList() = default;

// ---- The protocol

tResultCode CServerTargetList::handleMessage(IUserInfo* user, IPack* data, ITarget* target, IPack** reply) {
  int command = 0;
  if (!data) return comResultOf(uerNoError(kgdbErrInvalidArgument));
  if (!requiredLong(data, kgdbListCommandKey, &command)) return kcomFailure;
  switch (u32(command)) {
    case kgdbListRegister: {
      int productID = 0, version = 0;
      if (optionalLong(data, kgdbListProductIDKey, &productID) < 0 ||
          optionalLong(data, kgdbListVersionKey, &version) < 0) {
        return comResultOf(uerNoError(kgdbErrInvalidArgument));
      }
      return comResultOf(registerTarget(target, user, productID, version, reply));
    }
    case kgdbListAddKind:
      return comResultOf(addTargetListener(user, data));
    case kgdbListUnregister:
      return comResultOf(unregisterTarget(user, data));
    default:
      return comResultOf(uerNoError(kgdbErrUnknownListenerCommand));
  }
}

int CServerTargetList::registerTarget(ITarget* target, IUserInfo* user, int productID, int version, IPack** reply) {
  if (reply) *reply = nullptr;
  tPackRef answer;
  if (reply && comFailed(createRecPackInstance(&answer))) return 0;
  tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  tEntry entry(new (std::nothrow) CRegisteredTarget);
  if (!entry) return uerNoError(kgdbErrOutOfMemory);
  entry->target = target;
  entry->user = user;
  entry->registrationID = int(++m_lastRegistrationID);
  entry->productID = productID;
  entry->version = version;
  if (answer && comFailed(answer->putLong(kgdbListRegistrationKey, entry->registrationID))) return 0;
  m_entries.emplace(entry->registrationID, entry);
  if (reply) *reply = answer.detach();
  return 1;
}

int CServerTargetList::registrationOf_locked(IUserInfo* user, IPack* data, tEntry* entry) {
  int registrationID = 0;
  if (!data || !requiredLong(data, kgdbListRegistrationKey, &registrationID)) return 0;
  const auto found = m_entries.find(registrationID);
  if (found != m_entries.end() && static_cast<IUserInfo*>(found->second->user) == user) *entry = found->second;
  return 1;
}

int CServerTargetList::addTargetListener(IUserInfo* user, IPack* data) {
  int kind = 0;
  if (!data || !requiredLong(data, kgdbListKindKey, &kind)) return 0;
  tListGuard guard(m_lock);
  tEntry entry;
  if (!guard.locked() || !registrationOf_locked(user, data, &entry)) return 0;
  if (entry) entry->kinds.insert(u32(kind));
  return 1;
}

int CServerTargetList::unregisterTarget(IUserInfo* user, IPack* data) {
  tEntry entry;
  {
    tListGuard guard(m_lock);
    if (!guard.locked() || !registrationOf_locked(user, data, &entry)) return 0;
    if (entry) m_entries.erase(entry->registrationID);
  }
  // `entry`, and with it its target and user, goes outside the lock.
  return 1;
}

// ---- Sending and sweeping

int CServerTargetList::countTargets(unsigned* count) {
  tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  *count = unsigned(m_entries.size());
  return 1;
}

int CServerTargetList::sendToRegisteredTargets(unsigned code, bool (*selected)(const CRegisteredTarget&, unsigned),
                                               unsigned kind, IPack* data) {
  bool anyFailed = false;
  {
    tListGuard guard(m_lock);
    if (!guard.locked()) return 0;
    CuerSilentScope silent;
    for (const auto& [id, entry] : m_entries) {
      if (!selected(*entry, kind)) continue;
      if (entry->target) anyFailed |= comFailed(entry->target->sendAndForget(code, data, nullptr));
    }
  }
  if (anyFailed) removeDisconnectedTargets();
  return 1;
}

int CServerTargetList::sendToAllTargets(unsigned code, IPack* data) {
  return sendToRegisteredTargets(code, [](const CRegisteredTarget&, unsigned) { return true; }, 0, data);
}

int CServerTargetList::sendToAllRegisteredTargets(unsigned code, unsigned kind, IPack* data) {
  return sendToRegisteredTargets(
      code, [](const CRegisteredTarget& entry, unsigned wanted) { return entry.kinds.count(wanted) != 0; }, kind,
      data);
}

int CServerTargetList::sendToTargetsSetClosingTime(unsigned code, IPack* data, double closingTime,
                                                   tClientSpec selection, void* selectionArg) {
  tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  for (const auto& [id, entry] : m_entries) {
    IUserInfo* const user = entry->user;
    switch (selection) {
      case kClientSpecAll:
        break;
      case kClientSpecLoggedInUsers: {
        int administrator = 0;
        if (!user) continue;
        if (!isAdministrator(user, &administrator)) return 0;
        if (administrator) continue;
        break;
      }
      case kClientSpecRegistration:
        if (!selectionArg || entry->registrationID != *static_cast<const int*>(selectionArg)) continue;
        break;
      case kClientSpecLoginName: {
        CXString login;
        if (!user) continue;
        if (!selectionArg || comFailed(user->getLoginName(&login))) return 0;
        if (!login.equals(*static_cast<const CXString*>(selectionArg), kStringCompareIgnoreCase)) continue;
        break;
      }
      default:
        return uerNoError(kgdbErrInvalidArgument);
    }
    if (entry->target) {
      CuerSilentScope silent;
      entry->target->sendAndForget(code, data, nullptr);
    }
    entry->closingTime = closingTime;
  }
  return 1;
}

void CServerTargetList::erase_locked(const tEntries& dropped) {
  for (const tEntry& entry : dropped) m_entries.erase(entry->registrationID);
}

void CServerTargetList::announceDropped(const tEntries& dropped) {
  if (dropped.empty()) return;
  CuerSilentScope silent;
  sendToAllRegisteredTargets(kgdbConnectedClientsChanged, kgdbKindConnectedClients, nullptr);
}

int CServerTargetList::removeDisconnectedTargets() {
  tEntries dropped;
  {
    tListGuard guard(m_lock);
    if (!guard.locked()) return 0;
    for (const auto& [id, entry] : m_entries) {
      int connected = 1;
      if (entry->target && succeeded(entry->target->isConnected(&connected)) && !connected) {
        dropped.push_back(entry);
      }
    }
    erase_locked(dropped);
  }
  announceDropped(dropped);
  return 1;
}

int CServerTargetList::removeDisconnectedTargetsAtIdle() {
  const double now = gdbListClockNow();
  double last = m_lastIdleSweep;
  if (now >= last && now - last < kIdleSweepSeconds) return 1;
  if (!m_lastIdleSweep.compare_exchange_strong(last, now)) return 1;  // another thread sweeps
  return removeDisconnectedTargets();
}

int CServerTargetList::checkAndCloseTargets(int force) {
  tEntries dropped;
  {
    tListGuard guard(m_lock);
    if (!guard.locked()) return 0;
    const double now = gdbListClockNow();
    CuerSilentScope silent;
    for (const auto& [id, entry] : m_entries) {
      if (!force && (entry->closingTime == 0 || now <= entry->closingTime)) continue;
      if (m_sendPeerGoneOnClose && entry->target) entry->target->sendAndForget(kmsgPeerGone, nullptr, nullptr);
      dropped.push_back(entry);
    }
    erase_locked(dropped);
  }
  announceDropped(dropped);
  return 1;
}

// ---- Queries

int CServerTargetList::isUserConnected(const CXString& uniqueUserID, int* connected) {
  *connected = 0;
  if (uniqueUserID.isEmpty()) return 0;
  tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  for (const auto& [id, entry] : m_entries) {
    CInterfacePtr<IUserContext> context;
    CXString unique;
    if (!interfaceOf(static_cast<IUserInfo*>(entry->user), IID_IUserContext, &context) ||
        comFailed(context->getUniqueUserID(&unique)) || unique != uniqueUserID) {
      continue;
    }
    *connected = 1;
    break;
  }
  return 1;
}

int CServerTargetList::countConnectedClients(unsigned* total, unsigned* administrators) {
  tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (total) *total = unsigned(m_entries.size());
  if (!administrators) return 1;
  *administrators = 0;
  for (const auto& [id, entry] : m_entries) {
    int administrator = 0;
    if (isAdministrator(entry->user, &administrator) && administrator) ++*administrators;
  }
  return 1;
}

int CServerTargetList::getAdminConnectionID(int* registrationID, int* flag) {
  *registrationID = 0;
  *flag = 0;
  tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  for (const auto& [id, entry] : m_entries) {
    int administrator = 0;
    if (isAdministrator(entry->user, &administrator) && administrator) {
      *registrationID = id;
      break;
    }
  }
  return 1;
}

int CServerTargetList::getIndConnectedClient(unsigned index, CXString* loginName, CXString* host,
                                             int* isAdministrator, unsigned* registrationID, int* productID) {
  *loginName = CXString();
  *host = CXString();
  *isAdministrator = 0;
  *registrationID = 0;
  *productID = -1;
  tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (index >= m_entries.size()) return uerNoError(kgdbErrClientIndexOutOfRange);
  const tEntry& entry = std::next(m_entries.begin(), long(index))->second;
  *registrationID = unsigned(entry->registrationID);
  *productID = entry->productID;
  if (!entry->user) return 1;
  int known = 0;
  if (comFailed(entry->user->getLoginName(loginName)) ||
      comFailed(entry->user->getLoggedIn(&known, isAdministrator))) {
    return 0;
  }
  *host = hostOf(entry->user);
  return 1;
}

int CServerTargetList::getConnectedClients(IPack** reply) {
  *reply = nullptr;
  tPackRef clients;
  if (comFailed(createRecPackInstance(&clients))) return 0;
  tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  for (const auto& [id, entry] : m_entries) {
    IUserInfo* const user = entry->user;
    CXString login;
    unsigned since = unsigned(gdbListClockNow());
    int administrator = 0;
    if (user && (comFailed(user->getLoginName(&login)) || comFailed(user->getCreationTime(&since)) ||
                 !isAdministrator(user, &administrator))) {
      return 0;
    }
    tPackRef client;
    if (comFailed(createRecPackInstance(&client)) || comFailed(client->putString(kClientLoginKey, login)) ||
        comFailed(client->putLong(kClientSinceKey, int(since))) ||
        comFailed(client->putString(kClientHostKey, hostOf(user))) ||
        comFailed(client->putBool(kClientAdministratorKey, administrator != 0)) ||
        comFailed(clients->putPack(u32(id), client))) {
      return 0;
    }
  }
  *reply = clients.detach();
  return 1;
}
