// CTagMetaBridge (TagMetaBridge.h): registration, the write option and the
// side-car's binary form; the side-cars are found, made, read and written
// by the frame (CPackSideCarBridge.h).

#include "TagMetaBridge.h"

#include "ComponentCategories.h"
#include "IAssetMetadata.h"
#include "OrvanModule.h"
#include "TagSideCarFormat.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorNoCollection = 507;

const _GUID kBridgeCategories[] = {CATID_AssetStoreModule};

// The options are needed to read the write option; a look-up for
// getExternalMetadata without creating leaves its error for the caller.
constexpr tPackSideCarKind kTagSideCars = {".tag", g_szMetadataTagFileName, ".tag", "VlAp", "tag", true, true};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CTagMetaBridge, CLSID_TagMetaBridge, "Orvan.Metadata.Velmora.1", "Orvan Velmora Metadata", 1,
                          kBridgeCategories)

CTagMetaBridge::CTagMetaBridge() : CPackSideCarBridge(kTagSideCars) {}

tResultCode CTagMetaBridge::showSetupDialog(int* changed) {
  if (changed) *changed = 0;
  return kcomSuccess;
}

tResultCode CTagMetaBridge::convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection** assets) {
  if (assets) *assets = nullptr;
  uerNoError(kErrorNoCollection);
  return kcomFailure;
}

// Read anew at every use; a missing or unreadable value is 0 and is not
// stored back, so the options keep only what an administrator set.
int CTagMetaBridge::writeOption() {
  IOptions* const settings = options();
  int has = 0;
  int value = kWriteExisting;
  if (!settings || settings->optionHasValue(OID_WriteMetadataModule, &has) != kcomSuccess || !has ||
      settings->getOptionIntegerValue(OID_WriteMetadataModule, &value) != kcomSuccess)
    return kWriteExisting;
  return value;
}

int CTagMetaBridge::readSideCarPack(IAssetAccess* sideCar, IPack** pack) { return tagReadSideCar(sideCar, pack); }

int CTagMetaBridge::writeSideCarPack(IPack* pack, IAssetAccess* sideCar) { return tagWriteSideCar(pack, sideCar); }
