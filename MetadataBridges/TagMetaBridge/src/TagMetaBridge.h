// CTagMetaBridge: the metadata bridge that keeps an asset's catalog values
// in a binary side-car beside it (photo.jpg -> photo.jpg.tag, in the
// asset's side-car container) and a category's in " VelmoraMetadata.tag"
// in a folder the caller names. Each side-car is one metadata pack
// (CMetadataPackUtils.h) in stream byte order (TagSideCarFormat.h). The
// asset-store manager loads it by category, initialises it with itself as
// host and forwards every metadata read and write of a handling set that
// lists it; the class library's side-car walk asks it first, by class ID
// (CLSID_TagMetaBridge). What it does with side-cars is its frame's
// (CPackSideCarBridge.h).

#ifndef TAG_META_BRIDGE_H
#define TAG_META_BRIDGE_H

#include "COrvanObjectFactory.h"
#include "CPackSideCarBridge.h"

// {47B16A8B-CEA4-4CB0-B443-9D0F0CD409FB}: 0 write only into side-cars that
// exist, 1 also create missing ones, 2 never write or remove. Read, never
// written: a missing value is 0.
inline constexpr _GUID OID_WriteMetadataModule = {
    0x47B16A8B, 0xCEA4, 0x4CB0, {0xB4, 0x43, 0x9D, 0x0F, 0x0C, 0xD4, 0x09, 0xFB}};

// The name of a folder's category side-car; the leading blank is part of it.
inline constexpr char g_szMetadataTagFileName[] = " VelmoraMetadata.tag";

class CTagMetaBridge : public CPackSideCarBridge {
  ORVAN_DECLARE_CREATABLE(CTagMetaBridge)

 public:
  CTagMetaBridge();

  // Shows nothing: sets *changed to 0 and answers 0.
  tResultCode showSetupDialog(int* changed) override;
  // A bridge holds no assets to list: module error 507, 0x80000008.
  tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) override;

 protected:
  int readSideCarPack(IAssetAccess* sideCar, IPack** pack) override;
  int writeSideCarPack(IPack* pack, IAssetAccess* sideCar) override;
  int writeOption() override;
};

#endif  // TAG_META_BRIDGE_H
