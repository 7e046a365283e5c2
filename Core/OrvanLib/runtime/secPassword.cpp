// Checking user names and passwords (secPassword.h): the administrator
// against the salted crypt hash in the preferences (or the MD5 digest that
// older installations kept, replaced at the next right password), everyone
// else as an account of the operating system, through the user database
// and crypt, then PAM. crypt and PAM are loaded on first use.

#include "secPassword.h"

#include <crypt.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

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
constexpr int kErrNoLibrary = 2000;
constexpr int kPasswordFieldSize = 256;
// The hash methods for a new password, the strongest first.
constexpr const char* kHashPrefixes[] = {"$y$", "$6$"};

// The crypt calls; without them error 2000 names what is missing.
const tCryptCalls* cryptOrError() {
  CXString message;
  const tCryptCalls* const calls = cryptCalls(&message);
  if (!calls) uerNoErrorParam(kErrNoLibrary, &message);
  return calls;
}

// Whether crypt of `password` with the stored `setting` gives the setting,
// compared in constant time. Locked and empty settings never match: crypt
// refuses them.
bool cryptMatches(const tCryptCalls& calls, const char* password, const char* setting) {
  auto data = std::unique_ptr<crypt_data>(new (std::nothrow) crypt_data{});
  const char* const hashed = data ? calls.crypt_r(password, setting, data.get()) : nullptr;
  const bool right = hashed && hashed[0] != '*' && setting[0] != '\0' && uscSecretsEqual(hashed, setting);
  if (data) explicit_bzero(data.get(), sizeof *data);
  return right;
}

// The salted hash of `password` by the first method of kHashPrefixes that
// the system's crypt has, with a salt from the system's random source.
bool hashPassword(const char* password, std::string* hashed) {
  const tCryptCalls* const calls = cryptOrError();
  auto data = std::unique_ptr<crypt_data>(calls ? new (std::nothrow) crypt_data{} : nullptr);
  if (!data) return false;
  bool made = false;
  for (const char* prefix : kHashPrefixes) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!calls->crypt_gensalt_rn(prefix, 0, nullptr, 0, salt, sizeof salt)) continue;
    const char* const result = calls->crypt_r(password, salt, data.get());
    if ((made = result && result[0] == '$')) {
      *hashed = result;
      break;
    }
  }
  explicit_bzero(data.get(), sizeof *data);
  return made;
}

bool storeAdministratorHash(const char* password) {
  std::string hashed;
  return hashPassword(password, &hashed) &&
         CPrefs().setPrefString(kprefAdministratorPasswordKey, CXString(hashed.c_str())) == 1;
}

// The digest that older installations stored: unsalted MD5, lower-case
// hexadecimal.
bool md5DigestMatches(const char* password, const char* storedDigest) {
  char digest[33];
  MD5String(digest, password, int(std::strlen(password)));
  const bool right = uscSecretsEqual(digest, storedDigest);
  explicit_bzero(digest, sizeof digest);
  return right;
}

// The digest older servers stored for a user whose password was never set.
constexpr char kEmptyPasswordDigest[] = "d41d8cd98f00b204e9800998ecf8427e";

// Whether `utf8` matches the stored form `storedHash` (secPasswordMatches).
bool matchesStoredForm(const char* utf8, const char* storedHash, bool* legacy) {
  *legacy = false;
  if (!storedHash || !*storedHash || !utf8) return false;  // an empty hash matches nothing
  if (storedHash[0] == '$') {
    const tCryptCalls* const calls = cryptOrError();
    return calls && cryptMatches(*calls, utf8, storedHash);
  }
  if (uscSecretsEqual(storedHash, kEmptyPasswordDigest) || !md5DigestMatches(utf8, storedHash)) return false;
  *legacy = true;
  return true;
}

bool administratorPasswordIsRight(const CXString& password) {
  const CXString stored = CPrefs().getPrefString(kprefAdministratorPasswordKey, "");
  const char* const utf8 = password.getCharBuf();
  bool legacy = false;
  if (!matchesStoredForm(utf8, stored.getCharBuf(), &legacy)) return false;
  if (!legacy) return true;
  // The right password replaces the old digest; where it cannot, the old
  // digest still serves.
  const CuerSilentScope silent;
  storeAdministratorHash(utf8);
  return true;
}

// The setting of the login cache's digests: SHA-512 with few rounds and a
// salt made once per process.
const char* cacheDigestSetting() {
  static char setting[CRYPT_GENSALT_OUTPUT_SIZE] = {};
  static std::once_flag made;
  std::call_once(made, [] {
    const tCryptCalls* const calls = cryptOrError();
    if (calls && !calls->crypt_gensalt_rn("$6$", 1000, nullptr, 0, setting, sizeof setting)) setting[0] = '\0';
  });
  return setting;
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

// Whether crypt of the password with the user's stored field gives the
// field. Shadowed ("x"), locked and empty fields never match. Without the
// crypt library (error 2000 names it) only PAM can accept.
bool systemCryptMatches(const char* user, const char* password) {
  char field[kPasswordFieldSize] = {};
  bool right = false;
  if (lookUpPasswordField(user, field)) {
    const tCryptCalls* const calls = cryptOrError();
    right = calls && cryptMatches(*calls, password, field);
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
  return systemCryptMatches(userName, secret) || pamAccepts(userName, secret);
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

int secSetAdministratorPassword(const CXString& password) {
  const char* const utf8 = password.getCharBuf();
  return utf8 && storeAdministratorHash(utf8) ? 1 : 0;
}

int secHashPassword(const CXString& password, CXString* hash) {
  const char* const utf8 = password.getCharBuf();
  std::string hashed;
  if (!utf8 || !hashPassword(utf8, &hashed)) return 0;
  *hash = CXString(hashed.c_str());
  return 1;
}

int secPasswordMatches(const CXString& password, const CXString& stored, int* legacy) {
  bool old = false;
  const bool right = matchesStoredForm(password.getCharBuf(), stored.getCharBuf(), &old);
  if (legacy) *legacy = right && old ? 1 : 0;
  return right ? 1 : 0;
}

int secLoginCacheDigest(const CXString& password, CXString* digest) {
  const char* const setting = cacheDigestSetting();
  const char* const utf8 = password.getCharBuf();
  const tCryptCalls* const calls = setting[0] && utf8 ? cryptOrError() : nullptr;
  auto data = std::unique_ptr<crypt_data>(calls ? new (std::nothrow) crypt_data{} : nullptr);
  if (!data) return 0;
  const char* const hashed = calls->crypt_r(utf8, setting, data.get());
  const bool made = hashed && hashed[0] == '$';
  if (made) *digest = CXString(hashed);
  explicit_bzero(data.get(), sizeof *data);
  return made ? 1 : 0;
}

int ni_authenticateUser(const char*, const char*, const char*, const char*) { return 0; }

}  // extern "C"
