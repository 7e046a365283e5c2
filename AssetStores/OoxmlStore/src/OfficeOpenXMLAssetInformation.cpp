// readAssetInformation and the categories of the page and media stores
// (OfficeOpenXMLAssetStore.h). Every field whose source fails is left
// unset; the read as a whole never fails.

#include <string>

#include "AlmostUniqueAssetID.h"
#include "CStringUtils.h"
#include "CategoryLookup.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IDataStream.h"
#include "IOfficeOpenXMLMediaAssetAccess.h"
#include "IOfficeOpenXMLPageAssetAccess.h"
#include "InterfaceQueries.h"
#include "OfficeOpenXMLAssetStore.h"
#include "OfficeOpenXMLDocumentRead.h"
#include "OfficeOpenXMLPackage.h"
#include "OoxmlModuleStrings.h"
#include "uerErrors.h"

namespace {

bool canSet(IAssetInformation* information, const _GUID& field) {
  int accepted = 0;
  return information->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

void setText(IAssetInformation* information, const _GUID& field, const CXString& text) {
  unsigned short* units = nullptr;
  if (text.getNewUString(&units)) information->setFieldStringValue(field, units);
  uStringDispose(units);
}

bool nameInContainer(IAssetAccess* access, CXString* name) {
  return access && takeText([&](unsigned short** out) { return access->getNameInContainer(out); }, name);
}

// The display name of any asset (getAssetName); empty when it has none.
CXString assetName(IAssetAccess* access) {
  CXString name;
  if (access) takeText([&](unsigned short** out) { return getAssetName(access, out) ? kcomSuccess : kcomFailure; }, &name);
  return name;
}

CInterfacePtr<IAssetAccess> hostOf(IAssetAccess* access) {
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> host;
  if (contained) contained->getHostAssetAccess(&host);
  return host;
}

bool isPage(IAssetAccess* access) {
  return partOf<IOfficeOpenXMLPageAssetAccess>(access, IID_IOfficeOpenXMLPageAssetAccess);
}

void setOriginalName(IAssetAccess* access, IAssetInformation* information) {
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(access, IID_IAssetAccess2);
  CXString name;
  if (takeText([&](unsigned short** out) { return named->getAssetOriginalName(out); }, &name)) {
    setText(information, g_fidAssetName, name);
  }
}

void setModification(IAssetAccess* access, IAssetInformation* information) {
  unsigned created = 0, modified = 0;
  if (access->getAssetDates(&created, &modified) != kcomSuccess) return;
  information->setFieldDateValue(g_fidAssetModificationDate, modified);
  CXString modificationID;
  if (CStringUtils::formatDateTimeUniversal(withoutHoursOfDay(modified), &modificationID)) {
    setText(information, g_fidAssetModificationID, modificationID);
  }
}

void setDocumentName(IAssetAccess* document, IAssetInformation* information) {
  const CXString name = assetName(document);
  if (canSet(information, g_fidDocumentName) && !name.isEmpty()) setText(information, g_fidDocumentName, name);
}

void setDataSize(IAssetAccess* access, IAssetInformation* information) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (access->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess) return;
  const CInterfacePtr<IAssetInformation4> wide = partOf<IAssetInformation4>(information, IID_IAssetInformation4);
  if (wide) wide->setFieldInt64Value(g_fidAssetDataSize64Bit, (long long)size);
  information->setFieldIntegerValue(g_fidAssetDataSize, int(u32(size)));
}

CCthSimpleLock* pageCategoryLock() {
  static CCthSimpleLock lock;
  return &lock;
}

CCthSimpleLock* mediaCategoryLock() {
  static CCthSimpleLock lock;
  return &lock;
}

}  // namespace

void COfficeOpenXMLAssetStore::createCategories(IAssetAccess* access, int kind, IAssetInformation* information,
                                                CCthSimpleLock* lock) {
  const CInterfacePtr<ICategoryList> list = partOf<ICategoryList>(information, IID_ICategoryList);
  if (!access || !list || !canSet(information, g_fidCategories)) return;
  CuerSilentScope silent;
  CXString document, host;
  CInterfacePtr<IAssetAccess> looked(access);
  if (partOf<IOfficeOpenXMLMediaAssetAccess>(access, IID_IOfficeOpenXMLMediaAssetAccess)) {
    looked = hostOf(access);
    host = assetName(looked);
  }
  if (isPage(looked)) document = assetName(hostOf(looked));
  if (document.isEmpty() && host.isEmpty()) document = assetName(access);
  CXString path = ooxmlKindName(kind);
  if (!document.isEmpty()) path = path + ":" + document;
  if (!host.isEmpty()) path = path + ":" + host;
  int id = 0;
  if (findOrAddCategory(list, path, lock, &id) == kcomSuccess) {
    information->setFieldIntegerValue(g_fidCategories, id);
  }
}

