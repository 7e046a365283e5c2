// CXmpSidecarBridge (XmpSidecarBridge.h): registration, the side-car kind
// and the naming.

#include "XmpSidecarBridge.h"

#include <new>

#include "ComponentCategories.h"
#include "IAssetMetadata.h"
#include "OrvanModule.h"

namespace {

constexpr char kEnding[] = ".xmp";

// The longer signature has 10 bytes but 11 are required, so a file holding just <x:xmpmeta is
// refused.
const CFilterSideCarBridge::tSideCarKind kXmpSideCar = {kEnding, 11, {"<x:xmpmeta", "<?xpacket"}, "xmp"};

const _GUID kBridgeCategories[] = {CATID_AssetStoreModule};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CXmpSidecarBridge, CLSID_XmpSidecarBridge, "Orvan.Metadata.XMP.1", "Orvan XMP Metadata", 1,
                          kBridgeCategories)

CXmpSidecarBridge::CXmpSidecarBridge() : CFilterSideCarBridge(kXmpSideCar) {}

int CXmpSidecarBridge::sideCarNameOf(const CXString& name, CXString* sideCarName) {
  const CXString ending(kEnding);
  // Without this, photo.xmp would be named as its own side-car.
  if (name.endsWith(ending, kStringCompareIgnoreCase)) return 0;
  // The last extension is replaced: photo.jpg gives photo.xmp and a.b.jpg gives a.b.xmp, while a
  // name without a dot just gains the ending.
  const int32 dot = name.lastIndexOf('.');
  *sideCarName = (dot < 0 ? name : name.substring(0, u32(dot))) + ending;
  return 1;
}
