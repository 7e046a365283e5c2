// CQuarkDDSAssetStore (QuarkDDSAssetStore.h): the field table and the
// plug-in and store operations. Its registration is with the plug-in's
// other components (QuarkServerStoreComponents.cpp).

#include "QuarkDDSAssetStore.h"

#include <iterator>

#include "CXString.h"
#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"

namespace {

constexpr unsigned kNameString = 101;

// Type codes: 0 string, 2 32-bit integer, 4 date.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPageNumber, 2, 0x02, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CQuarkDDSAssetStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CQuarkDDSAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CQuarkDDSAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CQuarkDDSAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CQuarkDDSAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CQuarkDDSAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CQuarkDDSAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CQuarkDDSAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

CQuarkDDSAssetStore::CQuarkDDSAssetStore() : CBaseAssetStore(std::size(kFields), kFields) {}

tResultCode CQuarkDDSAssetStore::getUIName(unsigned language, unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  CXString text = getModuleString(kNameString, language);
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CQuarkDDSAssetStore::showAboutDialog() { return kcomSuccess; }
