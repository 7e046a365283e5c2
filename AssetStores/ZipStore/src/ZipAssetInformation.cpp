// The ZIP store's description of entries and archive files (ZipStore.h):
// the field values of an entry and the category that mirrors where it
// lies, below a root category (the module's string 103), the archive's
// name, the names of any archives it is nested in and its folders. An
// archive file gets the category named after it, so that the archive and
// its entries meet in one branch of the tree.
//
// Every step stands alone: what a step cannot read or the record refuses
// is passed over and the next step runs; the answer is always 0.

#include <string>

#include "AlmostUniqueAssetID.h"
#include "ArchiveEntryFields.h"
#include "AssetInformationText.h"
#include "CCthLockGuard.h"
#include "CStringUtils.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "ModuleIdentity.h"
#include "ZipArchive.h"
#include "ZipStore.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kRootCategoryString = 103;

CXString rootCategoryName() {
  CXString name;
  name.loadRsrc(getModuleRsrcFile(), kRootCategoryString, 0);
  return name;
}

// Takes the new UTF-16 text that an operation answering `result` handed
// out into `units` (read after the call, hence the reference); false
// without one.
bool takeText(tResultCode result, unsigned short*& units, CXString* text) {
  if (result != kcomSuccess || !units) {
    uStringDispose(units);
    return false;
  }
  *text = CXString(units);
  uStringDispose(units);
  return true;
}

bool pathOf(IZipAssetAccess* entry, CXString* path) {
  unsigned short* units = nullptr;
  return takeText(entry->getPathname(&units), units, path);
}

bool canSet(IAssetInformation* information, const _GUID& field) {
  int can = 0;
  return information->canSetFieldValue(field, &can) == kcomSuccess && can;
}

void setText(IAssetInformation* information, const _GUID& field, const CXString& text) {
  information->setFieldStringValue(field, const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()));
}

// The space saved, in percent rounded to hundredths; 100 for an empty
// entry, 0 when the stored bytes are not fewer than the entry's (a ratio
// far above 100 percent is not let wrap into a positive rate).
double compressionRate(u64 compressed, u64 uncompressed) {
  if (uncompressed == 0) return 100;
  if (compressed >= uncompressed) return 0;
  const double stored = double(compressed) * 100 / double(uncompressed);
  const u32 hundredths = u32(stored * 100 + 0.5);
  return 100 - hundredths / 100.0;
}

void setName(IAssetAccess* access, IAssetInformation* information) {
  unsigned short* units = nullptr;
  CXString name;
  if (takeText(access->getNameInContainer(&units), units, &name)) setText(information, g_fidAssetName, name);
}

// The almost unique ID of an entry: the shared name hash of its path.
void setPathHash(IZipAssetAccess* entry, IAssetInformation* information) {
  CXString path;
  if (pathOf(entry, &path)) information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, almostUniqueNameHash(path));
}

void setSizes(IZipAssetAccess* entry, IAssetInformation* information) {
  u64 compressed = 0;
  u64 uncompressed = 0;
  if (entry->getSizes(&compressed, &uncompressed) != kcomSuccess) return;
  setArchiveEntryDataSize(uncompressed, information);
  information->setFieldRealValue(g_fidAssetCompressionRate, compressionRate(compressed, uncompressed));
  CXString shown;
  if (CStringUtils::formatDataSize(nullptr, compressed, &shown)) {
    setFieldStringValue(information, g_fidAssetSizeCompressed, shown);
  }
}

void setComment(IZipAssetAccess* entry, IAssetInformation* information) {
  unsigned short* units = nullptr;
  CXString comment;
  if (takeText(entry->getComment(&units), units, &comment)) setText(information, g_fidComments, comment);
}

void setPasswordFlag(IZipAssetAccess* entry, IAssetInformation* information) {
  int crypted = 0;
  if (entry->isCrypted(&crypted) == kcomSuccess) information->setFieldBooleanValue(g_fidPasswordProtected, crypted);
}

