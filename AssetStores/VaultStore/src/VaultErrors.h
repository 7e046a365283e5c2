// The errors the vault's server half records: the module's own numbers,
// whose texts are the module's string resources (resources/VaultStore.lproj),
// and the base library's numbers it shares with every module.

#ifndef VAULT_STORE_VAULT_ERRORS_H
#define VAULT_STORE_VAULT_ERRORS_H

class CXString;

// Module errors.
constexpr int kvErrCannotList = 5;  // also: a server stream closed under its user
constexpr int kvErrCannotDelete = 6;
constexpr int kvErrCannotCreateFile = 12;
constexpr int kvErrCannotCreateFolder = 13;
constexpr int kvErrNoWritePermission = 14;
constexpr int kvErrNotAFolder = 15;
constexpr int kvErrNoReadPermission = 16;
constexpr int kvErrNotActive = 17;
constexpr int kvErrNoAdminPermission = 18;
constexpr int kvErrOldClient = 22;

// Base library errors.
constexpr int kvLibErrOutOfMemory = 1000;
constexpr int kvLibErrRefused = 51012;

// Each records the error and returns 0, for the caller's success flag.
// `param` may be null; `systemError` is errno, kept as the native error.
int vaultError(int number, const CXString* param = nullptr);
int vaultSystemError(int number, const CXString* param, int systemError);
int vaultLibraryError(int number);

#endif  // VAULT_STORE_VAULT_ERRORS_H
