// The plug-in's creatable components, registered here together: each
// line below is one component's class ID, ProgID, description and
// categories, whose factory the module glue hands to the component
// registry.

#include "ComponentCategories.h"
#include "QuarkDDSAssetStore.h"
#include "QuarkDDSProcessor.h"
#include "QuarkDdsImport.h"

namespace {

const _GUID kAssetStoreCategories[] = {CATID_AssetStoreModule};
const _GUID kFilterCategories[] = {CATID_FilterModule};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CQuarkDDSAssetStore, CLSID_QuarkDDSAssetStore, "Orvan.AssetStore.QuarkDDS.1",
                          "Orvan QuarkDDS AssetStore", 1, kAssetStoreCategories)
ORVAN_IMPLEMENT_CREATABLE(CQuarkDdsImport, CLSID_QuarkDdsImport, "Orvan.Filter.QuarkDDS.1", "Orvan QuarkDDS Filter", 1,
                          kFilterCategories)
ORVAN_IMPLEMENT_CREATABLE(CQuarkDDSProcessor, CLSID_QuarkDDSProcessor, "Orvan.AssetStore.QuarkDDSProcessor.1",
                          "Orvan Quark DDS Processor", 1, kAssetStoreCategories)
