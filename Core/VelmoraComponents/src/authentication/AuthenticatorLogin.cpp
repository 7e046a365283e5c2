// The authenticator's logins and password changes (Authenticator.h).

#include <new>

#include "CCatalog.h"
#include "CCommonPreferences.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CPrefs.h"
#include "CStringEnumFieldValue.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAuthenticator.h"
#include "authentication/Authenticator.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/SessionIdentifier.h"
#include "common/VelmoraComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "secPassword.h"
#include "uerErrors.h"

namespace {

// "PasswordsExpire": the password lifetime in days, 0 for none.
constexpr char kPasswordLifetimeKey[] = "{9F4A52A5-D959-4de9-9939-FDCAA1C4EF2B}";
// Turns the lifetime in days into the seconds of the stored dates: 30 days are 2592000.
constexpr u32 kSecondsPerDay = 86400;

// The stored password of a user whom the operating system checks.
constexpr char kSystemPassword[] = "$USE_SYSTEM$";

// Bits of the password options.
constexpr int kMustChangePassword = 1;
// Read only by saveWithPasswordChange; it has no influence on a login.
constexpr int kMayNotChangePassword = 2;
constexpr int kPasswordNeverExpires = 4;

// The key of the unique user ID in a context pack, which authenticateUser looks at as its last
// step.
constexpr u32 kUserIDKey = "UsID"_4cc;

int valueOf(CItem* item, const _GUID& field, int* has) { return item->hasValue(field, has); }

// Asks whether the table has the field at all, where valueOf asks whether this record has a value
// in it. The setters below are tried on optional fields only after this says yes.
int layoutHas(CRecordItem* record, const _GUID& field, int* has) {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  return record->getParent(&collection) && collection->getLayout(&layout) &&
         layout->hasFieldDefinition(field, has);
}

}  // namespace

// Three outcomes: 0 for an error, 1 with *found 0 for no such user, and 1 with *found 1 and a
// referenced record. *found is set last, so it is never 1 without a record.
int CAuthenticator::getUserRecordItem(const CXString& loginName, int* found, CRecordItem** record) {
  *found = 0;
  *record = nullptr;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> login;
  CInterfacePtr<IQuery> query;
  CInterfacePtr<CRecordItemCollection> users;
  u32 loginID = 0;
  int count = 0;
  if (!checkConsistency(nullptr, &catalog) || !catalog->getLayout(CXString(kUsersTable), &layout) ||
      !layout->getFieldDefinition(g_fidLoginName, &login) || !login->getShortID(&loginID) ||
      comFailed(createQueryInstance(&query)) || comFailed(query->setTable(CXString(kUsersTable))) ||
      comFailed(query->appendCondition(kQueryAnd, loginID, nullptr, kQueryFindEqual, loginName)) ||
      !catalog->newRecordItemCollection(query, &users) || !users || !users->countItems(&count, nullptr)) {
    return 0;
  }
  if (count == 0) return 1;
  CStdVector<int> ids;
  int first = 0;
  // Fetches just the first ID, so of several records with the same login name the first of the
  // collection is taken.
  if (!users->getItemIDs(0, 1, &ids) || !ids.get(0, &first) || !users->getRecordItemByID(first, record)) return 0;
  *found = 1;
  return 1;
}

