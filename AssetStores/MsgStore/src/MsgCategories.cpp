// The categories of messages and attachments (MsgStore.h): a message and
// every attachment of it are filed under "<string 103>:<message name>"; an
// attachment of an attached message one level deeper, below the name of
// the attached message.

#include "CInterfacePtr.h"
#include "CXString.h"
#include "CategoryLookup.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IOutlookMsgAssetAccess.h"
#include "MSOutlookMsgReader.h"
#include "MsgStore.h"
#include "OutlookMsgAssetRef.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

bool appendName(IAssetAccess* access, CXString* path) {
  unsigned short* units = nullptr;
  const bool got = access->getNameInContainer(&units) == kcomSuccess && units;
  if (got) *path += CXString(units);
  uStringDispose(units);
  return got;
}

bool isEMailMessage(IAssetAccess* access) {
  CMSOutlookMsgReader* reader = nullptr;
  const bool opened = CMSOutlookMsgReader::createInstance(access, &reader);
  delete reader;
  return opened;
}

}  // namespace

int appendOutlookMsgAssetCategoryPath(IAssetAccess* attachment, CXString* path) {
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  CInterfacePtr<IAssetAccess> host;
  if (attachment->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) != kcomSuccess ||
      inAsset->getHostAssetAccess(&host) != kcomSuccess || !host) {
    return 0;
  }
  CInterfacePtr<IOutlookMsgAssetAccess> attached;
  if (host->QueryInterface(IID_IOutlookMsgAssetAccess, reinterpret_cast<void**>(&attached)) == kcomSuccess &&
      !appendOutlookMsgAssetCategoryPath(host, path)) {
    return 0;
  }
  if (!path->endsWith(CXString(":"), kStringCompareExact)) *path += CXString(":");
  return appendName(host, path) ? 1 : 0;
}

void CMsgStore::addAssetToCategory(IAssetAccess* access, bool attachment, IAssetInformation* information) {
  CuerSilentScope silent;
  CInterfacePtr<ICategoryList> list;
  int can = 0;
  if (information->canSetFieldValue(g_fidCategories, &can) != kcomSuccess || !can ||
      information->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&list)) != kcomSuccess) {
    return;
  }
  CXString path = outlookMessagesLabel() + ":";
  const bool named = attachment ? appendOutlookMsgAssetCategoryPath(access, &path)
                                : isEMailMessage(access) && appendName(access, &path);
  int id = 0;
  if (named && findOrAddCategory(list, path, &m_categoryLock, &id) == kcomSuccess) {
    information->setFieldIntegerValue(g_fidCategories, id);
  }
}
