// CVault_StoreAssetAccess (VaultAssetAccess.h): creation, names, streams
// and exclusive catalogs. Members, containers and the same-asset test are
// in VaultAssetAccessItems.cpp, the version side in
// VaultAssetAccessVersions.cpp, the interface parts in
// VaultAssetAccessParts.cpp.

#include "VaultAssetAccess.h"

#include <new>

#include "ModuleIdentity.h"
#include "VaultAccessErrors.h"
#include "VaultErrors.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

CVault_StoreAssetAccess::CVault_StoreAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

CVault_StoreAssetAccess::~CVault_StoreAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void CVault_StoreAssetAccess::OnFinalRelease() {
  m_dataStream = nullptr;
  m_rsrcStream = nullptr;
  m_remoteModule = nullptr;
  m_options = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CVault_StoreAssetAccess::createAssetAccess(IRemoteModule* remoteModule, IOptions* options,
                                                       const tVaultItemNames& names, u32 version, int reserved,
                                                       IAssetAccess** out, int skipVerification) {
  *out = nullptr;
  CVault_StoreAssetAccess* access = new (std::nothrow) CVault_StoreAssetAccess;
  if (!access) {
    vaultLibraryError(kvLibErrOutOfMemory);
    return kcomFailure;
  }
  const bool ok = access->initialize(remoteModule, options, names, version, reserved, skipVerification) &&
                  access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  access->ExternalRelease();
  return ok ? kcomSuccess : kcomFailure;
}

int CVault_StoreAssetAccess::initialize(IRemoteModule* remoteModule, IOptions* options) {
  m_remoteModule = remoteModule;
  m_options = options;
  return m_client.initialize(remoteModule, options);
}

int CVault_StoreAssetAccess::initialize(IRemoteModule* remoteModule, IOptions* options, const tVaultItemNames& names,
                                        u32 version, int, int skipVerification) {
  if (!(initialize(remoteModule, options) && m_client.setServerName(names.server) &&
        m_client.setAlternateServerName(names.alternateServer) && m_client.setUserName(names.user) &&
        m_client.setAssetName(names.assetName) && m_client.setExclusiveSubDirName(names.exclusiveSubDir) &&
        m_client.setSubDirName(names.subDir) && m_client.setVersion(version) &&
        m_client.setSubAssetDir(names.subAssetDir) && m_client.setSubAssetName(names.subAssetName)))
    return 0;
  if (skipVerification || !m_client.isAnAsset() || m_client.verifyAsset()) return 1;
  return vaultError(kvErrAssetNotVerified);
}

tVaultItemNames CVault_StoreAssetAccess::names() {
  tVaultItemNames names;
  names.server = m_client.getServerName();
  names.alternateServer = m_client.getAlternateServerName();
  names.user = m_client.getUserName();
  names.exclusiveSubDir = m_client.getExclusiveSubDirName();
  names.subDir = m_client.getSubDirName();
  names.assetName = m_client.getAssetName();
  names.subAssetDir = m_client.getSubAssetDir();
  names.subAssetName = m_client.getSubAssetName();
  return names;
}

tResultCode CVault_StoreAssetAccess::accessTo(const tVaultItemNames& names, IAssetAccess** out) {
  return createAssetAccess(m_remoteModule, m_options, names, 0, 0, out, 0);
}

tResultCode CVault_StoreAssetAccess::getName(const CXString& value, unsigned short** out) {
  *out = nullptr;
  return value.getNewUString(out) ? kcomSuccess : kcomFailure;
}

// ---- IAssetAccess

tResultCode CVault_StoreAssetAccess::getNameInContainer(unsigned short** name) {
  // Inside a container asset an item is named by its own part: the member
  // asset's name, else the last folder of its path in the container.
  if (!m_client.getSubAssetName().isEmpty()) return getName(m_client.getSubAssetName(), name);
  const CXString& inner = m_client.getSubAssetDir();
  if (!inner.isEmpty()) return getName(inner.substring(u32(inner.lastIndexOf('/') + 1), inner.length()), name);
  if (m_client.isAnAsset()) return getName(m_client.getAssetName(), name);
  const CXString& subDir = m_client.getSubDirName();
  const int32 slash = subDir.indexOf('/');
  const CXString last = slash < 0 ? subDir : subDir.substring(u32(slash) + 1, subDir.length());
  return getName(last.length() != 0 ? last : m_client.getExclusiveSubDirName(), name);
}

tResultCode CVault_StoreAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  *type = nullptr;
  *creator = nullptr;
  CXString typeText, creatorText;
  if (!m_client.getAssetInfo(nullptr, nullptr, nullptr, &typeText, &creatorText, nullptr, nullptr) ||
      !typeText.getNewUString(type))
    return kcomFailure;
  if (creatorText.getNewUString(creator)) return kcomSuccess;
  uStringDispose(*type);
  *type = nullptr;
  return kcomFailure;
}

