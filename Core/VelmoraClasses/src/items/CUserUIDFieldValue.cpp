// User-ID field values (CUserUIDFieldValue.h) and the process-wide cache
// of user display names.

#include "CUserUIDFieldValue.h"

#include <atomic>
#include <new>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CFieldDefinition.h"
#include "CLayout.h"
#include "CServer.h"
#include "CStdMap.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "items/HeldMember.h"
#include "items/StreamPackBytes.h"
#include "items/UserDisplayNameClock.h"
#include "oiuTime.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The server module that answers display-name requests.
constexpr char kDisplayNameModule[] = "{EFA034AE-126F-401F-A007-6D8D110DFC55}";
constexpr u32 kKeyMessage = "Mess"_4cc;
constexpr u32 kKeyData = "Data"_4cc;
constexpr u32 kMessageGetName = "GetN"_4cc;
// How long a display name is kept, in seconds.
constexpr double kDisplayNameLifetime = 3600;

// An entry is good while its expiry, in the clock's seconds, has not passed; getDisplayString
// tests this at lookup, so an outdated entry stays in the map until its ID is asked for again.
struct tUserDisplayNameEntry {
  double expiry = 0;
  CXString displayName;

  bool operator==(const tUserDisplayNameEntry& other) const {
    return expiry == other.expiry && displayName == other.displayName;
  }
};

// Built on first use. Lookups and exitModule hold the lock below while they touch the map.
CStdMap<CXString, tUserDisplayNameEntry>& g_UserUID_to_UserDisplayName() {
  static CStdMap<CXString, tUserDisplayNameEntry> cache;
  return cache;
}

CCthSimpleLock& g_UserUID_to_UserDisplayNameLock() {
  static CCthSimpleLock lock;
  return lock;
}

std::atomic<tUserDisplayNameClock>& displayNameClock() {
  // Atomic because the clock is read and replaced without a common lock.
  static std::atomic<tUserDisplayNameClock> clock(&oiuCurrentPreciseTime);
  return clock;
}

// Asks the server for the display name of `uid`; a reply without one
// keeps `name`.
int requestDisplayName(CServer* server, const CXString& uid, CXString* name) {
  CInterfacePtr<IPack> request, data, reply, answer;
  CStdArray<unsigned char> requestBytes, replyBytes;
  int has = 0;
  // The request is a pack with the message code under one key and, under the data key, an inner
  // pack that holds the ID under that same key. The steps run in order and the first failure ends
  // the exchange with 0.
  if (!succeeded(createPackInstance(&request)) || !succeeded(createPackInstance(&data)) ||
      !succeeded(data->putString(kKeyData, uid)) || !succeeded(request->putLong(kKeyMessage, int(kMessageGetName))) ||
      !succeeded(request->putPack(kKeyData, data)) || !streamBytesOfPack(request, &requestBytes) ||
      !server->sendServerModuleMessage(CXString(kDisplayNameModule), requestBytes, &replyBytes) ||
      !packOfStreamBytes(replyBytes, &reply) || !succeeded(reply->hasKey(kKeyData, &has)))
    return 0;
  return !has || succeeded(reply->getString(kKeyData, name));
}

}  // namespace

// Null brings back the precise system time. Stored expiry times are not converted, so entries made
// under the former clock are judged by the new one.
void setUserDisplayNameClock(tUserDisplayNameClock clock) {
  displayNameClock() = clock ? clock : &oiuCurrentPreciseTime;
}

CUserUIDFieldValue::CUserUIDFieldValue() : CFieldValue("UserUIDFieldValue") {}

CUserUIDFieldValue::~CUserUIDFieldValue() { reset(); }

int CUserUIDFieldValue::newObject(CFieldDefinition* definition, CUserUIDFieldValue** out) {
  // The nothrow form turns a failed allocation into a null pointer, which goes to handOutValue in
  // place of an exception.
  return handOutValue(
      new (std::nothrow) CUserUIDFieldValue,
      [definition](CUserUIDFieldValue* made) { return made->initialize(definition); }, out);
}

int CUserUIDFieldValue::newObject(CFieldDefinition* definition, const CXString& uid, CUserUIDFieldValue** out) {
  return handOutValue(
      new (std::nothrow) CUserUIDFieldValue,
      [definition, &uid](CUserUIDFieldValue* made) { return made->initialize(definition, uid); }, out);
}

int CUserUIDFieldValue::initialize(CFieldDefinition* definition) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  m_definition = definition;
  m_hasValue = 0;
  return 1;
}