// The order is: session password, administrator, cached digest, full check, account state, cache
// entry, context. The main lock is held twice, before and after the password check, and not during
// it, except where an external module is asked.
int CAuthenticator::authenticateUser(const CXString& loginName, const CXString& password, int* isAdministrator) {
  *isAdministrator = 0;
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(nullptr, &catalog)) return 0;
  // An empty login becomes the guest's name for the record, cache and context. The tests of
  // loginName further down still see the empty text, and so tell that no password is to be
  // checked.
  const CXString name = loginName.isEmpty() ? CCommonPreferences::getGuestLoginName() : loginName;
  const CXString administrator = CCommonPreferences::getAdministrator();
  // A login with the session ID as password ends here, without record or cache. It counts as the
  // administrator's only when the name is the administrator's unique user ID, "U:", GUID, ":" and
  // name, not the plain name.
  if (isSessionPassword(m_sessionUID, password)) {
    CXString internalName;
    if (!createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, administrator, &internalName)) {
      return uerNoError(kuaErrAuthenticationFailed);
    }
    *isAdministrator = name == internalName;
    return 1;
  }
  *isAdministrator = name.equals(administrator, kStringCompareIgnoreCase);
  // Password checks are slow by design (a salted hash, another system's
  // accounts): none runs under the main lock, so that one login never
  // holds up the others, nor the requests of users logged in already.
  if (*isAdministrator) {
    // The administrator's password is checked by secCheckPassword alone, so no user record, expiry
    // or cache entry has a say.
    char ignored = 0;
    return secCheckPassword(name, password, &ignored);
  }
  // Only the password check is taken from the cache: whether the account
  // may still log in is read from its record every time.
  CXString digest;
  {
    // Only the cache's own lock is taken here. The digest is copied out under it, because the
    // entry belongs to the cache and may be gone once the lock is released.
    CCthLockGuard<CCthRecursiveLock> cacheGuard(m_cache.lock());
    tUserContextCacheRec* record = nullptr;
    if (cacheGuard.locked() && silently([&] { return m_cache.findUserContextDataCacheEntry(name, &record); })) {
      digest = record->passwordHash;
    }
  }
  // The cache's digest is checked as a stored password is, in constant time.
  const int cached = !digest.isEmpty() && secPasswordMatches(password, digest, nullptr);
  // False for the guest and for a password that matches the cached digest. A mismatch does not
  // refuse the login but leads to the full check, so a password changed elsewhere still gets
  // through.
  const bool checked = !loginName.isEmpty() && !cached;
  int found = 0;
  CInterfacePtr<CRecordItem> record;
  tPasswordCheck check;
  {
    // Everything the check needs from the record is copied into `check` here, so that
    // runPasswordCheck does not touch the record once the lock is released.
    tMainGuard guard(m_lock);
    if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
    // The caller is not logged in yet: its rights must not hide its record.
    const CWithoutSessionContext asServer;
    if (!getUserRecordItem(name, &found, &record)) return 0;
    if (found && checked && !readPasswordCheck_locked(record, &check)) return 0;
  }
  int legacy = 0;
  // A login without a record passes null, which asks any external module instead of one method.
  if (checked && !runPasswordCheck(name, password, found ? &check : nullptr, &legacy)) return 0;
  tMainGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  const CWithoutSessionContext asServer;
  // Holds for cached passwords too: a match in the cache does not get past a required change.
  // completePasswordCheck_locked goes first, so a record without a password date is dated before
  // its age is asked.
  if (found && !loginName.isEmpty()) {
    int mustChange = 0;
    if (checked && !completePasswordCheck_locked(password, record, check, legacy)) return 0;
    if (!passwordMustBeChanged(record, &mustChange)) return 0;
    if (mustChange) return uerNoError(kuaErrPasswordMustBeChanged);
  }
  // Also asked for the guest when the guest has a record.
  if (found && !isAccountActive(name, record)) return 0;
  // A password whose digest cannot be made is checked again next time.
  if (!cached && !silently([&] { return secLoginCacheDigest(password, &digest); })) digest = CXString();
  {
    // Main lock first, cache lock second; taking them the other way round elsewhere could deadlock
    // with this.
    CCthLockGuard<CCthRecursiveLock> cacheGuard(m_cache.lock());
    tUserContextCacheRec* entry = nullptr;
    // A login that passed without a record can only have been accepted by an external module.
    const int external = !found && !loginName.isEmpty();
    // An existing entry is reused, otherwise one is added without a context. If neither works the
    // login still succeeds, and the next one checks the password in full.
    if (cacheGuard.locked() &&
        (silently([&] { return m_cache.findUserContextDataCacheEntry(name, &entry); }) ||
         silently([&] { return m_cache.addUserContextDataToCache(name, CXString(), nullptr, external, &entry); }))) {
      entry->passwordHash = digest;
    }
  }
  CInterfacePtr<IPack> context;
  if (!getUserContextData_locked(name, CXString(), 0, &context)) return 0;
  int has = 0;
  CXString uniqueID;
  // A context without the key is accepted, but one whose unique ID is there and empty refuses the
  // login.
  if (comFailed(context->hasKey(kUserIDKey, &has))) return 0;
  if (has && (comFailed(context->getString(kUserIDKey, &uniqueID)) || uniqueID.isEmpty())) {
    return uerNoError(kuaErrAuthenticationFailed);
  }
  return 1;
}

