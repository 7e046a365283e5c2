// IAssetStore and its kin: what asset stores, asset processors and metadata
// bridges answer to the asset-store manager (IAssetStoreMgr.h), which loads
// every module of CATID_AssetStoreModule and uses whichever of these
// interfaces a module answers. A module's role is not declared; the manager
// gives each module its active flags per asset-handling set.
//
// The slot order is the contract with plug-ins built apart. Every operation
// returns a result code: 0 success, 1 a negative answer where noted,
// 0x80000001 not implemented, other values with the top bit set failures;
// where noted, 0 answers yes and anything else no. Interfaces handed out
// carry one reference; texts are UTF-16, freed by the receiver.

#ifndef I_ASSET_STORE_H
#define I_ASSET_STORE_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetAccessCollection;
class IAssetInformation;
class IAssetParser;
class IAssetRef;
class IDataStream;

// {AA909780-4644-11D2-8F00-0000C0E166DC}
inline constexpr _GUID IID_IAssetStore = {0xAA909780, 0x4644, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {EDFB5500-03B6-4EAA-AF76-12611A151FC3}
inline constexpr _GUID IID_IAssetStore2 = {
    0xEDFB5500, 0x03B6, 0x4EAA, {0xAF, 0x76, 0x12, 0x61, 0x1A, 0x15, 0x1F, 0xC3}};
// {25FB7558-CDEC-4E19-93E5-804D19D830DC}
inline constexpr _GUID IID_IAssetStore3 = {
    0x25FB7558, 0xCDEC, 0x4E19, {0x93, 0xE5, 0x80, 0x4D, 0x19, 0xD8, 0x30, 0xDC}};
// {DB816200-F348-11D3-9F9C-0080AD783050}
inline constexpr _GUID IID_IAssetStoreInAsset = {
    0xDB816200, 0xF348, 0x11D3, {0x9F, 0x9C, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {5F9D9441-EFCA-11D5-B5EB-0050BAEBA6C7}
inline constexpr _GUID IID_IAssetStoreInAsset2 = {
    0x5F9D9441, 0xEFCA, 0x11D5, {0xB5, 0xEB, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {C8D19083-20F7-4E14-8A65-4BFA51287A65}
inline constexpr _GUID IID_IAssetStoreBundle = {
    0xC8D19083, 0x20F7, 0x4E14, {0x8A, 0x65, 0x4B, 0xFA, 0x51, 0x28, 0x7A, 0x65}};

// The stores and processors whose class IDs the manager's rules name.
// {117F9D51-F36C-11D3-9ADC-0080AD783086}
inline constexpr _GUID CLSID_UrlStore = {0x117F9D51, 0xF36C, 0x11D3, {0x9A, 0xDC, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x86}};
// {3BAA1935-C9C6-11D4-83E8-0080AD78309D}
inline constexpr _GUID CLSID_ZipStore = {0x3BAA1935, 0xC9C6, 0x11D4, {0x83, 0xE8, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x9D}};
// {FCD43330-CD7C-11D2-8FA2-0000C0E166DC}
inline constexpr _GUID CLSID_OpiConverter = {
    0xFCD43330, 0xCD7C, 0x11D2, {0x8F, 0xA2, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {5B9E8EC0-CCC7-11D2-8FA0-0000C0E166DC}
inline constexpr _GUID CLSID_DcsConverter = {
    0x5B9E8EC0, 0xCCC7, 0x11D2, {0x8F, 0xA0, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {7E3D5AA0-4FDE-11D3-9F0D-0080AD783050}
inline constexpr _GUID CLSID_Vault_Store = {
    0x7E3D5AA0, 0x4FDE, 0x11D3, {0x9F, 0x0D, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {A5298D51-4643-11D2-8F00-0000C0E166DC}
inline constexpr _GUID CLSID_MacFileStore = {
    0xA5298D51, 0x4643, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {E187FB27-635D-46FE-B601-510C7226ABDB}
inline constexpr _GUID CLSID_MultiPlatformFileStore = {
    0xE187FB27, 0x635D, 0x46FE, {0xB6, 0x01, 0x51, 0x0C, 0x72, 0x26, 0xAB, 0xDB}};
// {C22551B1-11F7-11D4-9FC6-0080AD783050}
inline constexpr _GUID CLSID_PosixFileStore = {
    0xC22551B1, 0x11F7, 0x11D4, {0x9F, 0xC6, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {A5298D50-4643-11D2-8F00-0000C0E166DC}
inline constexpr _GUID CLSID_WindowsFileStore = {
    0xA5298D50, 0x4643, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class IAssetStore : public IUnknown {
 public:
  virtual tResultCode countSupportedRelations(unsigned int* count) = 0;
  virtual tResultCode getIndSupportedRelation(unsigned int index, _GUID* relation) = 0;
  virtual tResultCode getRelationNames(_GUID relation, unsigned int language, unsigned short** name,
                                       unsigned short** inverseName) = 0;
  // Called for every active store for every asset: any failure ends the
  // manager's walk, so a store answers 0 for an asset it adds nothing to.
  virtual tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* info) = 0;
  virtual tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref) = 0;
  virtual tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) = 0;
  // A new, empty access of `kind` (the POSIX file store:
  // IID_IUnixFileAssetAccess, flags 0) whose path the caller sets.
  virtual tResultCode createAssetAccess(_GUID kind, unsigned int flags, IAssetAccess** access) = 0;
  // The store's own chooser; success hands out the chosen asset(s).
  virtual tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess** access) = 0;
  virtual tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                              IAssetAccessCollection** assets) = 0;
  // 0: the store can browse with these flags.
  virtual tResultCode canBrowseForAsset(unsigned int flags) = 0;
  virtual tResultCode canBrowseForMultipleAssets(unsigned int flags) = 0;
  // A new writable temporary asset, which the caller fills with copyFrom
  // and deletes when that fails.
  virtual tResultCode createTempAssetAccess(IAssetAccess* source, _GUID kind, IAssetAccess** temporary) = 0;
  virtual tResultCode canCreateAssetRef() = 0;
  // Success with a non-zero *can: the store understands `object`.
  virtual tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) = 0;
  virtual tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) = 0;
  // 0x80000001: nothing to write.
  virtual tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* access) = 0;

 protected:
  ~IAssetStore() = default;
};

// Preferred over IAssetStore::browseForAsset when the manager's caller
// passed the extra argument, which the store receives unchanged.
class IAssetStore2 : public IUnknown {
 public:
  virtual tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, int* argument,
                                     IAssetAccess** access) = 0;

 protected:
  ~IAssetStore2() = default;
};

class IAssetStore3 : public IUnknown {
 public:
  virtual tResultCode createAssetRef(IAssetAccess* access, int mode, IAssetRef** ref) = 0;

 protected:
  ~IAssetStore3() = default;
};

// Stores that reach assets inside other assets (archives, documents with
// pages, packages).
class IAssetStoreInAsset : public IUnknown {
 public:
  virtual tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** container) = 0;
  // Browses inside `container`; a non-zero *stop ends the browse with the
  // container itself as the result.
  virtual tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess* container, int* stop,
                                     IAssetAccess** access) = 0;
  virtual tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt, IAssetAccess* container,
                                              int* stop, IAssetAccessCollection** assets) = 0;
  // 0: the store can browse inside this container.
  virtual tResultCode canBrowseForAsset(unsigned int flags, IAssetAccess* container) = 0;
  virtual tResultCode canBrowseForMultipleAssets(unsigned int flags, IAssetAccess* container) = 0;
  // `container` arrives wrapped as a single-type asset.
  virtual tResultCode openAssetParser(IAssetAccess* container, IAssetParser** parser) = 0;

 protected:
  ~IAssetStoreInAsset() = default;
};

class IAssetStoreInAsset2 : public IUnknown {
 public:
  // Success with a non-zero *can: the manager clears bit 2 of the browse
  // flags.
  virtual tResultCode canWriteAsset(int* can) = 0;

 protected:
  ~IAssetStoreInAsset2() = default;
};

// Asked for Macintosh bundles and SCORM packages.
class IAssetStoreBundle : public IUnknown {
 public:
  virtual tResultCode openAssetParser(IAssetAccess* bundle, IAssetParser** parser) = 0;

 protected:
  ~IAssetStoreBundle() = default;
};

#endif  // I_ASSET_STORE_H
