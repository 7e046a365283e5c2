// CQuarkDDSAssetStore (QuarkDDSAssetStore.h): the field table, the plug-in
// and store operations, and the categories of projects and layouts. Its
// registration is with the plug-in's other components
// (QuarkServerStoreComponents.cpp).

#include "QuarkDDSAssetStore.h"

#include <iterator>

#include "CBaseAssetAccess.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "CategoryLookup.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IDataStream.h"
#include "IMultiPageAssetAccess.h"
#include "IQuarkDDSAssetAccess.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "QXPUtils.h"
#include "QuarkDDSAssetAccess.h"
#include "QuarkDDSAssetParser.h"
#include "QuarkDDSAssetRef.h"
#include "QuarkDDSSettings.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 101;
constexpr unsigned kProjectsString = 104;
constexpr int kNoServerAddress = 10;
constexpr u32 kLayoutIdentityStep = 65536;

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

bool canSet(IAssetInformation* information, const _GUID& field) {
  int can = 0;
  return information->canSetFieldValue(field, &can) == kcomSuccess && can;
}

bool isLayout(IAssetAccess* access) {
  const CInterfacePtr<IMultiPageAssetAccess> page = partOf<IMultiPageAssetAccess>(access, IID_IMultiPageAssetAccess);
  unsigned index = 0;
  return page && page->getPageIndex(&index) == kcomSuccess && index == CQuarkDDSAssetAccess::kWholeLayout;
}

// The host of an asset inside another, with one reference.
bool hostOf(IAssetAccess* access, IAssetAccess** host) {
  const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  if (inside && inside->getHostAssetAccess(host) == kcomSuccess && *host) return true;
  if (*host) (*host)->Release();
  *host = nullptr;
  return false;
}

// The project file of a layout or page of this store, or the asset itself
// when it lies inside no other, with one reference, and the layout's name
// (empty for the project). False when a host cannot be had.
bool projectAndLayoutOf(IAssetAccess* access, IAssetAccess** project, CXString* layoutName) {
  *project = nullptr;
  if (!partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset)) {
    access->AddRef();
    *project = access;
    return true;
  }
  const CInterfacePtr<IQuarkDDSAssetAccess> ours = partOf<IQuarkDDSAssetAccess>(access, IID_IQuarkDDSAssetAccess);
  if (!ours || ours->getLayoutName(layoutName) != kcomSuccess) *layoutName = CXString();
  CInterfacePtr<IAssetAccess> host;
  if (!hostOf(access, &host)) return false;
  if (partOf<IQuarkDDSAssetAccess>(host, IID_IQuarkDDSAssetAccess) && isLayout(host)) return hostOf(host, project);
  *project = host.detach();
  return true;
}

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

bool CQuarkDDSAssetStore::serverAddress(CXString* address) const {
  loadSettings(options(), address);
  if (!address->isEmpty()) return true;
  uerNoError(kNoServerAddress);
  return false;
}

tResultCode CQuarkDDSAssetStore::openAssetParser(IAssetAccess* host, IAssetParser** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CXString address;
  if (!CQuarkDDSAssetParser::isQXPAssetForParser(host) || !serverAddress(&address)) return kcomFailure;
  return CQuarkDDSAssetParser::createAssetParser(options(), address, host, out);
}

tResultCode CQuarkDDSAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** hostOut) {
  if (!out || !hostOut) return kcomFailure;
  *out = nullptr;
  *hostOut = nullptr;
  CXString address;
  if (!partOf<IQuarkDDSAssetAccess>(access, IID_IQuarkDDSAssetAccess) || !serverAddress(&address) ||
      CQuarkDDSAssetRef::createAssetRef(options(), address, access, out) != kcomSuccess) {
    return kcomFailure;
  }
  CInterfacePtr<IAssetAccess> host;
  if (!hostOf(access, &host)) {
    (*out)->Release();
    *out = nullptr;
    return kcomFailure;
  }
  *hostOut = host.detach();
  return kcomSuccess;
}

tResultCode CQuarkDDSAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  if (!stream) return kcomFailure;
  CXString address;
  loadSettings(options(), &address);
  return CQuarkDDSAssetRef::createAssetRef(options(), address, stream, out);
}

tResultCode CQuarkDDSAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  if (!partOf<IQuarkDDSAssetAccess>(access, IID_IQuarkDDSAssetAccess)) {
    if (isQXPAsset(access, 0, nullptr, nullptr)) {
      information->setFieldIntegerValue(g_fidPageNumber, 0);
      addAssetToCategory(access, information);
    }
    return kcomSuccess;
  }
  // The record keeps the first value given for a field, so these stand
  // against the ones readAssetBaseInformation sets after them.
  readLayoutOrPageIdentity(access, information);
  readAssetBaseInformation(access, information);
  addAssetToCategory(access, information);
  return kcomSuccess;
}

void CQuarkDDSAssetStore::readLayoutOrPageIdentity(IAssetAccess* access, IAssetInformation* information) {
  const CInterfacePtr<IMultiPageAssetAccess> page = partOf<IMultiPageAssetAccess>(access, IID_IMultiPageAssetAccess);
  unsigned index = 0;
  if (!page || !partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset) ||
      page->getPageIndex(&index) != kcomSuccess) {
    return;
  }
  const u32 pageNumber = index == CQuarkDDSAssetAccess::kWholeLayout ? 0 : index;
  information->setFieldIntegerValue(g_fidPageNumber, int(pageNumber));
  const CInterfacePtr<IQuarkDDSAssetAccess> ours = partOf<IQuarkDDSAssetAccess>(access, IID_IQuarkDDSAssetAccess);
  unsigned layout = 0, created = 0, modified = 0;
  if (!canSet(information, g_fidAlmostUniqueAssetID) || ours->getLayoutIndex(&layout) != kcomSuccess) return;
  // Dates that cannot be had count as time 0.
  if (access->getAssetDates(&created, &modified) != kcomSuccess) created = 0;
  const u32 base = pageIdentityBase(access, created);
  information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, int(base + layout * kLayoutIdentityStep + pageNumber));
}

bool CQuarkDDSAssetStore::addAssetToCategory(IAssetAccess* access, IAssetInformation* information) {
  CuerSilentScope silent;
  const CInterfacePtr<ICategoryList> list = partOf<ICategoryList>(information, IID_ICategoryList);
  if (!list || !canSet(information, g_fidCategories)) return false;
  CInterfacePtr<IAssetAccess> project;
  CXString layoutName, projectName;
  if (!projectAndLayoutOf(access, &project, &layoutName) ||
      !takeText([&](unsigned short** units) { return CBaseAssetAccess::getAssetName(project, units); }, &projectName)) {
    return false;
  }
  CXString path = getModuleString(kProjectsString, 0) + ":" + projectName;
  if (!layoutName.isEmpty()) path = path + ":" + layoutName;
  int id = 0;
  return findOrAddCategory(list, path, &m_categoryLock, &id) == kcomSuccess &&
         information->setFieldIntegerValue(g_fidCategories, id) == kcomSuccess;
}
