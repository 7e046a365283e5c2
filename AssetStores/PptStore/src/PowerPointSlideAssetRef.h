// CPowerPointSlideAssetRef: the stored reference of a slide picture, a
// record pack (upkPack.h) of three items, all required:
//
//   'PPII'  "Long"  the picture's reference number in the picture store
//   'PPIG'  "gUid"  the UID of the picture's record
//   'PPIN'  "UChr"  the picture's original name
//
// The stored bytes are exactly the pack in its stream byte order, from
// offset 0. Resolving inside a slide reopens the slide's presentation and
// finds the picture by its UID alone, so a picture that moved within the
// "Pictures" stream is still found; the slide given is taken as the
// picture's slide without a check.
//
// Operations answer 0 or 0x80000008 (0x80000001 for comparing
// references). Resolution opens a reader of its own, so references may be
// resolved on several threads at once; one reference belongs to one
// thread at a time.

#ifndef PPT_STORE_POWER_POINT_SLIDE_ASSET_REF_H
#define PPT_STORE_POWER_POINT_SLIDE_ASSET_REF_H

#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IDataStream.h"

// {7643DD0D-BE94-426E-B8F0-E2E2B4D074D4}: the slide picture store.
inline constexpr _GUID CLSID_PowerPointSlideAssetStore = {
    0x7643DD0D, 0xBE94, 0x426E, {0xB8, 0xF0, 0xE2, 0xE2, 0xB4, 0xD0, 0x74, 0xD4}};

class CPowerPointSlideAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPowerPointSlideAssetRef();
  ~CPowerPointSlideAssetRef() override;
  CPowerPointSlideAssetRef(const CPowerPointSlideAssetRef&) = delete;
  CPowerPointSlideAssetRef& operator=(const CPowerPointSlideAssetRef&) = delete;

  // A new reference in `*out` (one reference) of `source`: a slide
  // picture, or a stream holding a stored reference. 1; 0 with nothing
  // when the source is neither (error 51012), the picture cannot give its
  // name and identifiers, the stream holds no complete pack, or no object
  // can be made (error 1000).
  static int createInstance(IUnknown* source, IAssetRef** out);

  void OnFinalRelease() override;

  // ---- IAssetRef
  tResultCode saveToStream(IDataStream* stream);
  // The whole stream as the new pack when it is a record pack with all
  // three items; otherwise the old pack is kept.
  tResultCode loadFromStream(IDataStream* stream);
  // "PowerPoint <string 120>" and the stored name; the type text even when
  // the name is missing, with 0x80000008.
  tResultCode getDisplayString(unsigned short** type, unsigned short** name);
  // The picture inside the slide `container`.
  tResultCode getAccess(IAssetAccess* container, IAssetAccess** access);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** type, unsigned short** name) override;
  tResultCode getAccess(int mode, IAssetAccess* container, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

 private:
  int initialize(IUnknown* source);
  int initializeFromPicture(IUnknown* picture);

  unsigned char** m_pack = nullptr;
};

#endif  // PPT_STORE_POWER_POINT_SLIDE_ASSET_REF_H
