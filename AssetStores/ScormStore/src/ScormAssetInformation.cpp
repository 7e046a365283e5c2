// CSCORMAssetStore::readAssetInformation (ScormAssetStore.h): the record
// fields of an item from its access and its package, and the category of
// the package, which a package and each of its items share. Every field
// whose source fails is left unset; the read as a whole never fails.

#include "AlmostUniqueAssetID.h"
#include "AssetInformationText.h"
#include "CAssetBundles.h"
#include "CBaseAssetAccess.h"
#include "CCthSimpleLock.h"
#include "CStringUtils.h"
#include "CXString.h"
#include "CategoryLookup.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IDataStream.h"
#include "ISCORMAssetAccess.h"
#include "InterfaceQueries.h"
#include "ScormAssetStore.h"
#include "ScormModuleStrings.h"
#include "ScormPackagePaths.h"
#include "ScormReader.h"
#include "uerErrors.h"

namespace {

bool canSet(IAssetInformation* information, const _GUID& field) {
  int accepted = 0;
  return information->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

bool nameInContainer(IAssetAccess* access, CXString* name) {
  return takeText([&](unsigned short** out) { return access->getNameInContainer(out); }, name);
}

CInterfacePtr<IAssetAccess> containerOf(IAssetAccess* access) {
  CInterfacePtr<IAssetAccess> container;
  if (access->getContainer(&container) != kcomSuccess) container = nullptr;
  return container;
}

// The lock all store objects of the process hold while they find or add a
// category, so that threads cataloging one package make its category once.
CCthSimpleLock* categoryLock() {
  static CCthSimpleLock lock;
  return &lock;
}

void setSizes(IAssetAccess* item, IAssetInformation* information) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (item->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess) return;
  const CInterfacePtr<IAssetInformation4> wide = partOf<IAssetInformation4>(information, IID_IAssetInformation4);
  if (wide) wide->setFieldInt64Value(g_fidAssetDataSize64Bit, static_cast<long long>(size));
  information->setFieldIntegerValue(g_fidAssetDataSize, static_cast<int>(static_cast<u32>(size)));
}

// The package's name and the item's path: an item found inside another
// item is keyed under that item's package.
void setNameHash(IAssetAccess* item, IAssetInformation* information) {
  CInterfacePtr<IAssetAccess> container = containerOf(item);
  if (!container) return;
  if (partOf<ISCORMAssetAccess>(container, IID_ISCORMAssetAccess)) {
    CInterfacePtr<IAssetAccess> outer = containerOf(container);
    if (outer) container = outer;
  }
  CXString key, name;
  if (!nameInContainer(container, &key)) return;
  if (nameInContainer(item, &name)) key = key + ":" + name;
  information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, almostUniqueNameHash(key));
}

void setDates(IAssetAccess* item, IAssetInformation* information) {
  unsigned created = 0, modified = 0;
  if (item->getAssetDates(&created, &modified) != kcomSuccess) return;
  information->setFieldDateValue(g_fidAssetModificationDate, modified);
  CXString modificationID;
  if (CStringUtils::formatDateTimeUniversal(withoutHoursOfDay(modified), &modificationID)) {
    setFieldStringValue(information, g_fidAssetModificationID, modificationID);
  }
}

// The name of the package: the host of an item, else the asset itself.
CXString packageNameOf(IAssetAccess* asset) {
  CXString name;
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(asset, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> host;
  if (partOf<ISCORMAssetAccess>(asset, IID_ISCORMAssetAccess) && contained &&
      contained->getHostAssetAccess(&host) == kcomSuccess && host &&
      takeText([&](unsigned short** out) { return CBaseAssetAccess::getAssetName(host, out); }, &name)) {
    return name;
  }
  takeText([&](unsigned short** out) { return CBaseAssetAccess::getAssetName(asset, out); }, &name);
  return name;
}

}  // namespace

void CSCORMAssetStore::setItemFields(IAssetAccess* item, IAssetInformation* information) {
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(item, IID_IAssetAccess2);
  CXString name;
  if (takeText([&](unsigned short** out) { return named->getAssetOriginalName(out); }, &name)) {
    setFieldStringValue(information, g_fidAssetName, name);
  }
  setSizes(item, information);
  setNameHash(item, information);
  setDates(item, information);
  createCategories(item, information);
}

bool CSCORMAssetStore::isPackage(IAssetAccess* asset) {
  if (asset->hasDataStream() != kcomSuccess) return CSCORMBundle::isSCORMBundle(asset) != 0;
  CInterfacePtr<IArchiveAssetStore> archive;
  CInterfacePtr<IAssetAccess> manifest;
  CuerSilentScope silent;
  return getZIPArchiveAssetStore(&archive) && openInPackage(asset, CXString(kScormManifestName), archive, &manifest);
}

void CSCORMAssetStore::createCategories(IAssetAccess* asset, IAssetInformation* information) {
  const CInterfacePtr<ICategoryList> list = partOf<ICategoryList>(information, IID_ICategoryList);
  if (!canSet(information, g_fidCategories) || !list) return;
  CuerSilentScope silent;
  CXString path = scormPackageLabel();
  const CXString name = packageNameOf(asset);
  if (!name.isEmpty()) path = path + ":" + name;
  int id = 0;
  if (findOrAddCategory(list, path, categoryLock(), &id) == kcomSuccess) {
    information->setFieldIntegerValue(g_fidCategories, id);
  }
}

tResultCode CSCORMAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  if (partOf<ISCORMAssetAccess>(access, IID_ISCORMAssetAccess) && partOf<IAssetAccess2>(access, IID_IAssetAccess2) &&
      containerOf(access)) {
    setItemFields(access, information);
    return kcomSuccess;
  }
  if (canSet(information, g_fidCategories) && isPackage(access)) createCategories(access, information);
  return kcomSuccess;
}
