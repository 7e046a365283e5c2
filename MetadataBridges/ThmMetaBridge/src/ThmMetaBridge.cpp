// CThmMetaBridge (ThmMetaBridge.h): registration, the companion kind, the
// naming and the refused write.

#include "ThmMetaBridge.h"

#include <cstring>
#include <new>

#include "ComponentCategories.h"
#include "IAssetMetadata.h"
#include "OrvanModule.h"
#include "SideCarAssets.h"
#include "uStringUtils.h"

namespace {

constexpr char kEnding[] = ".THM";

// A JPEG start-of-image marker and the first byte of the next marker. A new
// companion's extension is given without its dot: stores add the dot to the
// extension themselves, and would name it IMG_0001.THM..THM otherwise.
const CFilterSideCarBridge::tSideCarKind kThmCompanion = {kEnding, 3, {"\xFF\xD8\xFF", {}}, "THM"};

const _GUID kBridgeCategories[] = {CATID_AssetStoreModule};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CThmMetaBridge, CLSID_ThmMetaBridge, "Orvan.Metadata.CanonRaw.1", "Orvan CanonRaw Metadata",
                          1, kBridgeCategories)

bool replaceExtensionUString(unsigned short* name, const char* extension) {
  const size_t length = uStringLength(name);
  const size_t count = std::strlen(extension);
  if (count >= length) return false;
  for (size_t i = 0; i < count; ++i) name[length - count + i] = static_cast<unsigned char>(extension[i]);
  return true;
}

CThmMetaBridge::CThmMetaBridge() : CFilterSideCarBridge(kThmCompanion) {}

tResultCode CThmMetaBridge::writeAssetInformation(void*, unsigned, int, IAssetInformation*, IAssetAccess*) {
  return kcomNotImplemented;
}

int CThmMetaBridge::sideCarNameOf(const CXString& name, CXString* sideCarName) {
  const CSideCarText units(name);
  if (!units.get() || !replaceExtensionUString(units.get(), kEnding)) return 0;
  *sideCarName = CXString(units.get());
  return 1;
}