// Returns 0 only when the field cannot be read. A record without a value, or with a value ID
// missing from m_methods, gives 1 with *known 0, and `method` is then not to be used.
int CAuthenticator::mappedMethodOf(CRecordItem* record, int* known, _GUID* method) {
  *known = 0;
  int has = 0;
  if (!valueOf(record, g_fidAuthenticationMethod, &has)) return 0;
  if (!has) return 1;
  CInterfacePtr<CStringEnumFieldValue> value;
  int id = 0;
  if (!record->getStringEnumValue(g_fidAuthenticationMethod, &value) || !value->getID(&id)) return 0;
  *known = m_methods.get(id, method);
  return 1;
}

// Chooses the method in rising precedence: built-in by default, the system when the stored text is
// its marker, and last the method the record names, which overrides both.
int CAuthenticator::readPasswordCheck_locked(CRecordItem* record, tPasswordCheck* check) {
  int hasPassword = 0;
  if (!silently([&] { return valueOf(record, g_fidPassword, &hasPassword); })) hasPassword = 0;
  if (hasPassword && !record->getStringValue(g_fidPassword, &check->stored)) return 0;
  if (check->stored == CXString(kSystemPassword)) check->method = AUTHENTICATION_METHOD_UID_SYSTEM;
  int known = 0;
  _GUID mapped = {};
  // A failure is kept in methodRead and not returned. runPasswordCheck then lets no built-in check
  // pass, since the record's real method is unknown.
  check->methodRead = silently([&] { return mappedMethodOf(record, &known, &mapped); });
  if (check->methodRead && known) check->method = mapped;
  return 1;
}

// Needs only the copied `check`, no record, and so can run without the main lock. *legacy can
// become 1 only on the built-in way.
int CAuthenticator::runPasswordCheck(const CXString& loginName, const CXString& password, const tPasswordCheck* check,
                                     int* legacy) {
  *legacy = 0;
  int passed = 0;
  if (!check ||
      !(check->method == AUTHENTICATION_METHOD_UID_BUILTIN || check->method == AUTHENTICATION_METHOD_UID_SYSTEM)) {
    // External modules are reached through the server root's plug-ins,
    // which the main lock guards.
    tMainGuard guard(m_lock);
    // The lock is recursive, so this also works when authenticateUsersCatalogUserRecord_locked
    // calls with it held.
    if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
    // Returns the module call's own result and error; with a check given, every refusal becomes
    // kuaErrAuthenticationFailed at the end.
    if (!check) return authenticateByExternalModule(loginName, password, nullptr);
    passed = authenticateByExternalModule(loginName, password, &check->method);
  } else if (check->method == AUTHENTICATION_METHOD_UID_BUILTIN) {
    // A record without a stored password has none set: it cannot log in.
    passed = check->methodRead && secPasswordMatches(password, check->stored, legacy);
  } else {
    // Silenced so that the one error recorded for a refusal is the one below.
    char ignored = 0;
    passed = silently([&] { return secCheckPassword(loginName, password, &ignored); });
  }
  return passed || uerNoError(kuaErrAuthenticationFailed);
}

