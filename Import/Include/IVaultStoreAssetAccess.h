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

// {8F4F24F7-91F4-4198-A7DE-8DE0E5EB675D}
inline constexpr _GUID IID_IVault_StoreAssetAcces3 = {
    0x8F4F24F7, 0x91F4, 0x4198, {0xA7, 0xDE, 0x8D, 0xE0, 0xE5, 0xEB, 0x67, 0x5D}};

class IVault_StoreAssetAcces3 : public IUnknown {
 public:
  // The folder path below the exclusive sub-folder; texts as above.
  virtual tResultCode getSubDirName(unsigned short** name) = 0;
  virtual tResultCode setSubDirName(unsigned short* name) = 0;

 protected:
  ~IVault_StoreAssetAcces3() = default;
};

// {1E095410-D64E-425F-8A21-7F90EE621B06}
inline constexpr _GUID IID_IVault_StoreAssetAcces4 = {
    0x1E095410, 0xD64E, 0x425F, {0x8A, 0x21, 0x7F, 0x90, 0xEE, 0x62, 0x1B, 0x06}};

class IVault_StoreAssetAcces4 : public IUnknown {
 public:
  // The top folder of the vault that may be bound to an exclusive catalog.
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
