// CXmlMetaBridgePrefiller (XmlMetaBridgePrefiller.h): registration, the
// interfaces and the walk up the folders; the values of one file are read
// by CXmlPrefillFile (XmlPrefillFile.h), the rest of the plug-in module and
// the refused store operations are the frame's (CMetadataBridgeFrame.h).

#include "XmlMetaBridgePrefiller.h"

#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "IAssetAccess.h"
#include "IPack.h"
#include "SideCarAssets.h"
#include "XmlPrefillFile.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 103;

const _GUID kPrefillerCategories[] = {CATID_AssetStoreModule};

// Prefill files apply to files only: an asset of another store has no
// folders a user writes such files into.
bool isFileAsset(IAssetAccess* asset) {
  CInterfacePtr<IUnknown> file;
  return asset &&
         (asset->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) == kcomSuccess ||
          asset->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&file)) == kcomSuccess) &&
         file;
}

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CXmlMetaBridgePrefiller, CLSID_XmlMetaBridgePrefiller, "Orvan.MetadataPrefiller.XML.1",
                          "Orvan XML MetadataPrefiller", 1, kPrefillerCategories)

CXmlMetaBridgePrefiller::CXmlMetaBridgePrefiller() : CMetadataBridgeFrame(kNameString) {}

tResultCode CXmlMetaBridgePrefiller::initialize(IUnknown*, IOptions*) { return kcomSuccess; }

int CXmlMetaBridgePrefiller::isMetadataAsset(IAssetAccess* asset) {
  CuerSilentScope silent;
  CXString name;
  return sideCarAssetName(asset, &name) && name.equals(CXString(g_szPrefillFileName), kStringCompareExact);
}

// From the asset's folder up to the top of its store; the entries are
// read in the other order, so that the higher folder's values win.
tResultCode CXmlMetaBridgePrefiller::readAssetInformation(IAssetAccess* asset, void*, unsigned, int,
                                                          IAssetInformation* info) {
  CuerSilentScope silent;
  if (!isFileAsset(asset)) return kcomSuccess;
  const CXString prefillName(g_szPrefillFileName);
  std::vector<CInterfacePtr<IPack>> entries;
  CInterfacePtr<IAssetAccess> current(asset);
  for (;;) {
    CInterfacePtr<IAssetAccess> container, prefill;
    CInterfacePtr<IPack> entry;
    if (current->getContainer(&container) != kcomSuccess || !container) break;
    if (findSideCar(container, prefillName, current, &prefill) && CXmlPrefillFile::readMetadata(prefill, info, &entry))
      entries.insert(entries.begin(), entry);
    current = container;
  }
  if (!entries.empty()) CXmlPrefillFile::readFieldEntries(entries, info);
  return kcomSuccess;
}

tResultCode CXmlMetaBridgePrefiller::writeAssetInformation(void*, unsigned, int, IAssetInformation*, IAssetAccess*) {
  return kcomNotImplemented;
}

tResultCode CXmlMetaBridgePrefiller::getExternalMetadata(IAssetAccess*, int, IAssetAccess** sideCar) {
  if (sideCar) *sideCar = nullptr;
  return kcomNotImplemented;
}