// The three steps of a full check in one go, for changePassword, which holds the lock throughout.
// The order is fixed: the record is changed only after the password has passed.
int CAuthenticator::authenticateUsersCatalogUserRecord_locked(const CXString& loginName, const CXString& password,
                                                              CRecordItem* record) {
  tPasswordCheck check;
  int legacy = 0;
  return readPasswordCheck_locked(record, &check) && runPasswordCheck(loginName, password, &check, &legacy) &&
         completePasswordCheck_locked(password, record, check, legacy);
}

// A passing built-in check replaces an old digest with the salted hash, and
// gives a record without a modification date one, so that the password's
// age counts from then.
int CAuthenticator::completePasswordCheck_locked(const CXString& password, CRecordItem* record,
                                                 const tPasswordCheck& check, int legacy) {
  // For other methods the record's password fields are not what was checked, so they are left
  // alone.
  if (!(check.method == AUTHENTICATION_METHOD_UID_BUILTIN)) return 1;
  int changed = 0;
  if (legacy) {
    CXString hash;
    // Where the new hash cannot be made or kept, the old digest still serves.
    changed = silently([&] { return secHashPassword(password, &hash) && record->setStringValue(g_fidPassword, hash); });
  }
  int dated = 0;
  int inLayout = 0;
  if (!silently([&] { return valueOf(record, g_fidPasswordModificationDate, &dated); })) dated = 0;
  // A table without the date field is no error: nothing is set and the password never counts as
  // too old.
  if (!dated) {
    if (!layoutHas(record, g_fidPasswordModificationDate, &inLayout)) return 0;
    if (inLayout && !record->setDateValue(g_fidPasswordModificationDate, oiuCurrentTime())) return 0;
    changed = changed || inLayout;
  }
  // One save covers the new hash and the date; a record that neither step changed is not written.
  return !changed || record->save();
}

// A field that cannot be asked for, or has no value, restricts nothing: the login then counts as
// active and without expiry.
int CAuthenticator::isAccountActive(const CXString&, CRecordItem* record) {
  int has = 0;
  int active = 1;
  if (!silently([&] { return valueOf(record, g_fidLoginActive, &has); })) has = 0;
  if (has && !record->getBooleanValue(g_fidLoginActive, &active)) return 0;
  if (has && !active) return uerNoError(kuaErrAccountInactive);
  unsigned expires = 0;
  if (!silently([&] { return valueOf(record, g_fidLoginExpirationDate, &has); })) has = 0;
  if (has && !record->getDateValue(g_fidLoginExpirationDate, &expires)) return 0;
  // The expiry second itself still counts as valid: with expiry 1000 the login works at time 1000
  // and is refused at 1001.
  if (!has || expires >= oiuCurrentTime()) return 1;
  int inLayout = 0;
  // Switching the login off is an extra. Whether or not the record can be written, the expired
  // login is refused below.
  if (silently([&] { return layoutHas(record, g_fidLoginActive, &inLayout); }) && inLayout &&
      silently([&] { return record->setBooleanValue(g_fidLoginActive, 0) && record->save(); })) {
    // The record has changed, so contexts built from it must not be served again.
    m_cache.clearUserContextDataCache();
  }
  return uerNoError(kuaErrAccountInactive);
}

int CAuthenticator::passwordMustBeChanged(CRecordItem* record, int* mustChange) {
  *mustChange = 0;
  int has = 0;
  if (!silently([&] { return valueOf(record, g_fidPasswordOptions, &has); })) has = 0;
  if (has) {
    int options = 0;
    if (!record->getInt32Value(g_fidPasswordOptions, &options)) return 0;
    // Tested before the never-expires bit and therefore stronger: options 5 (1 and 4) ask for a
    // change, options 4 end without looking at the date.
    if (options & kMustChangePassword) {
      *mustChange = 1;
      return 1;
    }
    if (options & kPasswordNeverExpires) return 1;
  }
  if (!silently([&] { return valueOf(record, g_fidPasswordModificationDate, &has); })) has = 0;
  const u32 days = CPrefs().getPrefInteger(kPasswordLifetimeKey, 0);
  // Without a date there is no age to measure, and a lifetime of 0 days switches the limit off.
  if (!has || days == 0) return 1;
  unsigned changed = 0;
  // With a change at 1000000 and 30 days the limit is 1000000 + 2592000 = 3592000; the password
  // still serves at that second and must be changed from the next.
  if (!record->getDateValue(g_fidPasswordModificationDate, &changed)) return 0;
  *mustChange = oiuCurrentTime() > changed + days * kSecondsPerDay;
  return 1;
}

