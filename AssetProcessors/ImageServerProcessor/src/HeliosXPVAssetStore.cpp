// CHeliosXPVAssetStore (HeliosXPVAssetStore.h): registration, the field
// table, the plug-in and store operations, and the category of a document
// and its pages.

#include "HeliosXPVAssetStore.h"

#include <iterator>

#include "CBaseAssetAccess.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "DocumentCategory.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "HeliosXPVAssetParser.h"
#include "HeliosXPVAssetRef.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IDataStream.h"
#include "IHeliosXPVAssetAccess.h"
#include "ImageServerProcessorIDs.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "XPVReader.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 103;
constexpr unsigned kQuarkXPressString = 104;
constexpr unsigned kInDesignString = 105;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 558, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPageNumber, 2, 2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 85, 0, 0, 0, nullptr, 0, nullptr},
};

bool isPageLayoutDocument(IAssetAccess* access) {
  return CXPVReader::isQXPAsset(access) || CXPVReader::isInDesignAsset(access);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CHeliosXPVAssetStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CHeliosXPVAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CHeliosXPVAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CHeliosXPVAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CHeliosXPVAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CHeliosXPVAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CHeliosXPVAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CHeliosXPVAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CHeliosXPVAssetStore, CLSID_HeliosXPVAssetStore, "Orvan.AssetStore.HeliosXPV.1",
                          "Orvan HeliosXPV AssetStore", 1, kStoreCategories)

CHeliosXPVAssetStore::CHeliosXPVAssetStore() : CBaseAssetStore(std::size(kFields), kFields) {}

tResultCode CHeliosXPVAssetStore::getUIName(unsigned language, unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  CXString text = getModuleString(kNameString, language);
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CHeliosXPVAssetStore::showAboutDialog() { return kcomSuccess; }

tResultCode CHeliosXPVAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  if (partOf<IHeliosXPVAssetAccess>(access, IID_IHeliosXPVAssetAccess)) {
    readAssetBaseInformation(access, information);
    addAssetToCategory(access, information);
  } else if (isPageLayoutDocument(access)) {
    information->setFieldIntegerValue(g_fidPageNumber, 0);
    addAssetToCategory(access, information);
  }
  return kcomSuccess;
}

int CHeliosXPVAssetStore::addAssetToCategory(IAssetAccess* access, IAssetInformation* information) {
  CInterfacePtr<IAssetAccess> document;
  if (!documentOf(access, &document)) return 0;
  const unsigned heading = CXPVReader::isQXPAsset(document)         ? kQuarkXPressString
                           : CXPVReader::isInDesignAsset(document) ? kInDesignString
                                                                   : 0;
  if (!heading) return 0;
  CXString label;
  label.loadRsrc(getModuleRsrcFile(), heading, 0);
  return fileUnderDocumentCategory(document, information, label, &m_categoryLock);
}

tResultCode CHeliosXPVAssetStore::openAssetParser(IAssetAccess* document, IAssetParser** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CInterfacePtr<IAssetAccess> xpv;
  if (!CXPVReader::getXPVAssetAccess(document, &xpv)) return kcomFailure;
  return CHeliosXPVAssetParser::createAssetParser(document, xpv, out);
}

tResultCode CHeliosXPVAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  if (!stream) return kcomFailure;
  return CHeliosXPVAssetRef::createAssetRef(stream, out);
}

tResultCode CHeliosXPVAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** hostOut) {
  if (!out || !hostOut) return kcomFailure;
  *out = nullptr;
  *hostOut = nullptr;
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> document;
  if (!contained || contained->getHostAssetAccess(&document) != kcomSuccess || !document ||
      CHeliosXPVAssetRef::createAssetRef(access, out) != kcomSuccess) {
    return kcomFailure;
  }
  *hostOut = document.detach();
  return kcomSuccess;
}
