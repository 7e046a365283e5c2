// CZipStore (ZipStore.h): registration, the plug-in and store operations,
// the module options, the remembered keys and the store's field table. The
// package members and the package decision are in ZipPackages.cpp.

#include "ZipStore.h"

#include <new>
#include <vector>

#include "CCthLockGuard.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IZipAssetAccess.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "ZipAssetRef.h"
#include "ZipCrypt.h"
#include "uStringUtils.h"

namespace {

constexpr unsigned kNameString = 100;
// The code of the base library's default encoding, read as UTF-8.
constexpr tMultiByteEncoding kDefaultEncoding = 20200;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 1 boolean, 2 32-bit integer, 3 real, 4 date, 9
// 64-bit integer; interpretation 4 is a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetSizeCompressed, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComments, 0, 0x2F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCompressionRate, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPasswordProtected, 1, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// The password request: this platform has no dialog, so the user is taken
// to have cancelled at once.
int showPwdDlg(int, const CXString&, const CXString&, CXString*, int* cancelled) {
  *cancelled = 1;
  return 1;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CZipStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CZipStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CZipStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CZipStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CZipStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CZipStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CZipStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CZipStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_INTERFACE_PART(CZipStore, IID_IZipStore, IZipStore)
ORVAN_INTERFACE_PART(CZipStore, IID_IODFAssetStore, IODFAssetStore)
ORVAN_INTERFACE_PART(CZipStore, IID_IOPCAssetStore, IOPCAssetStore)
ORVAN_INTERFACE_PART(CZipStore, IID_ICDRAssetStore, ICDRAssetStore)
ORVAN_INTERFACE_PART(CZipStore, IID_IArchiveAssetStore, IArchiveAssetStore)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CZipStore, CLSID_ZipStore, "Orvan.AssetStore.Zip.1", "Orvan Zip AssetStore", 1,
                          kStoreCategories)

CZipStore::CZipStore() : CBaseAssetStore(sizeof kFields / sizeof kFields[0], kFields) {}

void CZipStore::OnFinalRelease() {
  m_keys.clear();
  m_manager = nullptr;
  CBaseAssetStore::OnFinalRelease();
}

// ---- IPlugInModule

tResultCode CZipStore::initialize(IUnknown* host, IOptions* options) {
  if (!host || !options) return kcomFailure;
  m_manager = nullptr;
  CInterfacePtr<IAssetStoreMgr> manager;
  if (host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess) return kcomFailure;
  m_manager = manager;
  // The base keeps the options; the host is kept as its manager only.
  CBaseAssetStore::initialize(nullptr, options);
  CCthLockGuard guard(m_keyLock);
  m_keys.clear();
  return kcomSuccess;
}

tResultCode CZipStore::getUIName(unsigned language, unsigned short** name) {
  CXString text = getModuleString(kNameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CZipStore::getVersion(unsigned* version) {
  *version = 1;
  return kcomSuccess;
}

tResultCode CZipStore::showAboutDialog() { return kcomSuccess; }

// ---- IAssetStore and IAssetStoreInAsset

tResultCode CZipStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  *out = nullptr;
  CInterfacePtr<IAssetRef> ref;
  if (!CZipAssetRef::createZipAssetRef(zipStore(), nullptr, &ref) || ref->loadFromStream(stream) != kcomSuccess)
    return kcomFailure;
  *out = ref.detach();
  return kcomSuccess;
}

tResultCode CZipStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) {
  *out = nullptr;
  *host = nullptr;
  CInterfacePtr<IZipAssetAccess2> entry;
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  CInterfacePtr<IAssetAccess> archiveHost;
  unsigned length = 0;
  if (!access || access->QueryInterface(IID_IZipAssetAccess2, reinterpret_cast<void**>(&entry)) != kcomSuccess ||
      access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) != kcomSuccess ||
      inAsset->getHostAssetAccess(&archiveHost) != kcomSuccess || entry->getPathnameLength(&length) != kcomSuccess)
    return kcomNotImplemented;
  std::vector<char> path(size_t(length) + 1, 0);
  CInterfacePtr<IAssetRef> ref;
  if (entry->getPathname(path.data(), length) != kcomSuccess ||
      !CZipAssetRef::createZipAssetRef(zipStore(), path.data(), &ref))
    return kcomNotImplemented;
  *out = ref.detach();
  *host = archiveHost.detach();
  return kcomSuccess;
}

