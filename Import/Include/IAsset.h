// IAsset to IAsset5: an asset described independently of any store, as
// levels of asset references (IAssetRef.h). Level 0 names the outermost
// container, each further level an asset inside the asset of the level
// before, and the last level the asset itself; a level may hold several
// references to the same thing made by different stores. The asset-store
// manager makes such objects (IAssetStoreMgr::createAsset); they travel as
// a reference-list pack: one record {'ClID' store class ID, 'Levl' level,
// 'ATyp' asset type (optional), 'Data' the reference's bytes} per
// reference, ordered by level.
//
// The slot order is the contract with plug-ins built apart. Every
// operation answers 0 or 0x80000008 unless noted; interfaces handed out
// carry one reference.

#ifndef I_ASSET_H
#define I_ASSET_H

#include "IAssetRef.h"
#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetTag;
class IDataStream;
class IDOMDocument;
class IDOMNode;

// {0D60B511-592F-11D2-8F1A-0000C0E166DC}
inline constexpr _GUID IID_IAsset = {0x0D60B511, 0x592F, 0x11D2, {0x8F, 0x1A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {3E0B6C21-5F7A-4D8E-9B13-A27C4E60D581}
inline constexpr _GUID IID_IAsset2 = {0x3E0B6C21, 0x5F7A, 0x4D8E, {0x9B, 0x13, 0xA2, 0x7C, 0x4E, 0x60, 0xD5, 0x81}};
// {3E0B6C22-5F7A-4D8E-9B13-A27C4E60D581}
inline constexpr _GUID IID_IAsset3 = {0x3E0B6C22, 0x5F7A, 0x4D8E, {0x9B, 0x13, 0xA2, 0x7C, 0x4E, 0x60, 0xD5, 0x81}};
// {3E0B6C23-5F7A-4D8E-9B13-A27C4E60D581}
inline constexpr _GUID IID_IAsset4 = {0x3E0B6C23, 0x5F7A, 0x4D8E, {0x9B, 0x13, 0xA2, 0x7C, 0x4E, 0x60, 0xD5, 0x81}};
// {3E0B6C24-5F7A-4D8E-9B13-A27C4E60D581}
inline constexpr _GUID IID_IAsset5 = {0x3E0B6C24, 0x5F7A, 0x4D8E, {0x9B, 0x13, 0xA2, 0x7C, 0x4E, 0x60, 0xD5, 0x81}};

// The flags of IAsset::getAccess.
enum : int {
  // Handed to each reference's getAccess.
  kAssetAccessReferenceFlag = 1,
  // A client may ask its server for the access.
  kAssetAccessAskServer = 2,
};

class IAsset : public IUnknown {
 public:
  // The reference-list pack, rebuilt from the levels, as the stream's
  // whole contents.
  virtual tResultCode saveToStream(IDataStream* stream) = 0;
  virtual tResultCode loadFromStream(IDataStream* stream) = 0;
  // Whether both resolve to the same asset (the accesses decide); mode 2
  // is not provided (0x80000001).
  virtual tResultCode isSameAsset(IAsset* other, tAssetResolvingMode mode, int* same) = 0;
  // The asset's access, resolved level by level (the flags above).
  virtual tResultCode getAccess(int flags, IAssetAccess** access) = 0;
  // The levels that describe `access`, made by the active stores.
  virtual tResultCode setAccess(IAssetAccess* access) = 0;
  // Joins `ref` to level 0, which it creates when there is none.
  virtual tResultCode addAssetRef(IAssetRef* ref) = 0;
  virtual tResultCode countAssetRefLevels(unsigned* count) = 0;
  virtual tResultCode countAssetRefs(unsigned level, unsigned* count) = 0;
  virtual tResultCode getIndAssetRef(unsigned level, unsigned index, IAssetRef** ref) = 0;

 protected:
  ~IAsset() = default;
};

// The DOM form: that of the reference-list pack; one reference is the DOM
// form of its record.
class IAsset2 : public IUnknown {
 public:
  virtual tResultCode saveToNewDOMNode(IDOMDocument* document, IDOMNode** node) = 0;
  virtual tResultCode saveIndAssetRefToNewDOMNode(unsigned level, unsigned index, IDOMDocument* document,
                                                  IDOMNode** node) = 0;
  virtual tResultCode loadFromDOMNode(IDOMNode* node) = 0;
  // Replaces the index-th reference of `level` by the one of `node`.
  virtual tResultCode loadIndAssetRefFromDOMNode(unsigned level, unsigned index, IDOMNode* node) = 0;

 protected:
  ~IAsset2() = default;
};

class IAsset3 : public IUnknown {
 public:
  // `flag` reaches IAssetStore3::createAssetRef of the stores.
  virtual tResultCode setAccess(IAssetAccess* access, int flag) = 0;

 protected:
  ~IAsset3() = default;
};

class IAsset4 : public IUnknown {
 public:
  // The asset saved as one more level below the levels of `container`
  // (null: as IAsset::saveToStream).
  virtual tResultCode saveToStream(IAsset* container, IDataStream* stream) = 0;
  // As IAsset::saveToStream; the tag is not used.
  virtual tResultCode saveToStream(IAssetTag* tag, IDataStream* stream) = 0;

 protected:
  ~IAsset4() = default;
};

class IAsset5 : public IUnknown {
 public:
  // Takes nothing from the tag yet: answers 0 and changes nothing.
  virtual tResultCode loadFromAssetTag(IAssetTag* tag) = 0;

 protected:
  ~IAsset5() = default;
};

#endif  // I_ASSET_H
