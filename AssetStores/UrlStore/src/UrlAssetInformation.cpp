// CUrlStore (UrlStore.h): the description of URL assets for cataloging,
// their URL and content fields and the folder categories made of the URL's
// levels.

#include <vector>

#include "AssetInformationText.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IURLAssetFileInfo.h"
#include "InterfaceQueries.h"
#include "UrlStore.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// What a URL level's text is handed to the category list as.
std::vector<unsigned short> units(const CXString& text) {
  unsigned short* copy = nullptr;
  std::vector<unsigned short> held;
  if (!text.getNewUString(&copy)) return held;
  for (const unsigned short* unit = copy; *unit; ++unit) held.push_back(*unit);
  held.push_back(0);
  uStringDispose(copy);
  return held;
}

}  // namespace

tResultCode CUrlStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  const CInterfacePtr<IURLAssetFileInfo> url = partOf<IURLAssetFileInfo>(access, IID_IURLAssetFileInfo);
  if (!url || !information) return kcomSuccess;
  PtrReference<CFileInfo> info;
  unsigned first = 0;
  unsigned second = 0;
  if (url->getFileInfo(info) != kcomSuccess || !info || access->getAssetDates(&first, &second) != kcomSuccess) {
    return kcomFailure;
  }
  const CURL& address = *info->getURL();
  CXString folder;
  if (!address.getSubPath(0, folder, 0, 1)) return kcomFailure;
  const CXString protocol(address.getProtocolType() == kURLProtocolFTP ? "ftp" : "http");
  const CXString& host = address.getHostname();
  const CXString& file = address.getFilename();
  const struct {
    const _GUID& field;
    const CXString& text;
  } texts[] = {
      {g_fidURLProtocolName, protocol},
      {g_fidURLHostName, host},
      {g_fidServerName, host},
      {g_fidURLFolderName, folder},
      {g_fidFolderName, folder},
      {g_fidURLFileName, file},
      {g_fidAssetName, file},
      {g_fidAssetModificationID, info->getModificationID()},
      {g_fidURLContentType, info->getContentType()},
      {g_fidURLContentEncoding, info->getContentEncoding()},
      {g_fidURLContentMD5, info->getContentMD5()},
      {g_fidURLContentLanguage, info->getContentLanguage()},
  };
  for (const auto& text : texts) setFieldStringValue(information, text.field, text.text);
  information->setFieldIntegerValue(g_fidAssetDataSize, int(u32(info->getDataSize())));
  const CInterfacePtr<IAssetInformation4> wide = partOf<IAssetInformation4>(information, IID_IAssetInformation4);
  if (wide) wide->setFieldInt64Value(g_fidAssetDataSize64Bit, (long long)(info->getDataSize()));
  information->setFieldDateValue(g_fidURLExpires, info->getExpirationDate());
  information->setFieldDateValue(g_fidAssetModificationDate, first);
  information->setFieldDateValue(g_fidAssetCreationDate, second);
  information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, int(address.getCRC32()));
  int canSet = 0;
  if (information->canSetFieldValue(g_fidCategories, &canSet) == kcomSuccess && canSet &&
      !addDirNamesAsCategories(address, information)) {
    return kcomFailure;
  }
  return kcomSuccess;
}

int CUrlStore::addDirNamesAsCategories(const CURL& url, IAssetInformation* information) {
  const CInterfacePtr<ICategoryList> categories = partOf<ICategoryList>(information, IID_ICategoryList);
  const CInterfacePtr<IOptions> settings = partOf<IOptions>(information, IID_IOptions);
  int value = 0;
  if (!categories || !settings) return 1;
  {
    CuerSilentScope silent;
    if (settings->getOptionIntegerValue(kurlOptionFolderCategories, &value) != kcomSuccess) return 1;
  }
  // Level k counts from the bottom: 0 is the whole folder path, n - 1 the
  // protocol alone.
  const u32 levels = url.getNbSubPath(1);
  if (!m_categoryLock.lock()) return 0;
  int parent = 0;
  u32 found = levels;
  {
    CuerSilentScope silent;
    for (u32 k = 0; k < levels; ++k) {
      CXString path;
      int id = 0;
      if (url.getSubPath(k, path, 1, 1) && categories->findURLPathCategory(units(path).data(), &id) == kcomSuccess &&
          id != 0) {
        parent = id;
        found = k;
        break;
      }
    }
  }
  bool made = true;
  for (u32 k = found; made && k-- > 0;) {
    CXString path;
    CXString name;
    int id = 0;
    made = url.getSubPath(k, path, 1, 1) && url.getFolder(levels - 1 - k, name, 1, 1) &&
           categories->addURLPathCategory(units(path).data(), units(name).data(), parent, &id) == kcomSuccess;
    parent = id;
  }
  m_categoryLock.unlock();
  return made && information->setFieldIntegerValue(g_fidCategories, parent) == kcomSuccess ? 1 : 0;
}
