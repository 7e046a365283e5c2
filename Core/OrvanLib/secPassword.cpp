// Checking user names and passwords (secPassword.h): the administrator
// against his MD5 digest in the preferences, everyone else as an account of
// the operating system, through the user database and crypt, then PAM.
// crypt and PAM are loaded on the first check of such an account.

#include "secPassword.h"

#include <cstring>
#include <memory>
#include <new>

#include "CCommonPreferences.h"
#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CPrefs.h"
#include "CXString.h"
#include "MD5.h"
#include "ofiFiles.h"
#include "orSystemCalls.h"
#include "platform/cryptLibrary.h"
#include "platform/osPamAuthentication.h"
#include "uerErrors.h"
#include "uscSecrets.h"

namespace {

constexpr int kErrWrongPassword = 3002;
constexpr int kPasswordFieldSize = 256;

bool administratorPasswordIsRight(const CXString& password) {
  const CXString stored = CPrefs().getPrefString(kprefAdministratorPasswordKey, "");
  const char* const storedDigest = stored.getCharBuf();
  const char* const utf8 = password.getCharBuf();
  if (!storedDigest || !*storedDigest || !utf8) return false;  // an empty digest matches nothing
  char digest[33];
  MD5String(digest, utf8, int(std::strlen(utf8)));
  const bool right = uscSecretsEqual(digest, storedDigest);
  explicit_bzero(digest, sizeof digest);
  return right;
}

// The user's password field from the user database. When the user is not
// found, three spare low descriptors are given back and the lookup is tried
// once more, since the lookup may fail for want of a descriptor.
bool lookUpPasswordField(const char* user, char* field) {
  if (or_getpwnam(user, field, kPasswordFieldSize)) return true;
  if (!ofiLockLowDescriptors()) return false;
  int released = 0;
  for (int i = 0; i < 3; ++i) released += ofiRelease1LowDescriptor();
  const bool found = released == 3 && or_getpwnam(user, field, kPasswordFieldSize);
  ofiBindLowDescriptors();
  ofiUnlockLowDescriptors();
  return found;
}

// Whether crypt of the password with the stored field gives the field.
// Shadowed ("x"), locked and empty fields never match: crypt refuses them.
// Without the crypt library (error 2000 names it) only PAM can accept.
bool cryptMatches(const char* user, const char* password) {
  char field[kPasswordFieldSize] = {};
  bool right = false;
  if (lookUpPasswordField(user, field)) {
    CXString message;
    const tCryptCalls* const calls = cryptCalls(&message);
    if (!calls) uerNoErrorParam(2000, &message);
    auto data = std::unique_ptr<crypt_data>(calls ? new (std::nothrow) crypt_data{} : nullptr);
    const char* const hashed = data ? calls->crypt_r(password, field, data.get()) : nullptr;
    right = hashed && hashed[0] != '*' && field[0] != '\0' && uscSecretsEqual(hashed, field);
    if (data) explicit_bzero(data.get(), sizeof *data);
  }
  explicit_bzero(field, sizeof field);
  return right;
}

bool pamAccepts(const char* user, const char* password) {
  CPrefs prefs;
  const CXString service = prefs.getPrefString(kprefPamServiceKey, kprefPamServiceDefault);
  const CXString folder = prefs.getPrefString(kprefPamConfigFolderKey, "");
  const char* const serviceName = service.getCharBuf();
  return serviceName && *serviceName && osPamAuthenticate(serviceName, folder.getCharBuf(), user, password);
}

// Any account but the administrator's; one check at a time in the process.
bool systemPasswordIsRight(const CXString& user, const CXString& password) {
  static CCthSimpleLock g_checkLock;
  CCthLockGuard<CCthSimpleLock> guard(g_checkLock);
  if (!guard.locked()) return false;
  const char* const userName = user.getCharBuf();
  const char* const secret = password.getCharBuf();
  if (!userName || !*userName || !secret) return false;
  return cryptMatches(userName, secret) || pamAccepts(userName, secret);
}

}  // namespace

extern "C" {

int secCheckPassword(const CXString& user, const CXString& password, char* isAdministrator) {
  const bool administrator = user.equals(CCommonPreferences::getAdministrator(), kStringCompareIgnoreCase);
  if (isAdministrator) *isAdministrator = administrator ? 1 : 0;
  if (administrator ? administratorPasswordIsRight(password) : systemPasswordIsRight(user, password)) return 1;
  CXString name(user);
  return uerNoErrorParam(kErrWrongPassword, &name);
}

int ni_authenticateUser(const char*, const char*, const char*, const char*) { return 0; }

}  // extern "C"
