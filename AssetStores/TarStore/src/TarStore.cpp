// CTarStore (TarStore.h): registration, the plug-in and store operations,
// the module options and the store's field table. The description of
// entries and archives is in TarAssetInformation.cpp.

#include "TarStore.h"

#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "TarAssetParser.h"
#include "TarAssetRef.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kNameString = 100;
constexpr tMultiByteEncoding kDefaultEncoding = 20200;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer;
// interpretation 4 is a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
};

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CTarStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CTarStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CTarStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CTarStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CTarStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CTarStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CTarStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CTarStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CTarStore, CLSID_TarStore, "Orvan.AssetStore.Tar.1", "Orvan Tape Archive AssetStore", 1,
                          kStoreCategories)

CTarStore::CTarStore() : CBaseAssetStore(sizeof kFields / sizeof kFields[0], kFields) {}

tResultCode CTarStore::getUIName(unsigned language, unsigned short** name) {
  CXString text = getModuleString(kNameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CTarStore::showAboutDialog() { return kcomSuccess; }

tResultCode CTarStore::hasSetup() { return updGetProductHasUI() ? kcomSuccess : 1; }

tMultiByteEncoding CTarStore::loadSettings() {
  IOptions* const options = this->options();
  int has = 0;
  int value = 0;
  if (options && options->optionHasValue(ktarOptionEncoding, &has) == kcomSuccess && has &&
      options->getOptionIntegerValue(ktarOptionEncoding, &value) == kcomSuccess) {
    return tMultiByteEncoding(value);
  }
  return kDefaultEncoding;
}

tResultCode CTarStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  return CTarAssetRef::createAssetRef(stream, loadSettings(), out);
}

tResultCode CTarStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) {
  *out = nullptr;
  *host = nullptr;
  const CInterfacePtr<IAssetAccessInAsset> inAsset = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> archive;
  CInterfacePtr<IAssetRef> ref;
  if (!partOf<ITarAssetAccess>(access, IID_ITarAssetAccess) || !inAsset ||
      inAsset->getHostAssetAccess(&archive) != kcomSuccess || !archive ||
      CTarAssetRef::createAssetRef(access, loadSettings(), &ref) != kcomSuccess) {
    return kcomFailure;
  }
  *out = ref.detach();
  *host = archive.detach();
  return kcomSuccess;
}

tResultCode CTarStore::openAssetParser(IAssetAccess* archive, IAssetParser** parser) {
  return CTarAssetParser::createAssetParser(archive, loadSettings(), parser);
}
