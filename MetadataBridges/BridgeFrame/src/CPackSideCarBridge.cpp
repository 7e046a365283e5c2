// CPackSideCarBridge (CPackSideCarBridge.h): initialisation, finding,
// making, reading and writing the side-cars, and the metadata operations
// over them.
//
// Every look-up runs with the thread's errors silenced (but the one of
// getExternalMetadata without creating, where the kind asks for its error):
// an asset without a side-car is the common case, not a failure. A side-car whose content does
// not parse is somebody's data (another catalog's values, a hand edit): it
// is read as nothing and never written over.
//
// Categories map to no folder here (getCategoryMetadataAssetContainer
// yields none), so the category read, write and removal end with 0 and no
// effect; category side-cars are written only where a caller names the
// folder (writeCategoryInformationTo).

#include "CPackSideCarBridge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "CAssetHelper.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "ICategoryInformation.h"
#include "IPack.h"
#include "SideCarAssets.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorOutOfMemory = 1000;
constexpr u32 kCatalogsKey = "CMet"_4cc;
constexpr unsigned kPathSize = 1024;
constexpr mode_t kSideCarMode = 0666;

// The process's file-mode creation mask, read where it does not change it
// (umask() sets as it reads, which races with other threads).
int processUmask(mode_t* mask) {
  std::FILE* const status = std::fopen("/proc/self/status", "re");
  if (!status) return 0;
  char line[256];
  int found = 0;
  while (!found && std::fgets(line, sizeof line, status)) {
    unsigned value = 0;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      *mask = mode_t(value);
      found = 1;
    }
  }
  std::fclose(status);
  return found;
}

int posixPath(IAssetAccess* asset, char (&path)[kPathSize]) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  return asset->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) == kcomSuccess && file &&
         file->getPathname(path, kPathSize) == kcomSuccess;
}

// A file side-car gets mode 0666 less the umask, so that only a site that
// wants shared write (by its umask) gets it; with `owner`, also the owner
// and group of that file, where the process may give them.
void settleFileSideCar(IAssetAccess* sideCar, IAssetAccess* owner) {
  char sideCarPath[kPathSize];
  if (!posixPath(sideCar, sideCarPath)) return;
  mode_t mask = 0;
  if (processUmask(&mask)) chmod(sideCarPath, kSideCarMode & ~mask);
  char ownerPath[kPathSize];
  struct stat status;
  if (owner && posixPath(owner, ownerPath) && stat(ownerPath, &status) == 0) {
    // Only root may give a file away; a failure leaves the process's own.
    if (chown(sideCarPath, status.st_uid, status.st_gid) != 0) return;
  }
}

int hasCatalogs(IPack* pack) {
  int has = 0;
  return pack->hasKey(kCatalogsKey, &has) == kcomSuccess && has;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPackSideCarBridge, CMetadataBridgeFrame)
ORVAN_INTERFACE_PART(CPackSideCarBridge, IID_IAssetMetadata2, IAssetMetadata2)
ORVAN_END_INTERFACE_MAP()

CPackSideCarBridge::CPackSideCarBridge(const tPackSideCarKind& kind) : m_kind(kind) {}

CPackSideCarBridge::~CPackSideCarBridge() { exitMembers(); }

void CPackSideCarBridge::OnFinalRelease() {
  exitMembers();
  COrvanTarget::OnFinalRelease();
}

void CPackSideCarBridge::exitMembers() {
  delete m_utils;
  m_utils = nullptr;
  m_assetStoreMgr = nullptr;
  m_options = nullptr;
}

// ---- IPlugInModule

tResultCode CPackSideCarBridge::initialize(IUnknown* host, IOptions* options) {
  exitMembers();
  if (!host || (m_kind.needsOptions && !options) ||
      host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&m_assetStoreMgr)) != kcomSuccess ||
      !m_assetStoreMgr) {
    m_assetStoreMgr = nullptr;
    return kcomFailure;
  }
  m_utils = new (std::nothrow) CMetadataPackUtils;
  if (!m_utils) {
    exitMembers();
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  m_options = options;
  return kcomSuccess;
}

// ---- IExternalMetadata

tResultCode CPackSideCarBridge::getExternalMetadata(IAssetAccess* asset, int create, IAssetAccess** sideCar) {
  *sideCar = nullptr;
  int found = 0;
  if (!create && m_kind.recordsLookupErrors) {
    found = getMetadataAsset(asset, sideCar);
  } else {
    CuerSilentScope silent;
    found = getMetadataAsset(asset, sideCar);
  }
  if (!found && create) found = createMetadataAsset(asset, sideCar);
  return comResultOf(found);
}

