// IAssetRef: one stored reference to an asset, made by the asset's store
// (IAssetStore::createAssetRef, IAssetStore3) and kept by the levels of an
// asset object; it saves itself to a stream and resolves back to an access.
// The asset-store manager itself does not call it.
//
// The slot order is the contract with plug-ins built apart. Result codes
// and texts as in IAssetAccess.h.

#ifndef I_ASSET_REF_H
#define I_ASSET_REF_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IDataStream;

// {0D60B510-592F-11D2-8F1A-0000C0E166DC}
inline constexpr _GUID IID_IAssetRef = {0x0D60B510, 0x592F, 0x11D2, {0x8F, 0x1A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// How strictly two references must agree to name the same asset; the
// meaning of each value lies with the store modules.
enum tAssetResolvingMode : int {};

class IAssetRef : public IUnknown {
 public:
  virtual tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) = 0;
  // The class ID of the store that made the reference.
  virtual tResultCode getAssetStoreCLSID(_GUID* classID) = 0;
  virtual tResultCode saveToStream(IDataStream* stream) = 0;
  virtual tResultCode loadFromStream(IDataStream* stream) = 0;
  // Two new texts that describe the reference to a user.
  virtual tResultCode getDisplayString(unsigned short** first, unsigned short** second) = 0;
  // The referenced asset; `hint` may be null.
  virtual tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) = 0;

 protected:
  ~IAssetRef() = default;
};

// {5C3E1A72-8D40-4B19-A6F2-3E7D90B1C485}
inline constexpr _GUID IID_IAssetRef4 = {0x5C3E1A72, 0x8D40, 0x4B19, {0xA6, 0xF2, 0x3E, 0x7D, 0x90, 0xB1, 0xC4, 0x85}};

// What a reference knows of the kind of asset it names.
class IAssetRef4 : public IUnknown {
 public:
  // The asset's type; NULL_GUID when the store knows none.
  virtual tResultCode getAssetType(_GUID* type) = 0;

 protected:
  ~IAssetRef4() = default;
};

// {9A17E4D3-26B5-4F08-8C91-D2E6F03A7B14}
inline constexpr _GUID IID_IAssetReferenceParts = {
    0x9A17E4D3, 0x26B5, 0x4F08, {0x8C, 0x91, 0xD2, 0xE6, 0xF0, 0x3A, 0x7B, 0x14}};

// A reference that also holds, embedded in its own bytes, what another
// store needs to find the same asset.
class IAssetReferenceParts : public IUnknown {
 public:
  // The embedded reference of the store `storeID`, new; fails when there is
  // none.
  virtual tResultCode getEmbeddedAssetRef(const _GUID& storeID, IAssetRef** ref) = 0;

 protected:
  ~IAssetReferenceParts() = default;
};

// {BD9E1155-8D6C-41EB-A27C-70D16A6EBC7F}
inline constexpr _GUID IID_IUnixFileAssetRef = {
    0xBD9E1155, 0x8D6C, 0x41EB, {0xA2, 0x7C, 0x70, 0xD1, 0x6A, 0x6E, 0xBC, 0x7F}};

// A reference of the POSIX file store: the file's path as text.
class IUnixFileAssetRef : public IUnknown {
 public:
  // The path as a new NUL-terminated UTF-16 text, freed by the caller with
  // uStringDispose (uStringUtils.h).
  virtual tResultCode getPathname(unsigned short** path) = 0;
  // Makes the reference one of `path` on this machine.
  virtual tResultCode setPathname(unsigned short* path) = 0;

 protected:
  ~IUnixFileAssetRef() = default;
};

// Answered by the references of a store's folders that can tell whether
// an asset lies inside them.
// {AAEC26FF-FE80-4CE3-A61A-15246D095FA9}
inline constexpr _GUID IID_IAssetRef3 = {
    0xAAEC26FF, 0xFE80, 0x4CE3, {0xA6, 0x1A, 0x15, 0x24, 0x6D, 0x09, 0x5F, 0xA9}};

class IAssetRef3 : public IUnknown {
 public:
  // *contained non-zero when the asset `other` names lies inside the folder
  // this reference names.
  virtual tResultCode containsAsset(IAssetRef* other, int* contained) = 0;

 protected:
  ~IAssetRef3() = default;
};

#endif  // I_ASSET_REF_H
