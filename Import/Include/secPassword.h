// Checking a user's name and password for the server's authentication. The
// administrator (the preference Administrator, CPrefs.h) is checked against
// the hash of his password kept in the preference AdministratorPassword;
// every other user as an account of the operating system: first the
// system's user database and crypt, then PAM under the service named by
// the preference kprefPamServiceKey (default "velmora"). The installation
// ships conf/pam.d/velmora for that service.
//
// AdministratorPassword holds the password's crypt(3) hash with a random
// salt, yescrypt where the system's crypt has it, else SHA-512 ("$y$..." or
// "$6$..."), as the system keeps its own accounts' passwords. Older
// installations kept the lower-case hexadecimal MD5 digest of the UTF-8
// password, without a salt: it is still accepted (but for the digest of the
// empty password), and the first right password replaces it with the
// salted hash.
//
// Passwords and digests are never logged, shown or put into errors.

#ifndef SEC_PASSWORD_H
#define SEC_PASSWORD_H

class CXString;

// The PAM service that checks operating-system accounts (product key).
inline constexpr char kprefPamServiceKey[] = "com.orvan.velmora.security.pam_service";
inline constexpr char kprefPamServiceDefault[] = "velmora";
// The folder PAM reads the service's file from; empty for the system's own
// (/etc/pam.d). (product key)
inline constexpr char kprefPamConfigFolderKey[] = "com.orvan.velmora.security.pam_config_folder";

extern "C" {

// 1 when `password` is right for `user`; otherwise error 3002 with the user
// name as its parameter, and 0. *isAdministrator (when not null) receives
// whether `user` is the administrator's name, ignoring case, whatever the
// outcome.
int secCheckPassword(const CXString& user, const CXString& password, char* isAdministrator);

// Stores `password` as the administrator's: its salted crypt(3) hash goes to
// AdministratorPassword. 0 when the hash cannot be made (error 2000 naming
// the missing library) or stored; the preference is then unchanged.
int secSetAdministratorPassword(const CXString& password);

// The stored form of a password of the users catalog, the same as the
// administrator's: its salted crypt(3) hash. 0 when it cannot be made
// (error 2000 naming the missing library).
int secHashPassword(const CXString& password, CXString* hash);

// Whether `password` matches the stored form `stored`: a crypt(3) hash,
// or the lower-case hexadecimal MD5 digest that older installations kept
// (*legacy is then set, when not null, and the caller replaces it with the
// salted hash). An empty stored form matches nothing, and neither does the
// digest of the empty password, which older servers gave every new user
// whose password was never set. Compared in constant time.
int secPasswordMatches(const CXString& password, const CXString& stored, int* legacy);

// A digest of `password` for a cache kept in memory: salted with a key
// made at random once per process and hashed with few rounds, so that what
// the cache holds is worth nothing outside the process. 0 when it cannot
// be made.
int secLoginCacheDigest(const CXString& password, CXString* digest);

// Asks the platform's directory service (node path, authentication method,
// user, password). There is no such service here: always 0.
int ni_authenticateUser(const char* nodePath, const char* method, const char* user, const char* password);

}  // extern "C"

#endif  // SEC_PASSWORD_H