// The value counts as set here even when the ID is empty, whereas setUserUID takes an empty ID as
// no value.
int CUserUIDFieldValue::initialize(CFieldDefinition* definition, const CXString& uid) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  m_definition = definition;
  m_uid = uid;
  m_hasValue = 1;
  return 1;
}

// Once the definition is dropped, the methods that fetch it first fail with the missing-member
// error; hasValue and clearValue go on working.
void CUserUIDFieldValue::reset() { dropHeldMember(m_lock, m_definition); }

int CUserUIDFieldValue::definition(CFieldDefinition** out) { return handOutHeldMember(m_lock, m_definition, out); }

int CUserUIDFieldValue::hasValue(int* has) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *has = m_hasValue;
  return 1;
}

int CUserUIDFieldValue::clearValue() {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  // Only the flag falls; the ID stays in m_uid, and getCoreValue still copies it out.
  m_hasValue = 0;
  return 1;
}

int CUserUIDFieldValue::setUserUID(const CXString& uid) {
  // Declared ahead of the guard, so it is destroyed after it: the reference to the definition is
  // released once the lock is free.
  CInterfacePtr<CFieldDefinition> held;
  if (!definition(&held)) return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  m_uid = uid;
  m_hasValue = uid.isEmpty() ? 0 : 1;
  return 1;
}

int CUserUIDFieldValue::getUserUID(CXString* uid) {
  CInterfacePtr<CFieldDefinition> held;
  if (!definition(&held)) return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  // Without a value the call still succeeds and leaves the caller's string as it was.
  if (m_hasValue) *uid = m_uid;
  return 1;
}

int CUserUIDFieldValue::getCoreValue(int* has, CXString* uid) {
  CInterfacePtr<CFieldDefinition> held;
  if (!definition(&held)) return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  // Either pointer may be null when the caller wants just the other part.
  if (has) *has = m_hasValue;
  if (uid) *uid = m_uid;
  return 1;
}

int CUserUIDFieldValue::getDisplayString(CLocaleDescriptor*, CXString* out) {
  CInterfacePtr<CFieldDefinition> held;
  if (!definition(&held)) return 0;
  *out = CXString();
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  // No value is a success with an empty string.
  if (!m_hasValue) return 1;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CCatalog> catalog;
  int remote = 0;
  // If the way from the definition through its layout to the catalog breaks, the caller gets the
  // raw ID along with the failure.
  if (!held->getParent(&layout) || !layout->getParent(&catalog) || !catalog->isRemoteCatalog(&remote)) {
    *out = m_uid;
    return 0;
  }
  // A catalog that is not remote shows the ID itself.
  if (!remote) {
    *out = m_uid;
    return 1;
  }
  CInterfacePtr<CServer> server;
  // The value's own lock is still held here, so the cache lock is taken inside it.
  return catalog->getServer(&server) && getDisplayString(server, m_uid, out);
}

// What the server cannot answer is shown as the ID and asked again next
// time; the lookup records no error.
int CUserUIDFieldValue::getDisplayString(CServer* server, const CXString& uid, CXString* out) {
  *out = CXString();
  // Held through the server request as well, so lookups run one at a time and a second caller for
  // the same ID finds the name the first one stored.
  CCthLockGuard<CCthSimpleLock> guard(g_UserUID_to_UserDisplayNameLock());
  CStdMap<CXString, tUserDisplayNameEntry>& cache = g_UserUID_to_UserDisplayName();
  const double now = displayNameClock().load()();
  tUserDisplayNameEntry entry;
  if (cache.get(uid, &entry)) {
    // The expiry moment itself still counts: a name fetched at 1000 has expiry 4600, is served at
    // 4600 and is asked for again after that.
    if (entry.expiry >= now) {
      *out = entry.displayName;
      return 1;
    }
    // Removed before asking, so a failed request leaves no outdated entry behind. The local copy
    // keeps the old name, which a reply without a name then renews.
    cache.remove(uid, nullptr);
  }
  CuerSilentScope silent;
  if (requestDisplayName(server, uid, &entry.displayName)) {
    // Counted from the time read before the request, so a slow answer does not lengthen the
    // lifetime.
    entry.expiry = now + kDisplayNameLifetime;
    cache.put(uid, entry);
  } else {
    entry.displayName = uid;
  }
  *out = entry.displayName;
  return 1;
}

// Always fails and leaves the held ID unchanged.
int CUserUIDFieldValue::setFromDisplayString(CLocaleDescriptor*, const CXString&) { return 0; }

void CUserUIDFieldValue::exitModule() {
  CCthLockGuard<CCthSimpleLock> guard(g_UserUID_to_UserDisplayNameLock());
  // Empties the map but keeps it usable; a later lookup asks the server again.
  g_UserUID_to_UserDisplayName().clear();
}
