// The names shown for unique user and role IDs, computed and through the
// process's cache (Authenticator.h, UserDisplayNameCache.h).

#include "CCatalog.h"
#include "CGUIDUtils.h"
#include "CItem.h"
#include "IAuthenticator.h"
#include "ModuleIdentity.h"
#include "authentication/Authenticator.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/UserDisplayNameCache.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"

namespace {

// A unique ID: "U:" or "R:", the 38 characters of a braced GUID, ":", then
// the key or role name.
constexpr u32 kGUIDStart = 2;
constexpr u32 kGUIDLength = 38;
constexpr u32 kNameSeparator = kGUIDStart + kGUIDLength;
constexpr u32 kNameStart = kNameSeparator + 1;

// Stands for whoever is the current user in stored permissions.
constexpr char kCurrentUserPlaceholder[] =
    "U:{a6d9de9d-afbb-4790-bce6-fb31517dff94}:{e0e895ce-bde7-4ce2-9fd3-1ad349358623}";
constexpr int kCurrentUserResource = 507;

// The kind letter, the source GUID and the name of a unique ID; 0 for a
// text of another form.
int parseUniqueID(const CXString& text, unsigned short* kind, _GUID* source, CXString* name) {
  if (text.length() < kNameStart || (text.charAt(0) != 'U' && text.charAt(0) != 'R') || text.charAt(1) != ':' ||
      text.charAt(kNameSeparator) != ':' ||
      !CGUIDUtils::convertStringToGUID(text.substring(kGUIDStart, kGUIDLength), source)) {
    return 0;
  }
  *kind = text.charAt(0);
  *name = text.substring(kNameStart, text.length() - kNameStart);
  return 1;
}

}  // namespace

int CAuthenticator::getUserOrRoleDisplayNameForUniqueID(const CXString& uniqueID, CXString* name) {
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(nullptr, &catalog)) return 0;
  unsigned short kind = 0;
  _GUID source = {};
  CXString key;
  if (!parseUniqueID(uniqueID, &kind, &source, &key)) return uerNoError(kgdbErrInvalidArgument);
  if (kind == 'R') {
    if (!(source == AUTHENTICATION_METHOD_UID_BUILTIN)) return uerNoError(kgdbErrInvalidArgument);
    *name = key;
    return 1;
  }
  if (uniqueID == CXString(kCurrentUserPlaceholder)) {
    CXString placeholder;
    placeholder.loadRsrc(getModuleRsrcFile(), kCurrentUserResource, getModuleDefaultLanguage());
    *name = placeholder;
    return 1;
  }
  tMainGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  // Any caller may see a name: the users catalog is read as the server.
  const CWithoutSessionContext asServer;
  if (source == AUTHENTICATION_METHOD_UID_BUILTIN) {
    CInterfacePtr<CRecordItem> record;
    int found = 0;
    if (!getUserRecordItem(key, &found, &record)) return 0;
    if (!found) {
      *name = key;
      return 1;
    }
    return createDisplayName(record, 0, name);
  }
  CInterfacePtr<IUserFields> user;
  int known = 0;
  int loaded = 0;
  if (!findModuleUserByKey_locked(source, key, &known, &user, &loaded)) return 0;
  if (!loaded) {
    *name = key;
    return 1;
  }
  if (!known) return uerNoError(kuaErrNoSuchUser);
  return createDisplayName(user, 0, name);
}

int CAuthenticator::getUserDisplayName(const CXString& uniqueID, CXString* name) {
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(nullptr, &catalog)) return 0;
  tMainGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  CUserDisplayNameCache& cache = userDisplayNameCache();
  if (cache.find(uniqueID, name)) return 1;
  CXString computed;
  if (!getUserOrRoleDisplayNameForUniqueID(uniqueID, &computed)) return 0;
  cache.put(uniqueID, computed);
  *name = computed;
  return 1;
}