tResultCode CZipStore::browseForMultipleAssets(unsigned, unsigned short*, IAssetAccess*, int*,
                                               IAssetAccessCollection**) {
  return kcomFailure;
}

// ---- IZipStore

tResultCode CZipStore::getDecryptionKey(const tZipEntry& entry, const CXString& hostName, const CXString& entryName,
                                        int byIndex, tDecryptionKey* key) {
  *key = tDecryptionKey();
  {
    CCthLockGuard guard(m_keyLock);
    if (!guard.locked()) return kcomFailure;
    CStdSet<tDecryptionKey>::CIterator candidates;
    if (!candidates.initialize(m_keys)) return kcomFailure;
    tDecryptionKey candidate;
    while (candidates.next(&candidate))
      if (checkDecryptionKey(candidate, entry, key)) return kcomSuccess;
    *key = tDecryptionKey();
  }
  CXString password;
  int cancelled = 0;
  showPwdDlg(byIndex, hostName, entryName, &password, &cancelled);
  return kcomSuccess;
}

tResultCode CZipStore::getAssetStoreMgr(IAssetStoreMgr** manager) {
  *manager = nullptr;
  if (!m_manager) return kcomFailure;
  *manager = m_manager;
  (*manager)->AddRef();
  return kcomSuccess;
}

tResultCode CZipStore::getEncoding(tMultiByteEncoding* encoding) {
  *encoding = tMultiByteEncoding(integerOption(kzipOptionEncoding, kDefaultEncoding));
  return kcomSuccess;
}

tResultCode CZipStore::getIgnoreCrypted(int* ignore) {
  *ignore = integerOption(kzipOptionIgnoreEncrypted, 0) != 0 ? 1 : 0;
  return kcomSuccess;
}

int CZipStore::rememberKey(const tDecryptionKey& key) {
  CCthLockGuard guard(m_keyLock);
  return guard.locked() && m_keys.add(key);
}

int CZipStore::integerOption(const _GUID& key, int unset) {
  IOptions* const options = this->options();
  int has = 0;
  int value = 0;
  if (options && options->optionHasValue(key, &has) == kcomSuccess && has &&
      options->getOptionIntegerValue(key, &value) == kcomSuccess)
    return value;
  return unset;
}

// ---- The nested part of IZipStore hands every call to the class.

ORVAN_IMPLEMENT_IUNKNOWN(CZipStore, IZipStore)

tResultCode CZipStore::XIZipStore::getDecryptionKey(const tZipEntry& entry, const CXString& hostName,
                                                    const CXString& entryName, int byIndex, tDecryptionKey* key) {
  ORVAN_METHOD_PROLOGUE(CZipStore, IZipStore);
  return pThis->getDecryptionKey(entry, hostName, entryName, byIndex, key);
}
tResultCode CZipStore::XIZipStore::getAssetStoreMgr(IAssetStoreMgr** manager) {
  ORVAN_METHOD_PROLOGUE(CZipStore, IZipStore);
  return pThis->getAssetStoreMgr(manager);
}
tResultCode CZipStore::XIZipStore::getEncoding(tMultiByteEncoding* encoding) {
  ORVAN_METHOD_PROLOGUE(CZipStore, IZipStore);
  return pThis->getEncoding(encoding);
}
tResultCode CZipStore::XIZipStore::getIgnoreCrypted(int* ignore) {
  ORVAN_METHOD_PROLOGUE(CZipStore, IZipStore);
  return pThis->getIgnoreCrypted(ignore);
}
