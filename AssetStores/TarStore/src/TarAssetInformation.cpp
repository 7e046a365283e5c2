// The TAR store's description of entries and archive files (TarStore.h):
// the field values of an entry and the category that mirrors where it
// lies, below a root category (the module's string 103): the archive's
// name, then the entry's folders. An archive file gets the category named
// after it, so that the archive and its entries meet in one branch.
//
// Every step stands alone: what a step cannot read or the record refuses
// is passed over; the answer is always 0.

#include <string>

#include "ArchiveEntryFields.h"
#include "AssetInformationText.h"
#include "CBaseAssetAccess.h"
#include "CategoryLookup.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "TarArchive.h"
#include "TarAssetAccess.h"
#include "TarStore.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kRootCategoryString = 103;

bool canSet(IAssetInformation* information, const _GUID& field) {
  int can = 0;
  return information->canSetFieldValue(field, &can) == kcomSuccess && can;
}

std::string pathOf(ITarAssetAccess* entry) {
  std::string path(size_t(kTarMaxPathBytes) + 1, '\0');
  if (entry->getPathname(path.data(), int(path.size())) != kcomSuccess) return std::string();
  path.resize(std::char_traits<char>::length(path.c_str()));
  return path;
}

void setName(IAssetAccess* access, IAssetInformation* information) {
  CXString name;
  if (takeText([&](unsigned short** units) { return access->getNameInContainer(units); }, &name)) {
    setFieldStringValue(information, g_fidAssetName, name);
  }
}

// The name of an asset: its original name where it offers one, else its
// name in its container.
bool assetName(IAssetAccess* asset, CXString* name) {
  return takeText([&](unsigned short** units) { return CBaseAssetAccess::getAssetName(asset, units); }, name) &&
         !name->isEmpty();
}

}  // namespace

int32 tarPathHash(const std::string& path) {
  int32 hash = 1;
  for (const char c : path) {
    // The product wraps at 32 bits; the remainder keeps the dividend's sign.
    const int32 step = int32(u32(int32(static_cast<signed char>(c))) + u32(hash) * 52u);
    hash = step % 2147483647;
  }
  return hash;
}

tResultCode CTarStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  const CInterfacePtr<ITarAssetAccess> entry = partOf<ITarAssetAccess>(access, IID_ITarAssetAccess);
  if (entry) {
    setName(access, information);
    information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, tarPathHash(pathOf(entry)));
    setArchiveEntryDates(access, information);
    u64 size = 0;
    if (entry->getStreamSize(&size) == kcomSuccess) setArchiveEntryDataSize(size, information);
  } else if (!canSet(information, g_fidCategories) || !isTapeArchive(access)) {
    return kcomSuccess;
  }
  addAssetToCategory(access, information);
  return kcomSuccess;
}

bool CTarStore::categoryPath(IAssetAccess* access, CXString* path) {
  const CInterfacePtr<ITarAssetAccess> entry = partOf<ITarAssetAccess>(access, IID_ITarAssetAccess);
  if (!entry) return assetName(access, path);
  const CInterfacePtr<IAssetAccessInAsset> inAsset = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> archive;
  CXString archiveName;
  if (!inAsset || inAsset->getHostAssetAccess(&archive) != kcomSuccess || !archive ||
      !assetName(archive, &archiveName)) {
    return false;
  }
  const std::string entryPath = pathOf(entry);
  const size_t folderEnd = entryPath.rfind('/');
  std::string folders = folderEnd == std::string::npos ? std::string() : entryPath.substr(0, folderEnd);
  for (char& c : folders)
    if (c == '/') c = ':';
  *path = archiveName;
  if (!folders.empty()) {
    CXString decoded;
    if (!CTarAssetAccess::getUStringFromPathname(folders, loadSettings(), &decoded)) return false;
    *path += CXString(":");
    *path += decoded;
  }
  return true;
}

void CTarStore::addAssetToCategory(IAssetAccess* access, IAssetInformation* information) {
  CuerSilentScope silent;
  const CInterfacePtr<ICategoryList> categories = partOf<ICategoryList>(information, IID_ICategoryList);
  CXString path;
  if (!canSet(information, g_fidCategories) || !categories || !categoryPath(access, &path)) return;
  CXString full;
  full.loadRsrc(getModuleRsrcFile(), kRootCategoryString, 0);
  full += CXString(":");
  full += path;
  int id = 0;
  if (findOrAddCategory(categories, full, &m_categoryLock, &id) == kcomSuccess) {
    information->setFieldIntegerValue(g_fidCategories, id);
  }
}
