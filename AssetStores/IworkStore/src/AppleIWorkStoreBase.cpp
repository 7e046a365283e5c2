// CAppleIWorkStoreBase (AppleIWorkStoreBase.h).

#include "AppleIWorkStoreBase.h"

#include "AlmostUniqueAssetID.h"
#include "CCthLockGuard.h"
#include "CStringUtils.h"
#include "CategoryLookup.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IPlugInModule.h"
#include "IWorkModuleStrings.h"
#include "IWorkPackageReader.h"
#include "InterfaceQueries.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kCategoryRootString = 104;

// One for the module: both stores file the assets of one document under
// one category.
CCthSimpleLock& addCategoriesLock() {
  static CCthSimpleLock lock;
  return lock;
}

}  // namespace

void CAppleIWorkStoreBase::OnFinalRelease() {
  m_archive = nullptr;
  CHostedAssetStore::OnFinalRelease();
}

tResultCode CAppleIWorkStoreBase::initialize(IUnknown* host, IOptions* options) {
  if (!host || !options || CHostedAssetStore::initialize(host, options) != kcomSuccess) return kcomFailure;
  return kcomSuccess;
}

tResultCode CAppleIWorkStoreBase::showSetupDialog(int* changed) {
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

tResultCode CAppleIWorkStoreBase::createAssetRef(IAssetAccess*, IAssetRef**) { return kcomFailure; }
tResultCode CAppleIWorkStoreBase::createAssetAccess(const _GUID&, unsigned, IAssetAccess**) { return kcomFailure; }
tResultCode CAppleIWorkStoreBase::browseForAsset(unsigned, unsigned short*, IAssetAccess**) { return kcomFailure; }
tResultCode CAppleIWorkStoreBase::browseForMultipleAssets(unsigned, unsigned short*, IAssetAccessCollection**) {
  return kcomFailure;
}
tResultCode CAppleIWorkStoreBase::createTempAssetAccess(IAssetAccess*, const _GUID&, IAssetAccess**) {
  return kcomFailure;
}
tResultCode CAppleIWorkStoreBase::convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection**) {
  return kcomFailure;
}
tResultCode CAppleIWorkStoreBase::browseForAsset(unsigned, unsigned short*, IAssetAccess*, int*, IAssetAccess**) {
  return kcomFailure;
}
tResultCode CAppleIWorkStoreBase::browseForMultipleAssets(unsigned, unsigned short*, IAssetAccess*, int*,
                                                          IAssetAccessCollection**) {
  return kcomFailure;
}
tResultCode CAppleIWorkStoreBase::canConvertToAssetAccessCollection(IUnknown*, int* can) {
  if (!can) return kcomFailure;
  *can = 0;
  return kcomSuccess;
}
tResultCode CAppleIWorkStoreBase::writeAssetInformation(IAssetInformation*, IAssetAccess*) { return kcomSuccess; }

int CAppleIWorkStoreBase::getArchiveAssetStore(IArchiveAssetStore** out) {
  if (!out) return 0;
  *out = nullptr;
  CCthLockGuard<CCthSimpleLock> guard(m_archiveLock);
  return guard.locked() && handOutArchiveAssetStore(manager(), m_archive, out);
}

CInterfacePtr<IArchiveAssetStore> CAppleIWorkStoreBase::archive() {
  CInterfacePtr<IArchiveAssetStore> zip;
  if (!getArchiveAssetStore(&zip)) zip = nullptr;
  return zip;
}

// ---- Fields

bool CAppleIWorkStoreBase::canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

bool CAppleIWorkStoreBase::nameInContainer(IAssetAccess* access, CXString* name) {
  return access && takeText([&](unsigned short** out) { return access->getNameInContainer(out); }, name);
}

void CAppleIWorkStoreBase::setText(IAssetInformation* info, const _GUID& field, const CXString& text) {
  unsigned short* units = nullptr;
  if (text.getNewUString(&units)) info->setFieldStringValue(field, units);
  uStringDispose(units);
}

void CAppleIWorkStoreBase::setDates(IAssetAccess* access, IAssetInformation* info) {
  unsigned created = 0, modified = 0;
  if (access->getAssetDates(&created, &modified) != kcomSuccess) return;
  info->setFieldDateValue(g_fidAssetModificationDate, modified);
  info->setFieldDateValue(g_fidAssetCreationDate, created);
  CXString modificationID;
  if (CStringUtils::formatDateTimeUniversal(withoutHoursOfDay(modified), &modificationID)) {
    setText(info, g_fidAssetModificationID, modificationID);
  }
}

void CAppleIWorkStoreBase::setDocumentName(IAssetAccess* document, IAssetInformation* info) {
  if (!document || !canSet(info, g_fidDocumentName)) return;
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(document, IID_IAssetAccess2);
  CXString name;
  if ((named && takeText([&](unsigned short** out) { return named->getAssetOriginalName(out); }, &name)) ||
      nameInContainer(document, &name)) {
    setText(info, g_fidDocumentName, name);
  }
}

void CAppleIWorkStoreBase::createCategories(const CXString& name, IAssetInformation* info) {
  const CInterfacePtr<ICategoryList> list = partOf<ICategoryList>(info, IID_ICategoryList);
  if (!canSet(info, g_fidCategories) || !list || name.isEmpty()) return;
  CuerSilentScope silent;
  int id = 0;
  if (findOrAddCategory(list, iworkModuleString(kCategoryRootString) + ":" + name, &addCategoriesLock(), &id) ==
      kcomSuccess) {
    info->setFieldIntegerValue(g_fidCategories, id);
  }
}

// ---- The bundle part asks the in-asset parser.

ORVAN_IMPLEMENT_IUNKNOWN(CAppleIWorkStoreBase, IAssetStoreBundle)

tResultCode CAppleIWorkStoreBase::XIAssetStoreBundle::openAssetParser(IAssetAccess* bundle, IAssetParser** parser) {
  ORVAN_METHOD_PROLOGUE(CAppleIWorkStoreBase, IAssetStoreBundle);
  return pThis->openAssetParser(bundle, parser);
}
