// The vault server's settings: the record, the options of the option store
// that hold it, and the plain functions that read and store them. Reading
// never fails: an option without a value, or one the store cannot give,
// reads as its default.

#ifndef VAULT_STORE_VAULT_SETTINGS_H
#define VAULT_STORE_VAULT_SETTINGS_H

#include "OrvanGUID.h"
#include "osFileSpec.h"

class IOptions;

// {19030DB0-53C4-11D3-9F12-0080AD783050} and on: integers as integer
// options, the folder and the manual sub-folder as string options.
inline constexpr _GUID OID_VaultFolder = {0x19030DB0, 0x53C4, 0x11D3, {0x9F, 0x12, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
inline constexpr _GUID OID_VaultActivateServer = {
    0x19030DB1, 0x53C4, 0x11D3, {0x9F, 0x12, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
inline constexpr _GUID OID_VaultSubFolderMode = {
    0x19030DB2, 0x53C4, 0x11D3, {0x9F, 0x12, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
inline constexpr _GUID OID_VaultAutoFolderDays = {
    0x19030DB3, 0x53C4, 0x11D3, {0x9F, 0x12, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
inline constexpr _GUID OID_VaultAutoFolderAssets = {
    0x19030DB4, 0x53C4, 0x11D3, {0x9F, 0x12, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
inline constexpr _GUID OID_VaultManualSubFolder = {
    0x19030DB5, 0x53C4, 0x11D3, {0x9F, 0x12, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
inline constexpr _GUID OID_VaultLimitVersions = {
    0x19030DB6, 0x53C4, 0x11D3, {0x9F, 0x12, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
inline constexpr _GUID OID_VaultNumVersions = {
    0x19030DB7, 0x53C4, 0x11D3, {0x9F, 0x12, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
inline constexpr _GUID OID_VaultKeepOldestVersion = {
    0x19030DB8, 0x53C4, 0x11D3, {0x9F, 0x12, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

// How new assets are spread over sub-folders.
enum tVaultSubFolderMode {
  kVaultFlat = 0,
  kVaultManualSubFolder = 1,
  kVaultSubFolderByDays = 2,
  kVaultSubFolderByCount = 3,
};

// The module's string resource of the default sub-folder name.
constexpr unsigned kVaultDefaultSubFolderResource = 101;

struct tServerSettings {
  CXString vaultFolderPath;  // asked for by SetServerSettings only
  osFileSpec vaultFolder;
  int vaultFolderValid = 0;
  int activateServer = 0;
  int subFolderMode = kVaultFlat;
  CXString manualSubFolder;
  int autoFolderDays = 7;
  int autoFolderAssets = 200;
  int limitVersions = 0;
  int numVersions = 7;
  int keepOldestVersion = 1;
};

int getBoolOption(IOptions* options, const _GUID& id, int defaultValue);
int getInt32Option(IOptions* options, const _GUID& id, int defaultValue);
// The string option, or the module's string resource `resourceId`.
CXString getStringOption(IOptions* options, const _GUID& id, unsigned int resourceId);
// The default sub-folder name (resource 101).
CXString vaultDefaultSubFolderName();
// Fails when the store cannot give the option.
int vfGetPrefVaultFolderPath(IOptions* options, const _GUID& id, CXString* path);
// Stores the path only when it (or its decomposed form) is a folder, as
// *isFolder tells; fails only when storing fails.
int vfSetPrefVaultFolderPath(IOptions* options, const _GUID& id, const CXString& path, int* isFolder);
int vfGetVaultFolder(IOptions* options, const _GUID& id, osFileSpec* folder, int* isFolder);

#endif  // VAULT_STORE_VAULT_SETTINGS_H