// ---- Finding and making side-cars

int CPackSideCarBridge::isMetadataAsset(IAssetAccess* asset) {
  CuerSilentScope silent;
  CXString name;
  if (!sideCarAssetName(asset, &name) || !name.endsWith(CXString(m_kind.ending), kStringCompareIgnoreCase)) return 0;
  CInterfacePtr<IPack> pack;
  return readSideCarPack(asset, &pack) && hasCatalogs(pack);
}

int CPackSideCarBridge::getMetadataAsset(IAssetAccess* asset, IAssetAccess** sideCar) {
  *sideCar = nullptr;
  CXString name;
  CInterfacePtr<IAssetAccess> container;
  if (!sideCarAssetName(asset, &name) || !CAssetHelper::getSideCarContainer(asset, &container)) return 0;
  return findSideCar(container, name + m_kind.ending, asset, sideCar);
}

int CPackSideCarBridge::createMetadataAsset(IAssetAccess* asset, IAssetAccess** sideCar) {
  *sideCar = nullptr;
  CXString name;
  CInterfacePtr<IAssetAccess> container;
  if (!sideCarAssetName(asset, &name) || !CAssetHelper::getSideCarContainer(asset, &container)) return 0;
  if (!createEmptySideCar(m_assetStoreMgr, container, name + m_kind.ending, m_kind.macType, m_kind.macCreator,
                          m_kind.newExtension, sideCar))
    return 0;
  settleFileSideCar(*sideCar, asset);
  return 1;
}

int CPackSideCarBridge::getCategoryMetadataAsset(IAssetAccess* folder, IAssetAccess** sideCar) {
  return findSideCar(folder, CXString(m_kind.categoryName), nullptr, sideCar);
}

int CPackSideCarBridge::createCategoryMetadataAsset(IAssetAccess* folder, IAssetAccess** sideCar) {
  *sideCar = nullptr;
  if (!folder || !createEmptySideCar(m_assetStoreMgr, folder, CXString(m_kind.categoryName), m_kind.macType,
                                     m_kind.macCreator, m_kind.newExtension, sideCar))
    return 0;
  settleFileSideCar(*sideCar, nullptr);
  return 1;
}

int CPackSideCarBridge::readMetadataPack(IAssetAccess* asset, IPack** pack) {
  *pack = nullptr;
  CInterfacePtr<IAssetAccess> sideCar;
  {
    CuerSilentScope silent;
    if (!getMetadataAsset(asset, &sideCar)) return 0;
  }
  return readSideCarPack(sideCar, pack);
}

int CPackSideCarBridge::getCategoryMetadataAssetContainer(ICategoryInformation* category, int categoryID,
                                                          IAssetAccess** container) {
  *container = nullptr;
  int type = 0;
  if (category) category->getFieldIntegerValue(categoryID, g_fidCategoryType, &type);
  return 0;
}

// ---- Writing and removing

// Reads the side-car's pack (a new side-car's zero bytes read as an empty
// pack), lets `write` change it and writes the document whole. A side-car
// that does not parse stays untouched; one made for this write is deleted
// again when the write fails.
template <typename tWrite>
tResultCode CPackSideCarBridge::writeSideCar(IAssetAccess* sideCar, bool created, tWrite write) {
  CInterfacePtr<IPack> pack;
  const int written = readSideCarPack(sideCar, &pack) && write(pack) && writeSideCarPack(pack, sideCar);
  if (!written && created) sideCar->deleteAsset();
  return comResultOf(written);
}

// Writes the side-car back only when `remove` removed something, so that
// removing a reference it does not hold leaves the file as it was.
template <typename tRemove>
tResultCode CPackSideCarBridge::removeFromSideCar(IAssetAccess* sideCar, tRemove remove) {
  CInterfacePtr<IPack> pack;
  int removed = 0;
  if (!readSideCarPack(sideCar, &pack) || !remove(pack, &removed)) return kcomFailure;
  return comResultOf(!removed || writeSideCarPack(pack, sideCar));
}

// ---- IAssetMetadata

tResultCode CPackSideCarBridge::readAssetInformation(IAssetAccess* asset, void* reference, unsigned length,
                                                     int recordID, IAssetInformation* info) {
  CInterfacePtr<IPack> pack;
  if (!m_utils || !readMetadataPack(asset, &pack)) return kcomSuccess;
  return comResultOf(m_utils->readVelmoraMetadata(pack, reference, length, recordID, info));
}

