// IVault_StoreAssetRef and its extensions: the names a saved reference of
// the versioned vault store holds (a server, a user, folders and an asset;
// never a version). Texts handed out are new UTF-16 strings that the caller
// frees.

#ifndef I_VAULT_STORE_ASSET_REF_H
#define I_VAULT_STORE_ASSET_REF_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

// {E4D6F95C-1CA9-414B-9DAE-EE1294F04122}
inline constexpr _GUID IID_IVault_StoreAssetRef = {
    0xE4D6F95C, 0x1CA9, 0x414B, {0x9D, 0xAE, 0xEE, 0x12, 0x94, 0xF0, 0x41, 0x22}};

class IVault_StoreAssetRef : public IUnknown {
 public:
  virtual tResultCode getServerName(unsigned short** name) = 0;
  virtual tResultCode getUserName(unsigned short** name) = 0;
  virtual tResultCode getAssetName(unsigned short** name) = 0;
  virtual tResultCode setServerName(unsigned short* name) = 0;
  virtual tResultCode setUserName(unsigned short* name) = 0;
  virtual tResultCode setAssetName(unsigned short* name) = 0;

 protected:
  ~IVault_StoreAssetRef() = default;
};

// {A1997A06-001B-4165-9584-E60611B8BDBE}
inline constexpr _GUID IID_IVault_StoreAssetRef2 = {
    0xA1997A06, 0x001B, 0x4165, {0x95, 0x84, 0xE6, 0x06, 0x11, 0xB8, 0xBD, 0xBE}};

class IVault_StoreAssetRef2 : public IUnknown {
 public:
  virtual tResultCode getAlternateServerName(unsigned short** name) = 0;
  virtual tResultCode setAlternateServerName(unsigned short* name) = 0;

 protected:
  ~IVault_StoreAssetRef2() = default;
};

// {DAA383BA-2A92-479A-A4E3-468603BA943F}
inline constexpr _GUID IID_IVault_StoreAssetRef3 = {
    0xDAA383BA, 0x2A92, 0x479A, {0xA4, 0xE3, 0x46, 0x86, 0x03, 0xBA, 0x94, 0x3F}};

class IVault_StoreAssetRef3 : public IUnknown {
 public:
  virtual tResultCode getSubDirName(unsigned short** name) = 0;
  virtual tResultCode setSubDirName(unsigned short* name) = 0;

 protected:
  ~IVault_StoreAssetRef3() = default;
};

// {FBDC7E8D-6F86-42AC-B50B-4751D62C353F}
inline constexpr _GUID IID_IVault_StoreAssetRef4 = {
    0xFBDC7E8D, 0x6F86, 0x42AC, {0xB5, 0x0B, 0x47, 0x51, 0xD6, 0x2C, 0x35, 0x3F}};

class IVault_StoreAssetRef4 : public IUnknown {
 public:
  virtual tResultCode getExclusiveSubDirName(unsigned short** name) = 0;
  virtual tResultCode setExclusiveSubDirName(unsigned short* name) = 0;

 protected:
  ~IVault_StoreAssetRef4() = default;
};

#endif  // I_VAULT_STORE_ASSET_REF_H
