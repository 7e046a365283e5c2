// The category of a document and its pages (DocumentCategory.h).

#include "DocumentCategory.h"

#include "CBaseAssetAccess.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "CategoryLookup.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "InterfaceQueries.h"
#include "uStringUtils.h"
#include "uerErrors.h"

bool documentOf(IAssetAccess* access, IAssetAccess** document) {
  CuerSilentScope silent;
  *document = nullptr;
  if (!access) return false;
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  if (!contained) {
    access->AddRef();
    *document = access;
    return true;
  }
  if (contained->getHostAssetAccess(document) == kcomSuccess && *document) return true;
  if (*document) (*document)->Release();
  *document = nullptr;
  return false;
}

int fileUnderDocumentCategory(IAssetAccess* document, IAssetInformation* information, const CXString& heading,
                              CCthSimpleLock* lock) {
  CuerSilentScope silent;
  int can = 0;
  const CInterfacePtr<ICategoryList> list = partOf<ICategoryList>(information, IID_ICategoryList);
  if (!document || !list || information->canSetFieldValue(g_fidCategories, &can) != kcomSuccess || !can) return 0;
  unsigned short* units = nullptr;
  if (CBaseAssetAccess::getAssetName(document, &units) != kcomSuccess || !units) return 0;
  const CXString name(units);
  uStringDispose(units);
  int id = 0;
  if (findOrAddCategory(list, heading + ":" + name, lock, &id) != kcomSuccess) return 0;
  return information->setFieldIntegerValue(g_fidCategories, id) == kcomSuccess ? 1 : 0;
}