tResultCode CPackSideCarBridge::writeAssetInformation(void* reference, unsigned length, int recordID,
                                                      IAssetInformation* info, IAssetAccess* asset) {
  const int option = writeOption();
  if (option == kWriteNever) return kcomSuccess;
  if (!m_utils) return kcomFailure;
  CInterfacePtr<IAssetAccess> sideCar;
  int found = 0;
  {
    CuerSilentScope silent;
    found = getMetadataAsset(asset, &sideCar);
  }
  if (!found && option != kWriteCreate) return kcomSuccess;
  if (!found && !createMetadataAsset(asset, &sideCar)) return kcomFailure;
  return writeSideCar(sideCar, !found, [&](IPack* pack) {
    return m_utils->writeVelmoraMetadata(pack, reference, length, recordID, info);
  });
}

// ---- IAssetMetadata2

tResultCode CPackSideCarBridge::getRecordReferences(IAssetAccess* asset, IPack** references) {
  *references = nullptr;
  CInterfacePtr<IPack> pack;
  if (!m_utils || !readMetadataPack(asset, &pack)) return kcomFailure;
  return comResultOf(m_utils->getRecordReferences(pack, asset, references));
}

tResultCode CPackSideCarBridge::readCategoryInformation(void* reference, unsigned length, int categoryID,
                                                        ICategoryInformation* category) {
  CInterfacePtr<IAssetAccess> folder;
  CInterfacePtr<IAssetAccess> sideCar;
  CInterfacePtr<IPack> pack;
  if (!m_utils || !getCategoryMetadataAssetContainer(category, categoryID, &folder)) return kcomSuccess;
  {
    CuerSilentScope silent;
    if (!getCategoryMetadataAsset(folder, &sideCar)) return kcomSuccess;
  }
  if (!readSideCarPack(sideCar, &pack)) return kcomSuccess;
  return comResultOf(m_utils->readVelmoraCategoryMetadata(pack, reference, length, categoryID, category));
}

tResultCode CPackSideCarBridge::writeCategoryInformation(void* reference, unsigned length, int categoryID,
                                                         ICategoryInformation* category) {
  CInterfacePtr<IAssetAccess> folder;
  if (writeOption() == kWriteNever || !getCategoryMetadataAssetContainer(category, categoryID, &folder))
    return kcomSuccess;
  return comResultOf(writeCategoryInformationTo(reference, length, categoryID, category, folder) == kcomSuccess);
}

tResultCode CPackSideCarBridge::writeCategoryInformationTo(void* reference, unsigned length, int categoryID,
                                                           ICategoryInformation* category, IAssetAccess* folder) {
  if (writeOption() == kWriteNever) return kcomSuccess;
  if (!m_utils) return kcomFailure;
  CInterfacePtr<IAssetAccess> sideCar;
  int found = 0;
  {
    CuerSilentScope silent;
    found = getCategoryMetadataAsset(folder, &sideCar);
  }
  if (!found && !createCategoryMetadataAsset(folder, &sideCar)) return kcomFailure;
  return writeSideCar(sideCar, !found, [&](IPack* pack) {
    return m_utils->writeVelmoraCategoryMetadata(pack, reference, length, categoryID, category);
  });
}

tResultCode CPackSideCarBridge::removeRecordReference(void* reference, unsigned length, int recordID,
                                                      IAssetInformation*, IAssetAccess* asset) {
  if (writeOption() == kWriteNever) return kcomSuccess;
  if (!m_utils) return kcomFailure;
  CInterfacePtr<IAssetAccess> sideCar;
  {
    CuerSilentScope silent;
    if (!getMetadataAsset(asset, &sideCar)) return kcomSuccess;
  }
  return removeFromSideCar(sideCar, [&](IPack* pack, int* removed) {
    return m_utils->removeVelmoraMetadata(pack, reference, length, recordID, removed);
  });
}

tResultCode CPackSideCarBridge::removeCategoryReference(void* reference, unsigned length, int categoryID,
                                                        ICategoryInformation* category) {
  CInterfacePtr<IAssetAccess> folder;
  CInterfacePtr<IAssetAccess> sideCar;
  if (writeOption() == kWriteNever || !m_utils || !getCategoryMetadataAssetContainer(category, categoryID, &folder))
    return kcomSuccess;
  {
    CuerSilentScope silent;
    if (!getCategoryMetadataAsset(folder, &sideCar)) return kcomSuccess;
  }
  return removeFromSideCar(sideCar, [&](IPack* pack, int* removed) {
    return m_utils->removeVelmoraCategoryMetadata(pack, reference, length, categoryID, removed);
  });
}