tResultCode CVault_StoreAssetAccess::getFileNameExtension(unsigned short** extension) {
  *extension = nullptr;
  CXString text;
  if (!m_client.getAssetInfo(nullptr, nullptr, &text, nullptr, nullptr, nullptr, nullptr)) return kcomFailure;
  return getName(text, extension);
}

tResultCode CVault_StoreAssetAccess::deleteAsset() {
  const int deleted = m_client.deleteAsset();
  m_client.setVersion(0);
  return deleted ? kcomSuccess : kcomFailure;
}

int CVault_StoreAssetAccess::hasDataStream() {
  bool has = false;
  if (!m_client.isAnAsset() || !m_client.getAssetInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &has))
    return 1;
  return has ? 0 : 1;
}

tResultCode CVault_StoreAssetAccess::forkStream(bool rsrc, int mode, IDataStream** out) {
  *out = nullptr;
  CInterfacePtr<IDataStream>& cached = rsrc ? m_rsrcStream : m_dataStream;
  if (mode != 0) {
    cached = nullptr;
    return m_client.openAssetStream(rsrc, mode, out) == kcomSuccess ? kcomSuccess : kcomFailure;
  }
  CInterfacePtr<IDataStream> stream;
  const bool newest = m_client.getVersion() == 0;
  if (newest && cached) {
    stream = cached;
  } else {
    if (m_client.openAssetStream(rsrc, 0, &stream) != kcomSuccess) return kcomFailure;
    if (newest) cached = stream;
  }
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess) return kcomFailure;
  return createSubStreamInstance(stream, 0, size, out) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::openAssetParser(int flags, IAssetParser** out) {
  return m_client.openAssetParser(flags, out);
}

tResultCode CVault_StoreAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  return m_client.getAssetInfo(created, modified, nullptr, nullptr, nullptr, nullptr, nullptr) ? kcomSuccess
                                                                                                 : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::getAssetOriginalName(unsigned short** name) {
  *name = nullptr;
  CXString original;
  if (!m_client.getAssetInfo(nullptr, nullptr, nullptr, nullptr, nullptr, &original, nullptr)) return kcomFailure;
  return getName(original.length() != 0 ? original : m_client.getAssetName(), name);
}

tResultCode CVault_StoreAssetAccess::rename(unsigned short* newName) {
  return newName && m_client.renameAsset(CXString(newName)) ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::getExternalMetadataContainer(IAssetAccess** out) {
  return getContainer(out) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::getMaxVersion(u32* version) {
  return m_client.getMaxVersion(version) ? kcomSuccess : kcomFailure;
}

// ---- IAssetAccess3

tResultCode CVault_StoreAssetAccess::hasExclusiveCatalog() {
  CuerSilentScope silent;
  CXString name;
  const bool has = m_client.getExclusiveCatalogInfo(&name, nullptr) && name.length() != 0;
  uerResetError();
  return has ? 0 : 1;
}

tResultCode CVault_StoreAssetAccess::getExclusiveCatalogInfo(CXString* name, CXString* address) {
  return m_client.getExclusiveCatalogInfo(name, address) && name->length() != 0 ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::setExclusiveCatalogInfo(const CXString& name, const CXString& address,
                                                             int exclusive) {
  return m_client.setExclusiveCatalogInfo(name, address, exclusive) ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::isValidForExclusiveCatalog(const CXString& name) {
  return m_client.isValidForExclusiveCatalog(name) ? 0 : 1;
}

tResultCode CVault_StoreAssetAccess::removeCatalogInfo(const CXString& name, const CXString& address) {
  return m_client.removeCatalogInfo(name, address) ? kcomSuccess : kcomFailure;
}
