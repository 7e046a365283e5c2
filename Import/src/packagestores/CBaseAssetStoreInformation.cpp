// CBaseAssetStore::readAssetBaseInformation (CBaseAssetStore.h): the
// generic record fields of a page inside a host. Each step that cannot be
// done is skipped; the read as a whole never fails.

#include "AlmostUniqueAssetID.h"
#include "CBaseAssetAccess.h"
#include "CBaseAssetStore.h"
#include "CStringUtils.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IMultiPageAssetAccess.h"
#include "IZipAssetAccess.h"
#include "uStringUtils.h"

namespace {

bool canSet(IAssetInformation* information, const _GUID& field) {
  int can = 0;
  return information->canSetFieldValue(field, &can) == kcomSuccess && can;
}

// Sets a text field to the text a call handed out when the call
// succeeded, and frees the text.
void setTakenText(IAssetInformation* information, const _GUID& field, tResultCode result, unsigned short* text) {
  if (result == kcomSuccess && text) information->setFieldStringValue(field, text);
  uStringDispose(text);
}

// The host of a page, or null.
CInterfacePtr<IAssetAccess> hostOf(IAssetAccess* access) {
  CInterfacePtr<IAssetAccessInAsset> inside;
  CInterfacePtr<IAssetAccess> host;
  if (access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inside)) == kcomSuccess &&
      inside->getHostAssetAccess(&host) != kcomSuccess) {
    host = nullptr;
  }
  return host;
}

// What the page index is added to: inside a ZIP entry the hash of the
// entry's path (0 when the path cannot be had), else the creation time
// without the hours of its day.
u32 identityBase(IAssetAccess* host, u32 created) {
  CInterfacePtr<IZipAssetAccess> entry;
  if (!host || host->QueryInterface(IID_IZipAssetAccess, reinterpret_cast<void**>(&entry)) != kcomSuccess) {
    return withoutHoursOfDay(created);
  }
  unsigned short* path = nullptr;
  u32 base = 0;
  if (entry->getPathname(&path) == kcomSuccess && path) base = u32(almostUniqueNameHash(CXString(path)));
  uStringDispose(path);
  return base;
}

void setPageIdentity(IAssetAccess* access, u32 created, IAssetInformation* information) {
  CInterfacePtr<IMultiPageAssetAccess> page;
  CInterfacePtr<IAssetAccessInAsset> inside;
  unsigned index = 0;
  if (access->QueryInterface(IID_IMultiPageAssetAccess, reinterpret_cast<void**>(&page)) != kcomSuccess ||
      access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inside)) != kcomSuccess ||
      page->getPageIndex(&index) != kcomSuccess) {
    return;
  }
  information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, int(identityBase(hostOf(access), created) + index));
  if (index != 0) information->setFieldIntegerValue(g_fidPageNumber, int(index));
}

}  // namespace

u32 CBaseAssetStore::pageIdentityBase(IAssetAccess* page, u32 created) {
  return identityBase(page ? hostOf(page) : CInterfacePtr<IAssetAccess>(), created);
}

tResultCode CBaseAssetStore::readAssetBaseInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  unsigned short* name = nullptr;
  const tResultCode named = access->getNameInContainer(&name);
  setTakenText(information, g_fidAssetName, named, name);

  const bool identity = canSet(information, g_fidAlmostUniqueAssetID);
  const bool pageNumber = canSet(information, g_fidPageNumber);
  const bool dated = canSet(information, g_fidAssetCreationDate) ||
                     canSet(information, g_fidAssetModificationDate) || identity ||
                     canSet(information, g_fidAssetModificationID);
  unsigned created = 0, modified = 0;
  if (!dated || access->getAssetDates(&created, &modified) != kcomSuccess) return kcomSuccess;

  if (identity || pageNumber) setPageIdentity(access, created, information);
  if (canSet(information, g_fidDocumentName)) {
    const CInterfacePtr<IAssetAccess> host = hostOf(access);
    unsigned short* hostName = nullptr;
    if (host) {
      const tResultCode named = CBaseAssetAccess::getAssetName(host, &hostName);
      setTakenText(information, g_fidDocumentName, named, hostName);
    }
  }
  information->setFieldDateValue(g_fidAssetCreationDate, created);
  information->setFieldDateValue(g_fidAssetModificationDate, modified);
  CXString modificationID;
  if (CStringUtils::formatDateTimeUniversal(withoutHoursOfDay(modified), &modificationID)) {
    unsigned short* units = nullptr;
    if (modificationID.getNewUString(&units)) {
      setTakenText(information, g_fidAssetModificationID, kcomSuccess, units);
    }
  }
  return kcomSuccess;
}
