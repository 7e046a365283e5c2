// CPowerPointSlideAssetStore (PowerPointSlideAssetStore.h): registration,
// the store operations, its field table and the fields and category of
// slide pictures.

#include "PowerPointSlideAssetStore.h"

#include <iterator>

#include "AlmostUniqueAssetID.h"
#include "AssetInformationText.h"
#include "CStringUtils.h"
#include "CXString.h"
#include "CategoryLookup.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IDataStream.h"
#include "IPowerPointAssetAccess.h"
#include "IPowerPointSlideAssetAccess.h"
#include "InterfaceQueries.h"
#include "PowerPointAssetAccess.h"
#include "PowerPointSlideAssetRef.h"
#include "PowerPointSlideParser.h"
#include "PptModuleStrings.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 106;
constexpr unsigned kPresentationsString = 103;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer;
// interpretation 4 is a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

bool nameInContainer(IAssetAccess* access, CXString* name) {
  return access && takeText([&](unsigned short** units) { return access->getNameInContainer(units); }, name);
}

// The original name, else the name in the container.
bool assetName(IAssetAccess* access, CXString* name) {
  return access && takeText([&](unsigned short** units) { return getAssetName(access, units); }, name) &&
         !name->isEmpty();
}

CInterfacePtr<IAssetAccess> presentationOf(IAssetAccess* picture) {
  const CInterfacePtr<IPowerPointSlideAssetAccess> ids =
      partOf<IPowerPointSlideAssetAccess>(picture, IID_IPowerPointSlideAssetAccess);
  CInterfacePtr<IAssetAccess> presentation;
  if (ids && ids->getPresentationAsset(&presentation) != kcomSuccess) presentation = nullptr;
  return presentation;
}

CInterfacePtr<IAssetAccess> hostOf(IAssetAccess* access) {
  const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> host;
  if (inside && inside->getHostAssetAccess(&host) != kcomSuccess) host = nullptr;
  return host;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPowerPointSlideAssetStore, CHostedAssetStore)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CPowerPointSlideAssetStore, CLSID_PowerPointSlideAssetStore,
                          "Orvan.AssetStore.PowerPointSlide.1", "Orvan PowerPointSlide AssetStore", 1, kStoreCategories)

CPowerPointSlideAssetStore::CPowerPointSlideAssetStore()
    : CHostedAssetStore(kNameString, std::size(kFields), kFields) {}

tResultCode CPowerPointSlideAssetStore::showSetupDialog(int* changed) {
  *changed = 0;
  return 1;
}

tResultCode CPowerPointSlideAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) {
  return CPowerPointSlideAssetRef::createInstance(stream, ref) ? kcomSuccess : kcomFailure;
}

tResultCode CPowerPointSlideAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host) {
  *ref = nullptr;
  *host = nullptr;
  if (!partOf<IPowerPointSlideAssetAccess>(access, IID_IPowerPointSlideAssetAccess)) return kcomFailure;
  CInterfacePtr<IAssetRef> reference;
  CInterfacePtr<IAssetAccess> slide = hostOf(access);
  if (!slide || !CPowerPointSlideAssetRef::createInstance(access, &reference)) return kcomFailure;
  *ref = reference.detach();
  *host = slide.detach();
  return kcomSuccess;
}

tResultCode CPowerPointSlideAssetStore::openAssetParser(IAssetAccess* slide, IAssetParser** parser) {
  return CPowerPointSlideParser::createInstance(slide, nullptr, parser) ? kcomSuccess : kcomNotImplemented;
}

// ---- Fields

tResultCode CPowerPointSlideAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(access, IID_IAssetAccess2);
  if (!information || !named || !partOf<IPowerPointSlideAssetAccess>(access, IID_IPowerPointSlideAssetAccess)) {
    return kcomSuccess;
  }
  CXString name;
  if (takeText([&](unsigned short** units) { return named->getAssetOriginalName(units); }, &name)) {
    setFieldStringValue(information, g_fidAssetName, name);
  }
  setDataSizes(access, information);
  setAlmostUniqueID(access, information);
  setModification(access, information);
  setDocumentName(access, information);
  addAssetToCategory(access, information);
  return kcomSuccess;
}

void CPowerPointSlideAssetStore::setDataSizes(IAssetAccess* picture, IAssetInformation* information) {
  CInterfacePtr<IDataStream> data;
  u64 size = 0;
  if (picture->getDataStream(0, &data) != kcomSuccess || !data || data->getSize(&size) != kcomSuccess) return;
  const CInterfacePtr<IAssetInformation4> wide = partOf<IAssetInformation4>(information, IID_IAssetInformation4);
  if (wide) wide->setFieldInt64Value(g_fidAssetDataSize64Bit, (long long)size);
  information->setFieldIntegerValue(g_fidAssetDataSize, int(u32(size)));
}

void CPowerPointSlideAssetStore::setAlmostUniqueID(IAssetAccess* picture, IAssetInformation* information) {
  CXString presentationName, pictureName;
  if (!nameInContainer(presentationOf(picture), &presentationName) || !nameInContainer(picture, &pictureName)) return;
  information->setFieldIntegerValue(g_fidAlmostUniqueAssetID,
                                    almostUniqueNameHash(presentationName + ":" + pictureName));
}

void CPowerPointSlideAssetStore::setModification(IAssetAccess* picture, IAssetInformation* information) {
  unsigned created = 0, modified = 0;
  if (picture->getAssetDates(&created, &modified) != kcomSuccess) return;
  information->setFieldDateValue(g_fidAssetModificationDate, modified);
  CXString modificationID;
  if (CStringUtils::formatDateTimeUniversal(withoutHoursOfDay(modified), &modificationID)) {
    setFieldStringValue(information, g_fidAssetModificationID, modificationID);
  }
}

void CPowerPointSlideAssetStore::setDocumentName(IAssetAccess* picture, IAssetInformation* information) {
  int can = 0;
  CXString name;
  if (information->canSetFieldValue(g_fidDocumentName, &can) == kcomSuccess && can &&
      assetName(presentationOf(picture), &name)) {
    setFieldStringValue(information, g_fidDocumentName, name);
  }
}

int CPowerPointSlideAssetStore::addAssetToCategory(IAssetAccess* picture, IAssetInformation* information) {
  CuerSilentScope silent;
  CInterfacePtr<ICategoryList> list;
  int can = 0;
  if (information->canSetFieldValue(g_fidCategories, &can) != kcomSuccess || !can ||
      information->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&list)) != kcomSuccess || !list) {
    return 0;
  }
  const CInterfacePtr<IAssetAccess> slide = hostOf(picture);
  CXString slideName, presentationName;
  if (!assetName(slide, &slideName)) return 0;
  CXString path = pptModuleString(kPresentationsString);
  if (partOf<IPowerPointAssetAccess>(slide, IID_IPowerPointAssetAccess) &&
      assetName(hostOf(slide), &presentationName)) {
    path = path + ":" + presentationName;
  }
  path = path + ":" + slideName;
  int id = 0;
  return findOrAddCategory(list, path, &m_categoryLock, &id) == kcomSuccess &&
         information->setFieldIntegerValue(g_fidCategories, id) == kcomSuccess;
}