// Works only for users with a record in the catalog. The guest, by empty or by given name, is
// refused before anything is read.
int CAuthenticator::changePassword(const CXString& loginName, const CXString& oldPassword,
                                   const CXString& newPassword) {
  if (loginName.isEmpty() || loginName.equals(CCommonPreferences::getGuestLoginName(), kStringCompareIgnoreCase)) {
    return uerNoError(kuaErrNotPermitted);
  }
  tMainGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  const CWithoutSessionContext asServer;
  int found = 0;
  CInterfacePtr<CRecordItem> record;
  if (!getUserRecordItem(loginName, &found, &record)) return 0;
  // The same error as for a wrong old password, so the answer does not tell whether the login
  // exists.
  if (!found) return uerNoError(kuaErrAuthenticationFailed);
  if (!authenticateUsersCatalogUserRecord_locked(loginName, oldPassword, record)) return 0;
  // The login's cached password is the old one.
  return saveWithPasswordChange(newPassword, record) && m_cache.removeUserContextDataCacheEntry(loginName);
}

// Whatever the user's method was, the new password is a built-in one, kept
// as its salted hash.
int CAuthenticator::saveWithPasswordChange(const CXString& newPassword, CRecordItem* record) {
  int has = 0;
  int options = 0;
  if (!silently([&] { return valueOf(record, g_fidPasswordOptions, &has); })) has = 0;
  if (has && !record->getInt32Value(g_fidPasswordOptions, &options)) return 0;
  // Refused before the first setter, so the record is still untouched.
  if (options & kMayNotChangePassword) return uerNoError(kuaErrNotPermitted);
  CXString hash;
  int inLayout = 0;
  // The setters change the record item only; nothing is stored until save() at the end, so a
  // failure here leaves the stored password as it was.
  if (!secHashPassword(newPassword, &hash) || !record->setStringValue(g_fidPassword, hash) ||
      !layoutHas(record, g_fidPasswordModificationDate, &inLayout) ||
      (inLayout && !record->setDateValue(g_fidPasswordModificationDate, oiuCurrentTime()))) {
    return 0;
  }
  // Clears the must-change bit alone, so 5 becomes 4. Left set, it would make
  // passwordMustBeChanged ask for a new password again at the next login.
  if (has && (options & kMustChangePassword) &&
      !record->setInt32Value(g_fidPasswordOptions, options & ~kMustChangePassword)) {
    return 0;
  }
  return record->save();
}

// Only the login name is required. With first name "A", no middle name, last name "B" and login
// "ab" the result is "A B", or "A B (ab)" with withLogin.
int CAuthenticator::createDisplayName(CRecordItem* record, int withLogin, CXString* displayName) {
  CXString login;
  CXString names[3];
  const _GUID* const fields[3] = {&g_fidFirstName, &g_fidMiddleName, &g_fidLastName};
  int has = 0;
  if (!valueOf(record, g_fidLoginName, &has)) return 0;
  if (!has) return uerNoError(kgdbErrNoSuchUserField);
  if (!record->getStringValue(g_fidLoginName, &login)) return 0;
  for (int part = 0; part < 3; ++part) {
    // A name field that cannot be asked for leaves its part empty, but a value that is there and
    // cannot be read fails the whole call.
    if (!silently([&] { return valueOf(record, *fields[part], &has); })) has = 0;
    if (has && !record->getStringValue(*fields[part], &names[part])) return 0;
  }
  return createDisplayName(names[0], names[1], names[2], login, withLogin, displayName);
}