// ---- Pages

void COfficeOpenXMLPageAssetStore::setPageFields(IAssetAccess* access, IAssetInformation* information) {
  const CInterfacePtr<IOfficeOpenXMLPageAssetAccess> page =
      partOf<IOfficeOpenXMLPageAssetAccess>(access, IID_IOfficeOpenXMLPageAssetAccess);
  const CInterfacePtr<IAssetAccess> document = hostOf(access);
  setOriginalName(access, information);
  unsigned index = 0, id = 0;
  int kind = kOXMLKindUnknown;
  page->getIndex(&index);
  page->getPageId(&id);
  page->getFormat(&kind);
  CXString documentName, pageName;
  if (nameInContainer(document, &documentName)) {
    if (canSet(information, g_fidAlmostUniqueAssetID)) {
      information->setFieldIntegerValue(g_fidAlmostUniqueAssetID,
                                        almostUniqueNameHash(documentName + ":ID" + std::to_string(id).c_str()));
    }
    if (canSet(information, g_fidAlmostUniqueAssetIDOldVersion) && nameInContainer(access, &pageName)) {
      information->setFieldIntegerValue(g_fidAlmostUniqueAssetIDOldVersion,
                                        almostUniqueNameHash(documentName + ":" + pageName));
    }
  }
  setModification(access, information);
  information->setFieldIntegerValue(g_fidPageNumber, int(index + 1));
  setDocumentName(document, information);
  createCategories(access, kind, information, pageCategoryLock());
}

tResultCode COfficeOpenXMLPageAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  if (isPage(access) && partOf<IAssetAccess2>(access, IID_IAssetAccess2) && hostOf(access)) {
    setPageFields(access, information);
    return kcomSuccess;
  }
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccess> package;
  unsigned kind = 0;
  if (openOfficeOpenXMLPackage(getArchiveStore(), access, &package) && isOfficeOpenXMLAsset(package, &kind) &&
      kind >= unsigned(kOXMLKindWorkbook) && kind <= unsigned(kOXMLKindXPSDocument)) {
    information->setFieldIntegerValue(g_fidPageNumber, 0);
    createCategories(access, int(kind), information, pageCategoryLock());
  }
  return kcomSuccess;
}

// ---- Media

void COfficeOpenXMLMediaAssetStore::setMediaFields(IAssetAccess* access, IAssetInformation* information) {
  const CInterfacePtr<IOfficeOpenXMLMediaAssetAccess> media =
      partOf<IOfficeOpenXMLMediaAssetAccess>(access, IID_IOfficeOpenXMLMediaAssetAccess);
  const CInterfacePtr<IAssetAccess> host = hostOf(access);
  CInterfacePtr<IAssetAccess> document = host;
  if (isPage(host)) document = hostOf(host);
  setOriginalName(access, information);
  setDataSize(access, information);
  CXString documentName, memberPath;
  if (nameInContainer(document, &documentName) && nameInContainer(access, &memberPath)) {
    information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, almostUniqueNameHash(documentName + ":" + memberPath));
  }
  setModification(access, information);
  setDocumentName(document, information);
  int format = kOXMLKindUnknown;
  if (media->getHostFormat(&format) != kcomSuccess) format = kOXMLKindUnknown;
  createCategories(access, format, information, mediaCategoryLock());
}

tResultCode COfficeOpenXMLMediaAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  if (partOf<IOfficeOpenXMLMediaAssetAccess>(access, IID_IOfficeOpenXMLMediaAssetAccess) &&
      partOf<IAssetAccess2>(access, IID_IAssetAccess2) && hostOf(access)) {
    setMediaFields(access, information);
    return kcomSuccess;
  }
  if (!canSet(information, g_fidCategories)) return kcomSuccess;
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccess> package;
  unsigned kind = 0;
  if (openOfficeOpenXMLPackage(getArchiveStore(), access, &package) && isOfficeOpenXMLAsset(package, &kind) &&
      (kind == unsigned(kOXMLKindWordDocument) || kind == unsigned(kOXMLKindWordTemplate))) {
    createCategories(access, int(kind), information, mediaCategoryLock());
  }
  return kcomSuccess;
}
