// CInddImport (CInddImport.h): registration, the format and field tables,
// the format test, and the reading of a document or a page. The fields are
// set in InddFields.cpp, the thumbnails made in InddThumbnails.cpp.

#include "CInddImport.h"

#include <iterator>

#include "CInDesignUtils.h"
#include "CInterfacePtr.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IMultiPageAssetAccess.h"
#include "IPack.h"
#include "IPixmap.h"
#include "InterfaceQueries.h"
#include "SubFilterClassIDs.h"
#include "uerErrors.h"

namespace {

// Types: 0 string, 2 integer, 3 real, 5 binary, 6 picture.
const tFieldEntry3 kFields[] = {
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfLayers, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"indd", 200, "InDd", "InDn", "application/indd"},
    {"", 201, "", "", "application/indd"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr unsigned kNameString = 100;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CInddImport, COrvanTarget)
ORVAN_INTERFACE_PART(CInddImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CInddImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CInddImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CInddImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CInddImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CInddImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CInddImport, IID_IFilter3, IFilter3)
ORVAN_INTERFACE_PART(CInddImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CInddImport, CInddImport::guid, "Orvan.Filter.InDesign.1", "Orvan InDesign Filter", 1,
                          kFilterCategories)

CInddImport::CInddImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CInddImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CInddImport::showAboutDialog() { return kcomSuccess; }

tResultCode CInddImport::hasSetup(unsigned) { return canShowUI() ? 0 : 1; }

tResultCode CInddImport::showSetupDialog(unsigned, int* changed) {
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

tResultCode CInddImport::getIndSupportedFormatPriority(unsigned index, int* priority) {
  if (!priority || index >= std::size(kFormats)) return kcomFailure;
  *priority = 0;
  return kcomSuccess;
}

bool CInddImport::quickTest(IAssetAccess* asset, unsigned formatIndex, int streamFlags) {
  if (!asset) return false;
  if (formatIndex == kinddFormatDocument) return CInDesignUtils::isInDesignAsset(asset, streamFlags) != 0;
  if (formatIndex != kinddFormatPage || !partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess)) return false;
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(asset, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> host;
  return contained && contained->getHostAssetAccess(&host) == kcomSuccess && host &&
         CInDesignUtils::isInDesignAsset(host, streamFlags) != 0;
}

tResultCode CInddImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!info || !quickTest(asset, formatIndex, 0)) return kcomFailure;
  setFileFormat(info, formatIndex);
  const CInterfacePtr<IMultiPageAssetAccess> page = partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess);
  if (page) {
    setPageFields(asset, page, info);
    getThumbnail(asset, nullptr, info);
    return kcomSuccess;
  }
  CInterfacePtr<IAssetAccess> xmp;
  CInterfacePtr<IPack> pack;
  CInDesignUtils::getXMPAssetAndInDesignPack(host(), asset, &xmp, &pack);
  if (pack) setFields(asset, pack, info);
  getThumbnail(asset, pack, info);
  if (xmp) callSubFilter(CLSID_XMPFilter, xmp, 0, info);
  return kcomSuccess;
}

tResultCode CInddImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                    void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  if (!quickTest(asset, formatIndex, 0)) return kcomFailure;
  CInterfacePtr<IPack> pack;
  if (!partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess)) {
    CInDesignUtils::getXMPAssetAndInDesignPack(host(), asset, nullptr, &pack);
  }
  CInterfacePtr<IPixmap> pixmap;
  if (!getPixmap(asset, pack, kinddSourcePack, 0, &pixmap) &&
      !getPixmap(asset, nullptr, kinddSourceAnyPict, 0, &pixmap)) {
    return kcomFailure;
  }
  *preview = pixmap.detach();
  return kcomSuccess;
}
