// CSCORMAssetRef: the stored reference to an item of a SCORM package, one
// level of an asset reference: the level above names the package through
// its own store, this one the item. Its stored bytes are one record pack
// in stream byte order, written from position 0 with the stream's size set
// to the pack's:
//   'SCPT' UTF-16 text  the item's package-relative path (maybe empty)
//   'SCID' UTF-16 text  the item's identifier (maybe empty)
//   'SCTP' 32-bit       the item's kind (tSCORMType)
// A pack is a reference only with all three. Resolving makes the item
// again inside the package the caller hands in.
//
// Operations answer 0 or 0x80000008; isSameAsset 0x80000001.

#ifndef SCORM_STORE_SCORM_ASSET_REF_H
#define SCORM_STORE_SCORM_ASSET_REF_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IArchiveAssetStore.h"
#include "IAssetRef.h"
#include "IDataStream.h"
#include "ScormInfo.h"

// {81075DBA-3880-47D1-B120-EB1227254A4F}
inline constexpr _GUID CLSID_SCORMAssetStore = {
    0x81075DBA, 0x3880, 0x47D1, {0xB1, 0x20, 0xEB, 0x12, 0x27, 0x25, 0x4A, 0x4F}};

// The asset type of an item kind: the page type for files and pages, the
// embedded-media type for images, NULL_GUID for every other kind.
_GUID scormAssetTypeOf(tSCORMType kind);

class CSCORMAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CSCORMAssetRef();
  ~CSCORMAssetRef() override;
  CSCORMAssetRef(const CSCORMAssetRef&) = delete;
  CSCORMAssetRef& operator=(const CSCORMAssetRef&) = delete;
  void OnFinalRelease() override;

  // A new reference to `source`, an item (its pack is made) or a stream
  // holding stored reference bytes, handed out as IAssetRef; 1, or 0 (error
  // 1000 when memory runs short).
  static int createInstance(IUnknown* source, IArchiveAssetStore* archive, IAssetRef** out);
  // The same of a stream holding stored reference bytes.
  static int createInstance(IDataStream* stream, IArchiveAssetStore* archive, IAssetRef** out);

  // 1 when the pack is made or loaded and the archive store kept.
  int initialize(IUnknown* source, IArchiveAssetStore* archive);
  int initialize(IDataStream* stream, IArchiveAssetStore* archive);

  tResultCode saveToStream(IDataStream* stream);
  // Takes the stream's pack only when it is a reference; otherwise the
  // reference keeps what it had.
  tResultCode loadFromStream(IDataStream* stream);
  // The module's string 200, and the path, or the identifier for an item
  // without a path.
  tResultCode getDisplayString(unsigned short** first, unsigned short** second);
  // The item inside the package `host`; the mode is not used.
  tResultCode getAccess(IAssetAccess* host, IAssetAccess** out);
  tResultCode getAssetType(_GUID* type);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef4, IAssetRef4)
  tResultCode getAssetType(_GUID* type) override;
  ORVAN_END_INTERFACE_PART(IAssetRef4)

 private:
  // A new reference readied by `init`, handed out.
  template <class Init>
  static int create(const Init& init, IAssetRef** out);
  // The pack of an item; 0 when it is no item or an item cannot be stored.
  int initializeFromItem(IUnknown* source);
  // Keeps the archive store; 0 without one.
  int keepArchive(IArchiveAssetStore* archive);
  // The kind stored, 0 without one.
  tSCORMType storedType() const;

  unsigned char** m_pack = nullptr;
  CInterfacePtr<IArchiveAssetStore> m_archive;
};

#endif  // SCORM_STORE_SCORM_ASSET_REF_H
