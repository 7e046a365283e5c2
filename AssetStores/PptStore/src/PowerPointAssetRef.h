// CPowerPointAssetRef: the stored reference of an asset of the PowerPoint
// store, a record pack (upkPack.h) of two 32-bit "Long" items:
//
//   'SlID'  the slide ID (-1: the whole presentation)
//   'SlIX'  the slide's position in the slide list, 1 for the first
//
// The stored bytes are exactly the pack in its stream byte order, from
// offset 0. Resolving looks the ID up in the presentation file, so the
// reference still finds a slide that was moved; the stored position is
// only a hint.
//
// Operations answer 0 or 0x80000008 (0x80000001 for comparing
// references); module errors 7 (an unusable reference, a slide not found),
// 19 (save failed), 20 (load failed); 51012 for the display strings of an
// empty reference. One thread at a time.

#ifndef PPT_STORE_POWER_POINT_ASSET_REF_H
#define PPT_STORE_POWER_POINT_ASSET_REF_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CSlide.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IPowerPointAssetRef.h"
#include "intf_IOptions.h"

class CPowerPointAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPowerPointAssetRef();
  ~CPowerPointAssetRef() override;
  CPowerPointAssetRef(const CPowerPointAssetRef&) = delete;
  CPowerPointAssetRef& operator=(const CPowerPointAssetRef&) = delete;

  // Keeps the module options and the manager that resolved accesses get.
  void initialize(IOptions* options, IAssetStoreMgr* manager);
  void OnFinalRelease() override;

  // ---- IPowerPointAssetRef
  // 0x80000008 when either item is missing or no "Long" (a bad 'SlID'
  // leaves `slide` untouched).
  tResultCode getSlide(CSlide* slide);
  // A new pack with 'SlID' then 'SlIX'; without it the reference is empty.
  tResultCode setSlide(const CSlide& slide);

  // ---- IAssetRef
  tResultCode saveToStream(IDataStream* stream);
  // The whole stream as the new pack; a stream that is no readable record
  // pack keeps the old one.
  tResultCode loadFromStream(IDataStream* stream);
  // String 103, and string 116 with the stored position.
  tResultCode getDisplayString(unsigned short** first, unsigned short** second);
  // The slide in the presentation `host`: -1 gives the presentation
  // without reading the file, an ID of 1 or more is looked up in it.
  tResultCode getAccess(IAssetAccess* host, IAssetAccess** access);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

  ORVAN_BEGIN_INTERFACE_PART(IPowerPointAssetRef, IPowerPointAssetRef)
  tResultCode getSlide(CSlide* slide) override;
  tResultCode setSlide(CSlide slide) override;
  ORVAN_END_INTERFACE_PART(IPowerPointAssetRef)

 private:
  // The slide ID's position found in the presentation file.
  static int findSlideIndex(IAssetAccess* host, long slideId, long* index);

  unsigned char** m_pack = nullptr;
  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // PPT_STORE_POWER_POINT_ASSET_REF_H
