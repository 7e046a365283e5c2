// The category of presentations and slides (PptStore.h): a presentation and
// every slide of it are filed under "<string 103>:<presentation name>".

#include "CInterfacePtr.h"
#include "CXString.h"
#include "CategoryLookup.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IPowerPointAssetAccess.h"
#include "PowerPointAssetAccess.h"
#include "PptModuleStrings.h"
#include "PptStore.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kPresentationsString = 103;

// The asset whose name the category carries: the presentation a slide of
// this store lives in, else the asset itself.
CInterfacePtr<IAssetAccess> presentationOf(IAssetAccess* access) {
  CInterfacePtr<IPowerPointAssetAccess> slide;
  CInterfacePtr<IAssetAccessInAsset> inside;
  CInterfacePtr<IAssetAccess> host;
  if (access->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&slide)) == kcomSuccess &&
      access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inside)) == kcomSuccess) {
    if (inside->getHostAssetAccess(&host) != kcomSuccess) host = nullptr;
    return host;
  }
  return CInterfacePtr<IAssetAccess>(access);
}

bool nameOf(IAssetAccess* access, CXString* name) {
  unsigned short* units = nullptr;
  const bool got = access && getAssetName(access, &units) == kcomSuccess && units && *units;
  if (got) *name = CXString(units);
  uStringDispose(units);
  return got;
}

}  // namespace

int CPptStore::addAssetToCategory(IAssetAccess* access, IAssetInformation* information) {
  CuerSilentScope silent;
  CInterfacePtr<ICategoryList> list;
  int can = 0;
  if (information->canSetFieldValue(g_fidCategories, &can) != kcomSuccess || !can ||
      information->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&list)) != kcomSuccess || !list) {
    return 0;
  }
  CXString name;
  if (!nameOf(presentationOf(access), &name)) return 0;
  const CXString path = pptModuleString(kPresentationsString) + ":" + name;
  int id = 0;
  return findOrAddCategory(list, path, &m_categoryLock, &id) == kcomSuccess &&
         information->setFieldIntegerValue(g_fidCategories, id) == kcomSuccess;
}