// The original name where the host offers one, else its name in its
// container; false without either.
bool assetName(IAssetAccess* host, CXString* name) {
  CInterfacePtr<IAssetAccess2> original;
  unsigned short* units = nullptr;
  if (host->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&original)) == kcomSuccess &&
      takeText(original->getAssetOriginalName(&units), units, name) && !name->isEmpty())
    return true;
  units = nullptr;
  return takeText(host->getNameInContainer(&units), units, name) && !name->isEmpty();
}

std::string colonPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = ':';
  return path;
}

void putInFront(const std::string& text, std::string* path) { *path = path->empty() ? text : text + ":" + *path; }

}  // namespace

tResultCode CZipStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  CInterfacePtr<IZipAssetAccess> entry;
  if (access->QueryInterface(IID_IZipAssetAccess, reinterpret_cast<void**>(&entry)) == kcomSuccess)
    return readAssetInformation(entry, rootCategoryName(), information);
  int isZip = 0;
  {
    CuerSilentScope silent;
    if (!isZipArchive(access, 1, &isZip) || !isZip) return kcomSuccess;
  }
  if (!canSet(information, g_fidCategories)) return kcomSuccess;
  CInterfacePtr<IAssetAccess> archive;
  if (createArchiveAccess(zipStore(), access, &archive) == kcomSuccess && takesCategory(archive))
    createCategories(access, rootCategoryName(), information);
  return kcomSuccess;
}

tResultCode CZipStore::readAssetInformation(IZipAssetAccess* entry, const CXString& rootName,
                                            IAssetInformation* information) {
  CInterfacePtr<IAssetAccess> access;
  if (!entry || !information ||
      entry->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&access)) != kcomSuccess)
    return kcomSuccess;
  setName(access, information);
  setPathHash(entry, information);
  setArchiveEntryDates(access, information);
  setSizes(entry, information);
  setComment(entry, information);
  setPasswordFlag(entry, information);
  createCategories(access, rootName, information);
  return kcomSuccess;
}

bool CZipStore::categoryPath(IAssetAccess* access, CXString* path) {
  CInterfacePtr<IZipAssetAccess> entry;
  if (access->QueryInterface(IID_IZipAssetAccess, reinterpret_cast<void**>(&entry)) != kcomSuccess)
    return assetName(access, path);
  CXString entryPath;
  if (!pathOf(entry, &entryPath)) return false;
  std::string relative = entryPath.getUTF8String();
  const size_t folderEnd = relative.rfind('/');
  relative = colonPath(folderEnd == std::string::npos ? std::string() : relative.substr(0, folderEnd));
  for (;;) {
    CInterfacePtr<IAssetAccess> host;
    CInterfacePtr<IZipAssetAccess> outer;
    if (entry->getHostAsset(&host) != kcomSuccess || !host) return false;
    if (host->QueryInterface(IID_IZipAssetAccess, reinterpret_cast<void**>(&outer)) != kcomSuccess) {
      CXString name;
      if (!assetName(host, &name)) return false;
      putInFront(name.getUTF8String(), &relative);
      *path = CXString(relative.c_str());
      return true;
    }
    CXString outerPath;
    if (!pathOf(outer, &outerPath)) return false;
    putInFront(colonPath(outerPath.getUTF8String()), &relative);
    entry = outer;
  }
}

int CZipStore::createCategories(IAssetAccess* access, const CXString& rootName, IAssetInformation* information) {
  CInterfacePtr<ICategoryList> categories;
  CXString path;
  if (!access || !canSet(information, g_fidCategories) ||
      information->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&categories)) != kcomSuccess ||
      !categoryPath(access, &path) || path.isEmpty())
    return 0;
  CuerSilentScope silent;
  CXString full = rootName;
  full += CXString(":");
  full += path;
  unsigned short* const units = const_cast<unsigned short*>(full.getUCharPtrReadOnlyTerminated());
  int id = 0;
  bool found = false;
  {
    CCthLockGuard guard(m_categoryLock);
    if (!guard.locked()) return 0;
    found =
        categories->findCategory(units, &id) == kcomSuccess || categories->addCategory(units, 0, &id) == kcomSuccess;
  }
  return found && information->setFieldIntegerValue(g_fidCategories, id) == kcomSuccess;
}
