// IVault_StoreAssetAccess: what an access of the versioned vault store
// tells of the asset it stands for. The cataloger only asks whether an
// access has it: a vault asset lies one folder deeper than its container;
// the pixel converter asks whose machine its server is (with the second
// name of IVault_StoreAssetAcces2, an identifier of this system's own).

#ifndef I_VAULT_STORE_ASSET_ACCESS_H
#define I_VAULT_STORE_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

// {6E3B2F80-41C7-4D55-9A0E-7C25D81B3F46}
inline constexpr _GUID IID_IVault_StoreAssetAccess = {
    0x6E3B2F80, 0x41C7, 0x4D55, {0x9A, 0x0E, 0x7C, 0x25, 0xD8, 0x1B, 0x3F, 0x46}};

class IVault_StoreAssetAccess : public IUnknown {
 public:
  // Texts are new UTF-16 strings that the caller frees.
  virtual tResultCode getServerName(unsigned short** name) = 0;
  virtual tResultCode getUserName(unsigned short** name) = 0;
  virtual tResultCode getAssetName(unsigned short** name) = 0;
  virtual tResultCode getVersion(u32* version) = 0;
  virtual tResultCode setServerName(unsigned short* name) = 0;
  virtual tResultCode setUserName(unsigned short* name) = 0;
  virtual tResultCode setAssetName(unsigned short* name) = 0;
  virtual tResultCode setVersion(u32 version) = 0;
  virtual tResultCode getMaxVersion(u32* version) = 0;

 protected:
  ~IVault_StoreAssetAccess() = default;
};

// {9A1F8E17-AB2D-45EE-96C6-F9CF565F6058}
inline constexpr _GUID IID_IVault_StoreAssetAcces2 = {
    0x9A1F8E17, 0xAB2D, 0x45EE, {0x96, 0xC6, 0xF9, 0xCF, 0x56, 0x5F, 0x60, 0x58}};

class IVault_StoreAssetAcces2 : public IUnknown {
 public:
  // Another name of the vault's server, as a new UTF-16 string that the
  // caller frees.
  virtual tResultCode getAlternateServerName(unsigned short** name) = 0;

 protected:
  ~IVault_StoreAssetAcces2() = default;
};

// The vault folders an asset lies in: its sub-folder and its exclusive
// sub-folder, empty when it has none. Texts are new UTF-16 strings that the
// caller frees; the setters copy theirs.

// {17B96F6F-F9D1-47C2-912E-5B2B2E540EC5}
inline constexpr _GUID IID_IVault_StoreAssetAcces3 = {
    0x17B96F6F, 0xF9D1, 0x47C2, {0x91, 0x2E, 0x5B, 0x2B, 0x2E, 0x54, 0x0E, 0xC5}};

class IVault_StoreAssetAcces3 : public IUnknown {
 public:
  virtual tResultCode getSubDirName(unsigned short** name) = 0;
  virtual tResultCode setSubDirName(unsigned short* name) = 0;

 protected:
  ~IVault_StoreAssetAcces3() = default;
};

// {854AB8DB-896A-4847-94D0-AC1056C43BD2}
inline constexpr _GUID IID_IVault_StoreAssetAcces4 = {
    0x854AB8DB, 0x896A, 0x4847, {0x94, 0xD0, 0xAC, 0x10, 0x56, 0xC4, 0x3B, 0xD2}};

class IVault_StoreAssetAcces4 : public IUnknown {
 public:
  virtual tResultCode getExclusiveSubDirName(unsigned short** name) = 0;
  virtual tResultCode setExclusiveSubDirName(unsigned short* name) = 0;

 protected:
  ~IVault_StoreAssetAcces4() = default;
};

// {93BDE817-A012-40B0-A906-7A36BEC154E6}
inline constexpr _GUID IID_IVault_StoreAssetAcces5 = {
    0x93BDE817, 0xA012, 0x40B0, {0xA9, 0x06, 0x7A, 0x36, 0xBE, 0xC1, 0x54, 0xE6}};

class IAssetParser;

class IVault_StoreAssetAcces5 : public IUnknown {
 public:
  // A parser over the item's members; `flags` travel to the server.
  virtual tResultCode openAssetParser(int flags, IAssetParser** parser) = 0;

 protected:
  ~IVault_StoreAssetAcces5() = default;
};

#endif  // I_VAULT_STORE_ASSET_ACCESS_H
