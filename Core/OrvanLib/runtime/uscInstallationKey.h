// The installation's own key for the texts it protects and stores in files
// (uscTextProtection.h): 16 random bytes, made by the first process that
// stores such a text and kept in a file that only the installation's user
// may read. Texts protected with it can be read back only where that file
// is.
//
// The file: the setting kprefInstallationKeyFileKey (common preferences,
// uscTextProtection.h) names it; empty or absent, it is "installation.key"
// beside the registry file that holds the preferences (ospGetRegistryPath:
// the application's private data folder, var, or var-server in a server).
// It holds the key as 32 hexadecimal digits and a line feed, mode 0600,
// owned by the process's user.

#ifndef USC_INSTALLATION_KEY_H
#define USC_INSTALLATION_KEY_H

#include <string>

#include "uscTextProtection.h"

inline constexpr unsigned kuscInstallationKeySize = 16;

// The key file's path as the setting gives it.
std::string uscInstallationKeyPath();

// Reads the installation's key into `key`. Without a key file: false, and
// no error; with `create` a new key is made first, with random bytes from
// the system, and written to a new file that no other process's key can
// replace (two processes that make one at once both end with the one that
// was written first). A key file that is a symbolic link, not a regular
// file of the process's user, or not a key is error 1003 with its path;
// one that cannot be made or read, the file layer's error.
bool uscReadInstallationKey(bool create, unsigned char key[kuscInstallationKeySize]);

#endif  // USC_INSTALLATION_KEY_H
