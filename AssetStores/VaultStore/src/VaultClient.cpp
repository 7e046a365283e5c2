// CVaultClient (VaultClient.h): request packs of the vault protocol built
// and read with the pack functions, moved through memory streams
// (VaultUtils.h) and sent through IRemoteModule.

#include "VaultClient.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "AssetParserClient.h"
#include "CPackOwner.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IVaultStoreAssetAccess.h"
#include "VaultDataStream.h"
#include "VaultErrors.h"
#include "VaultPackItems.h"
#include "VaultProtocol.h"
#include "VaultServer.h"
#include "VaultUtils.h"
#include "oiuTime.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

constexpr u32 kBytesType = "Byte"_4cc;

CXString takeUString(unsigned short* units) {
  CXString text;
  if (units) text = units;
  uStringDispose(units);
  return text;
}

int putOptionalString(unsigned char** pack, u32 key, const CXString& value) {
  return value.length() == 0 || upkRecPutCXString(pack, key, value);
}

int putOptionalLong(unsigned char** pack, u32 key, int32 value) {
  return value == 0 || upkRecPutLong(pack, key, value);
}

// The texts an access answers through one of the vault interfaces; empty
// when it does not offer the interface.
template <class Interface>
CXString vaultName(IAssetAccess* access, const _GUID& iid, tResultCode (Interface::*getter)(unsigned short**)) {
  CInterfacePtr<Interface> part;
  if (access->QueryInterface(iid, reinterpret_cast<void**>(&part)) != kcomSuccess) return CXString();
  unsigned short* units = nullptr;
  if ((part.operator->()->*getter)(&units) != kcomSuccess) return CXString();
  return takeUString(units);
}

}  // namespace

CVaultClient::~CVaultClient() { upkDispose(m_history); }

CVaultClient::CVaultClient(const CVaultClient& other)
    : m_remoteModule(other.m_remoteModule),
      m_options(other.m_options),
      m_serverName(other.m_serverName),
      m_alternateServerName(other.m_alternateServerName),
      m_userName(other.m_userName),
      m_subDirName(other.m_subDirName),
      m_exclusiveSubDirName(other.m_exclusiveSubDirName),
      m_assetName(other.m_assetName),
      m_hasDataStream(other.m_hasDataStream),
      m_subAssetDir(other.m_subAssetDir),
      m_subAssetName(other.m_subAssetName),
      m_version(other.m_version),
      m_infoValid(other.m_infoValid),
      m_created(other.m_created),
      m_modified(other.m_modified),
      m_extension(other.m_extension),
      m_fileType(other.m_fileType),
      m_fileCreator(other.m_fileCreator),
      m_originalName(other.m_originalName),
      m_serverVersion(other.m_serverVersion),
      m_normalizePending(other.m_normalizePending),
      m_lastAddress(other.m_lastAddress) {}

CVaultClient& CVaultClient::operator=(const CVaultClient& other) {
  if (this == &other) return *this;
  forgetAssetHistory();
  m_remoteModule = other.m_remoteModule;
  m_options = other.m_options;
  m_serverName = other.m_serverName;
  m_alternateServerName = other.m_alternateServerName;
  m_userName = other.m_userName;
  m_subDirName = other.m_subDirName;
  m_exclusiveSubDirName = other.m_exclusiveSubDirName;
  m_assetName = other.m_assetName;
  m_hasDataStream = other.m_hasDataStream;
  m_subAssetDir = other.m_subAssetDir;
  m_subAssetName = other.m_subAssetName;
  m_version = other.m_version;
  m_infoValid = other.m_infoValid;
  m_created = other.m_created;
  m_modified = other.m_modified;
  m_extension = other.m_extension;
  m_fileType = other.m_fileType;
  m_fileCreator = other.m_fileCreator;
  m_originalName = other.m_originalName;
  m_serverVersion = other.m_serverVersion;
  m_normalizePending = other.m_normalizePending;
  m_lastAddress = other.m_lastAddress;
  return *this;
}

int CVaultClient::initialize(IRemoteModule* remoteModule, IOptions* options) {
  m_remoteModule = remoteModule;
  m_options = options;
  return 1;
}

// ---- Names

void CVaultClient::forgetAssetHistory() {
  upkDispose(m_history);
  m_history = nullptr;
}

void CVaultClient::nameChanged() {
  forgetAssetHistory();
  m_infoValid = 0;
}

void CVaultClient::folderChanged() {
  nameChanged();
  m_normalizePending = 1;
}

void CVaultClient::replaceServerName(CXString* field, const CXString& name) {
  if (m_lastAddress.length() != 0 && m_lastAddress == *field && name != *field) m_lastAddress = CXString();
  *field = name;
  nameChanged();
}

int CVaultClient::setServerName(const CXString& name) {
  replaceServerName(&m_serverName, name);
  return 1;
}

int CVaultClient::setAlternateServerName(const CXString& name) {
  replaceServerName(&m_alternateServerName, name);
  return 1;
}

int CVaultClient::setUserName(const CXString& name) {
  m_userName = name;
  nameChanged();
  return 1;
}

int CVaultClient::setAssetName(const CXString& name) {
  m_assetName = name;
  nameChanged();
  return 1;
}

int CVaultClient::setSubDirName(const CXString& name) {
  m_subDirName = name;
  folderChanged();
  return 1;
}

int CVaultClient::setExclusiveSubDirName(const CXString& name) {
  m_exclusiveSubDirName = name;
  folderChanged();
  return 1;
}

int CVaultClient::setSubAssetDir(const CXString& name) {
  m_subAssetDir = name;
  folderChanged();
  return 1;
}

int CVaultClient::setSubAssetName(const CXString& name) {
  m_subAssetName = name;
  folderChanged();
  return 1;
}

int CVaultClient::setVersion(u32 version) {
  m_version = version;
  m_infoValid = 0;
  return 1;
}

const CXString& CVaultClient::getAlternateServerName() const {
  return m_alternateServerName.length() == 0 ? m_serverName : m_alternateServerName;
}

const CXString& CVaultClient::getSubDirName() {
  normalizeSubDirNames();
  return m_subDirName;
}

const CXString& CVaultClient::getExclusiveSubDirName() {
  normalizeSubDirNames();
  return m_exclusiveSubDirName;
}

void CVaultClient::normalizeSubDirNames() {
  if (!m_normalizePending) return;
  m_normalizePending = 0;
  if (m_exclusiveSubDirName.length() != 0) {
    const CXString prefix = m_exclusiveSubDirName + "/";
    if (m_subDirName == m_exclusiveSubDirName)
      m_subDirName = CXString();
    else if (m_subDirName.startsWith(prefix, kStringCompareExact))
      m_subDirName = m_subDirName.substring(prefix.length(), m_subDirName.length());
    return;
  }
  const int32 slash = m_subDirName.indexOf('/');
  const int32 backslash = m_subDirName.indexOf('\\');
  if (slash < 0 && backslash < 0) return;
  const int32 cut = slash < 0 ? backslash : backslash < 0 ? slash : std::min(slash, backslash);
  m_exclusiveSubDirName = m_subDirName.substring(0, u32(cut));
  m_subDirName = m_subDirName.substring(u32(cut) + 1, m_subDirName.length());
}

// ---- Held objects

int CVaultClient::getIRemoteModule(IRemoteModule** out) const {
  *out = m_remoteModule;
  if (*out) (*out)->AddRef();
  return *out != nullptr;
}

int CVaultClient::getIOptions(IOptions** out) const {
  *out = m_options;
  if (*out) (*out)->AddRef();
  return *out != nullptr;
}

int CVaultClient::getIAssetStoreMgr(IAssetStoreMgr** out) const {
  *out = nullptr;
  return m_remoteModule &&
         m_remoteModule->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(out)) == kcomSuccess && *out;
}

int CVaultClient::isSameServerAsset(IAssetAccess* other) const {
  CInterfacePtr<IVault_StoreAssetAccess> vault;
  if (!other || other->QueryInterface(IID_IVault_StoreAssetAccess, reinterpret_cast<void**>(&vault)) != kcomSuccess)
    return 0;
  const auto matches = [&](const CXString& name) {
    return name.length() != 0 && (name == m_serverName || name == getAlternateServerName());
  };
  unsigned short* units = nullptr;
  if (vault->getServerName(&units) == kcomSuccess && matches(takeUString(units))) return 1;
  return matches(vaultName(other, IID_IVault_StoreAssetAcces2, &IVault_StoreAssetAcces2::getAlternateServerName));
}

// ---- Sending

int CVaultClient::createUserMessage(int32 id, unsigned char*** request) {
  normalizeSubDirNames();
  *request = nullptr;
  unsigned char** pack = nullptr;
  if (!upkNewRec(&pack)) return 0;
  if (!(upkRecPutLong(pack, kvkRequestID, id) && upkRecPutLong(pack, kvkServerVersion, kVaultProtocolVersion) &&
        upkRecPutCXString(pack, kvkUser, m_userName) &&
        putOptionalString(pack, kvkExclusiveFolder, m_exclusiveSubDirName))) {
    upkDispose(pack);
    return 0;
  }
  *request = pack;
  return 1;
}

int CVaultClient::createUserAssetMessage(int32 id, unsigned char*** request) {
  if (!createUserMessage(id, request)) return 0;
  if (upkRecPutCXString(*request, kvkName, m_assetName) && putOptionalString(*request, kvkSubFolder, m_subDirName) &&
      putOptionalString(*request, kvkSubAssetFolder, m_subAssetDir) &&
      putOptionalString(*request, kvkSubAssetName, m_subAssetName))
    return 1;
  upkDispose(*request);
  *request = nullptr;
  return 0;
}

template <class Attempt>
int CVaultClient::sendToServer(const Attempt& attempt) {
  if (m_lastAddress.length() != 0) return attempt(m_lastAddress);
  const bool alternateCounts = m_alternateServerName.length() != 0 &&
                               !m_alternateServerName.equals(m_serverName, kStringCompareIgnoreCase);
  bool sent = false;
  if (alternateCounts) {
    CuerSilentScope silent;
    sent = attempt(m_serverName);
    if (!sent) uerResetError();
  } else {
    sent = attempt(m_serverName);
  }
  if (sent) {
    m_lastAddress = m_serverName;
    return 1;
  }
  if (!alternateCounts || !attempt(m_alternateServerName)) return 0;
  m_lastAddress = m_alternateServerName;
  return 1;
}

int CVaultClient::sendMessage(unsigned char** request, unsigned char*** reply) {
  CPackOwner owned(request);
  if (reply) *reply = nullptr;
  CInterfacePtr<IDataStream> requestStream;
  if (!m_remoteModule || !vuPackToNewStream(request, &requestStream)) return 0;
  CInterfacePtr<IDataStream> answer;
  const auto attempt = [&](const CXString& address) {
    unsigned short* units = nullptr;
    if (!address.getNewUString(&units)) return false;
    const tResultCode result = m_remoteModule->sendMessage(units, CLSID_Vault_Store, requestStream, &answer);
    uStringDispose(units);
    return result >= 0;
  };
  if (!sendToServer(attempt)) return 0;
  return !reply || (answer && vuStreamToNewPack(answer, reply));
}

int CVaultClient::openStreamMessage(unsigned char** request, int mode, IDataStream** out) {
  CPackOwner owned(request);
  *out = nullptr;
  CInterfacePtr<IRemoteModule4> streams;
  CInterfacePtr<IDataStream> requestStream;
  if (!m_remoteModule ||
      m_remoteModule->QueryInterface(IID_IRemoteModule4, reinterpret_cast<void**>(&streams)) != kcomSuccess ||
      !vuPackToNewStream(request, &requestStream))
    return 0;
  CInterfacePtr<IDataStream> opened;
  const auto attempt = [&](const CXString& address) {
    unsigned short* units = nullptr;
    if (!address.getNewUString(&units)) return false;
    const tResultCode result = streams->openDataStream(units, CLSID_Vault_Store, requestStream, mode, &opened);
    uStringDispose(units);
    return result >= 0 && opened;
  };
  if (!sendToServer(attempt)) return 0;
  *out = opened.detach();
  return 1;
}

bool CVaultClient::needsVersion(u32 version) { return checkServerVersion() && m_serverVersion >= version; }

int CVaultClient::checkServerVersion() {
  if (m_serverVersion != 0) return 1;
  unsigned char** request = nullptr;
  unsigned char** reply = nullptr;
  if (!createUserMessage(kVaultGetServerVersion, &request) || !sendMessage(request, &reply)) return 0;
  CPackOwner owned(reply);
  int32 version = 1;
  if (vpHasKey(reply, kvkServerVersion) && !upkRecGetLong(reply, kvkServerVersion, &version)) version = 1;
  m_serverVersion = version > 0 ? u32(version) : 1;
  return 1;
}

u32 CVaultClient::getServerVersion() { return checkServerVersion() ? m_serverVersion : 0; }

// ---- Requests

int CVaultClient::verifyUser(u32* permissions) {
  unsigned char** request = nullptr;
  unsigned char** reply = nullptr;
  if (!createUserMessage(kVaultVerifyUser, &request) || !sendMessage(request, &reply)) return 0;
  CPackOwner owned(reply);
  int32 mask = 0;
  if (!upkRecGetLong(reply, kvkPermissions, &mask)) return 0;
  *permissions = u32(mask);
  return 1;
}

int CVaultClient::createNewAsset(CXString* subDir, CXString* name) {
  unsigned char** request = nullptr;
  if (!createUserMessage(kVaultCreateNewAsset, &request)) return 0;
  CPackOwner owned(request);
  const bool inContainer = m_assetName.length() != 0;
  const bool built =
      inContainer ? upkRecPutCXString(request, kvkName, m_assetName) &&
                        putOptionalString(request, kvkSubAssetFolder, m_subAssetDir) &&
                        upkRecPutCXString(request, kvkSubAssetName, *name) &&
                        putOptionalString(request, kvkSubFolder, m_subDirName)
                  : upkRecPutCXString(request, kvkName, *name) && putOptionalString(request, kvkSubFolder, m_subDirName);
  unsigned char** reply = nullptr;
  if (!built || !sendMessage(owned.release(), &reply)) return 0;
  CPackOwner answer(reply);
  if (inContainer) return upkRecGetCXString(reply, kvkSubAssetName, name);
  return upkRecGetCXString(reply, kvkName, name) && vpOptionalString(reply, kvkSubFolder, subDir);
}

int CVaultClient::createNewExclusiveSubFolder(const CXString& name, const CXString& catalog, CXString* created) {
  if (name.length() == 0 || !needsVersion(3)) return 0;
  unsigned char** request = nullptr;
  if (!createUserMessage(kVaultCreateNewAsset, &request)) return 0;
  CPackOwner owned(request);
  unsigned char** reply = nullptr;
  if (!(upkRecPutCXString(request, kvkName, name) && upkRecPutBool(request, kvkUseVaultFolder, 1) &&
        upkRecPutCXString(request, kvkCatalogName, catalog)) ||
      !sendMessage(owned.release(), &reply))
    return 0;
  CPackOwner answer(reply);
  return vpOptionalString(reply, kvkName, created);
}

int CVaultClient::createNewAssetVersion(u32 date, const CXString& user, const CXString& comment) {
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultCreateNewAssetVersion, &request)) return 0;
  CPackOwner owned(request);
  unsigned char** reply = nullptr;
  if (!(upkRecPutLong(request, kvkCheckInDate, int32(date)) && upkRecPutCXString(request, kvkCheckInUser, user) &&
        upkRecPutCXString(request, kvkComment, comment)) ||
      !sendMessage(owned.release(), &reply))
    return 0;
  CPackOwner answer(reply);
  nameChanged();
  if (m_subAssetDir.length() != 0 || m_subAssetName.length() != 0) return 1;
  int32 version = 0;
  if (!upkRecGetLong(reply, kvkVersion, &version)) return 0;
  m_version = u32(version);
  return 1;
}

int CVaultClient::getMaxVersion(u32* version) {
  unsigned char** request = nullptr;
  unsigned char** reply = nullptr;
  if (!createUserAssetMessage(kVaultGetMaxVersion, &request) || !sendMessage(request, &reply)) return 0;
  CPackOwner owned(reply);
  int32 value = 0;
  if (!upkRecGetLong(reply, kvkVersion, &value)) return 0;
  *version = u32(value);
  return 1;
}

int CVaultClient::countVersions(u32* count) {
  unsigned char** request = nullptr;
  unsigned char** reply = nullptr;
  if (!createUserAssetMessage(kVaultCountVersions, &request) || !sendMessage(request, &reply)) return 0;
  CPackOwner owned(reply);
  int32 value = 0;
  if (!upkRecGetLong(reply, kvkVersion, &value)) return 0;
  *count = u32(value);
  m_infoValid = 0;
  return 1;
}

int CVaultClient::getAssetInfo(u32* created, u32* modified, CXString* extension, CXString* type, CXString* creator,
                               CXString* originalName, bool* hasDataStream) {
  if (!m_infoValid) {
    unsigned char** request = nullptr;
    if (!createUserAssetMessage(kVaultGetAssetInfo, &request)) return 0;
    CPackOwner owned(request);
    unsigned char** reply = nullptr;
    if (!putOptionalLong(request, kvkVersion, int32(m_version)) || !sendMessage(owned.release(), &reply)) return 0;
    CPackOwner answer(reply);
    int32 createdValue = 0, modifiedValue = 0;
    int has = 1;
    if (!(vpOptionalLong(reply, kvkCreationDate, 0, &createdValue) &&
          vpOptionalLong(reply, kvkModificationDate, 0, &modifiedValue) &&
          vpOptionalString(reply, kvkExtension, &m_extension) && vpOptionalString(reply, kvkFileType, &m_fileType) &&
          vpOptionalString(reply, kvkFileCreator, &m_fileCreator) &&
          vpOptionalString(reply, kvkDisplayName, &m_originalName) &&
          vpOptionalBool(reply, kvkHasDataStream, 1, &has)))
      return 0;
    m_created = u32(createdValue);
    m_modified = u32(modifiedValue);
    m_hasDataStream = has != 0;
    m_infoValid = 1;
  }
  if (created) *created = m_created;
  if (modified) *modified = m_modified;
  if (extension) *extension = m_extension;
  if (type) *type = m_fileType;
  if (creator) *creator = m_fileCreator;
  if (originalName) *originalName = m_originalName;
  if (hasDataStream) *hasDataStream = m_hasDataStream;
  return 1;
}

int CVaultClient::setAssetInfo(u32 created, u32 modified, const CXString& extension, const CXString& type,
                               const CXString& creator, const CXString& originalName, bool hasDataStream) {
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultSetAssetInfo, &request)) return 0;
  CPackOwner owned(request);
  if (!(upkRecPutLong(request, kvkVersion, int32(m_version)) && upkRecPutCXString(request, kvkExtension, extension) &&
        upkRecPutCXString(request, kvkFileType, type) && upkRecPutCXString(request, kvkFileCreator, creator) &&
        upkRecPutLong(request, kvkCreationDate, int32(created)) &&
        upkRecPutLong(request, kvkModificationDate, int32(modified)) &&
        upkRecPutCXString(request, kvkDisplayName, originalName) &&
        upkRecPutBool(request, kvkHasDataStream, hasDataStream)))
    return 0;
  return sendMessage(owned.release(), nullptr);
}

int CVaultClient::newestStoredVersion(u32* version) {
  u32 count = 0;
  if (!getAssetHistory() || !upkCountItems(m_history, &count) || count == 0) return 0;
  return getIndVersion(count - 1, version);
}

int CVaultClient::setVersionInfo(const u32* date, const CXString* user, const CXString* comment,
                                 const void* thumbnail, u32 size) {
  u32 version = m_version;
  if (version == 0 && !newestStoredVersion(&version)) return 0;
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultSetAssetInfo, &request)) return 0;
  CPackOwner owned(request);
  if (!(upkRecPutLong(request, kvkVersion, int32(version)) &&
        (!date || upkRecPutLong(request, kvkCheckInDate, int32(*date))) &&
        (!user || upkRecPutCXString(request, kvkCheckInUser, *user)) &&
        (!comment || upkRecPutCXString(request, kvkComment, *comment)) &&
        (size == 0 || upkRecPutPtr(request, kvkThumbnail, kBytesType, thumbnail, size))))
    return 0;
  if (!sendMessage(owned.release(), nullptr)) return 0;
  nameChanged();
  return 1;
}

int CVaultClient::setVersionInfo(u32 date, const CXString& user, const CXString& comment) {
  return setVersionInfo(&date, &user, &comment, nullptr, 0);
}

int CVaultClient::setThumbnailData(const void* data, u32 size) {
  return needsVersion(3) && setVersionInfo(nullptr, nullptr, nullptr, data, size);
}

int CVaultClient::getAssetHistory() {
  if (m_history) return 1;
  unsigned char** request = nullptr;
  unsigned char** reply = nullptr;
  if (!createUserAssetMessage(kVaultGetAssetHistory, &request) || !sendMessage(request, &reply)) return 0;
  CPackOwner owned(reply);
  return upkRecGetPack(reply, kvkHistory, &m_history);
}

int CVaultClient::historyEntry(u32 index, unsigned char*** entry) {
  u32 count = 0;
  if (!getAssetHistory() || !upkCountItems(m_history, &count)) return 0;
  if (index >= count) return vaultLibraryError(kvLibErrRefused);
  return upkListGetIndPack(m_history, index, entry);
}

int CVaultClient::getIndVersion(u32 index, u32* version) {
  unsigned char** entry = nullptr;
  if (!historyEntry(index, &entry)) return 0;
  CPackOwner owned(entry);
  int32 value = 0;
  if (!upkRecGetLong(entry, kvkVersion, &value)) return 0;
  *version = u32(value);
  return 1;
}

int CVaultClient::versionEntry(unsigned char*** entry) {
  u32 count = 0;
  if (!getAssetHistory() || !upkCountItems(m_history, &count)) return 0;
  if (m_version == 0) return count != 0 ? historyEntry(count - 1, entry) : vaultLibraryError(kvLibErrRefused);
  for (u32 index = 0; index < count; ++index) {
    unsigned char** candidate = nullptr;
    if (!upkListGetIndPack(m_history, index, &candidate)) return 0;
    int32 version = 0;
    if (upkRecGetLong(candidate, kvkVersion, &version) && u32(version) == m_version) {
      *entry = candidate;
      return 1;
    }
    upkDispose(candidate);
  }
  return vaultLibraryError(kvLibErrRefused);
}

int CVaultClient::getVersionInfo(u32* date, CXString* user, CXString* comment, unsigned char*** thumbnail) {
  unsigned char** entry = nullptr;
  if (!versionEntry(&entry)) return 0;
  CPackOwner owned(entry);
  int32 dateValue = 0;
  if ((user && !vpOptionalString(entry, kvkCheckInUser, user)) ||
      (date && !vpOptionalLong(entry, kvkCheckInDate, 0, &dateValue)) ||
      (comment && !vpOptionalString(entry, kvkComment, comment)))
    return 0;
  if (date) *date = u32(dateValue);
  if (!thumbnail) return 1;
  *thumbnail = nullptr;
  if (!vpHasKey(entry, kvkThumbnail)) return ummNewHdlFromPtr(nullptr, 0, thumbnail);
  u32 type = 0;
  return upkRecGetHdl(entry, kvkThumbnail, &type, thumbnail);
}

int CVaultClient::deleteAsset() {
  unsigned char** request = nullptr;
  const bool built = createUserAssetMessage(kVaultDeleteAsset, &request);
  CPackOwner owned(request);
  const bool sent = built && putOptionalLong(request, kvkVersion, int32(m_version)) &&
                    sendMessage(owned.release(), nullptr);
  nameChanged();
  return sent;
}

int CVaultClient::setAssetStreamSize(bool rsrc, u64 size) {
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultSetAssetStreamSize, &request)) return 0;
  CPackOwner owned(request);
  return upkRecPutBool(request, kvkResourceFork, rsrc) && upkRecPutInt64(request, kvkSize, int64(size)) &&
         sendMessage(owned.release(), nullptr);
}

int CVaultClient::getAssetStreamSize(bool rsrc, u64* size) {
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultGetAssetStreamSize, &request)) return 0;
  CPackOwner owned(request);
  unsigned char** reply = nullptr;
  if (!(putOptionalLong(request, kvkVersion, int32(m_version)) && upkRecPutBool(request, kvkResourceFork, rsrc)) ||
      !sendMessage(owned.release(), &reply))
    return 0;
  CPackOwner answer(reply);
  int64 value = 0;
  if (!upkRecGetInt64(reply, kvkSize, &value) || value < 0) return 0;
  *size = u64(value);
  return 1;
}

int CVaultClient::readAssetStream(bool rsrc, u64 pos, void* buffer, u64 length) {
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultReadAssetStream, &request)) return 0;
  CPackOwner owned(request);
  unsigned char** reply = nullptr;
  if (!(putOptionalLong(request, kvkVersion, int32(m_version)) && upkRecPutBool(request, kvkResourceFork, rsrc) &&
        upkRecPutInt64(request, kvkPosition, int64(pos)) && upkRecPutInt64(request, kvkSize, int64(length))) ||
      !sendMessage(owned.release(), &reply))
    return 0;
  CPackOwner answer(reply);
  unsigned char** data = nullptr;
  u32 type = 0;
  if (!upkRecGetHdl(reply, kvkData, &type, &data)) return 0;
  CPackOwner bytes(data);
  u32 size = 0;
  if (!upkRecGetItemInfo(reply, kvkData, nullptr, &size)) return 0;
  std::memcpy(buffer, *data, size_t(std::min<u64>(size, length)));
  return 1;
}

int CVaultClient::writeAssetStream(bool rsrc, u64 pos, const void* buffer, u64 length) {
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultWriteAssetStream, &request)) return 0;
  CPackOwner owned(request);
  return upkRecPutBool(request, kvkResourceFork, rsrc) && upkRecPutInt64(request, kvkPosition, int64(pos)) &&
         upkRecPutPtr(request, kvkData, kBytesType, buffer, u32(length)) && sendMessage(owned.release(), nullptr);
}

tResultCode CVaultClient::openAssetStream(bool rsrc, int mode, IDataStream** out) {
  *out = nullptr;
  if (!checkServerVersion()) return kcomFailure;
  CInterfacePtr<IRemoteModule4> streams;
  if (m_serverVersion < 2 || !m_remoteModule ||
      m_remoteModule->QueryInterface(IID_IRemoteModule4, reinterpret_cast<void**>(&streams)) != kcomSuccess)
    return CVaultDataStream::createInstance(*this, rsrc, mode, out) ? kcomSuccess : kcomFailure;
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultOpenAssetStream, &request)) return kcomFailure;
  CPackOwner owned(request);
  if (!(putOptionalLong(request, kvkVersion, int32(m_version)) && upkRecPutBool(request, kvkResourceFork, rsrc)))
    return kcomFailure;
  return openStreamMessage(owned.release(), mode, out) ? kcomSuccess : kcomFailure;
}

tResultCode CVaultClient::openAssetParser(int flags, IAssetParser** out) {
  *out = nullptr;
  CInterfacePtr<IRemoteModule4> streams;
  if (getServerVersion() < 2 || !m_remoteModule ||
      m_remoteModule->QueryInterface(IID_IRemoteModule4, reinterpret_cast<void**>(&streams)) != kcomSuccess)
    return kcomNotImplemented;
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultOpenAssetParser, &request)) return kcomFailure;
  CPackOwner owned(request);
  CInterfacePtr<IDataStream> listing;
  if (!upkRecPutLong(request, kvkParserFlags, flags) || !openStreamMessage(owned.release(), 0, &listing))
    return kcomFailure;
  return CAssetParserClient::createInstance(*this, listing, out) ? kcomSuccess : kcomFailure;
}

int CVaultClient::verifyAsset() {
  if (!checkServerVersion()) return 0;
  const bool current = m_serverVersion >= 2;
  unsigned char** request = nullptr;
  unsigned char** reply = nullptr;
  if (!createUserAssetMessage(current ? kVaultVerifyAsset : kVaultGetMaxVersion, &request) ||
      !sendMessage(request, &reply))
    return 0;
  CPackOwner owned(reply);
  if (!current || !vpHasKey(reply, kvkSubFolder)) return 1;
  if (!upkRecGetCXString(reply, kvkSubFolder, &m_subDirName)) return 0;
  m_normalizePending = 1;
  return 1;
}

int CVaultClient::existsExclusiveSubFolder(const CXString& name) {
  if (name.length() == 0 || !needsVersion(3)) return 0;
  unsigned char** request = nullptr;
  if (!createUserMessage(kVaultVerifyAsset, &request)) return 0;
  CPackOwner owned(request);
  return upkRecPutCXString(request, kvkSubFolder, name) && sendMessage(owned.release(), nullptr);
}

int CVaultClient::setExclusiveCatalogInfo(const CXString& catalog, const CXString& address, int exclusive) {
  if (catalog.length() == 0 || address.length() == 0 || !needsVersion(3)) return 0;
  CXString remote;
  if (!CVaultServer::getRemoteAddress(m_remoteModule, address, &remote)) return 0;
  unsigned char** request = nullptr;
  if (!createUserMessage(kVaultSetExclusiveCatalogInfo, &request)) return 0;
  CPackOwner owned(request);
  return upkRecPutCXString(request, kvkCatalogName, catalog) &&
         upkRecPutCXString(request, kvkCatalogAddress, remote) &&
         upkRecPutCXString(request, kvkCatalogAlternateAddress, address) &&
         upkRecPutBool(request, kvkExclusiveCatalog, exclusive) && sendMessage(owned.release(), nullptr);
}

int CVaultClient::removeCatalogInfo(const CXString& catalog, const CXString& address) {
  if (catalog.length() == 0 || !needsVersion(3)) return 0;
  unsigned char** request = nullptr;
  if (!createUserMessage(kVaultRemoveCatalogInfo, &request)) return 0;
  CPackOwner owned(request);
  return upkRecPutCXString(request, kvkCatalogName, catalog) &&
         upkRecPutCXString(request, kvkCatalogAddress, address) && sendMessage(owned.release(), nullptr);
}

int CVaultClient::getExclusiveCatalogInfo(CXString* catalog, CXString* address) {
  if (!needsVersion(3)) return 0;
  unsigned char** request = nullptr;
  unsigned char** reply = nullptr;
  if (!createUserAssetMessage(kVaultGetExclusiveCatalogInfo, &request) || !sendMessage(request, &reply)) return 0;
  CPackOwner owned(reply);
  return upkRecGetCXString(reply, kvkCatalogName, catalog) &&
         (!address || upkRecGetCXString(reply, kvkCatalogAddress, address));
}

int CVaultClient::isValidForExclusiveCatalog(const CXString& catalog) {
  if (!needsVersion(3)) return 0;
  unsigned char** request = nullptr;
  if (!createUserMessage(kVaultIsValidForExclusiveCatalog, &request)) return 0;
  CPackOwner owned(request);
  return putOptionalString(request, kvkCatalogName, catalog) && sendMessage(owned.release(), nullptr);
}

int CVaultClient::rollback() {
  if (m_version == 0) return vaultLibraryError(kvLibErrRefused);
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultRollback, &request)) return 0;
  CPackOwner owned(request);
  if (!(upkRecPutLong(request, kvkVersion, int32(m_version)) &&
        upkRecPutLong(request, kvkCheckInDate, int32(oiuCurrentTime()))) ||
      !sendMessage(owned.release(), nullptr))
    return 0;
  nameChanged();
  return 1;
}

int CVaultClient::renameAsset(const CXString& newName) {
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultRenameAsset, &request)) return 0;
  CPackOwner owned(request);
  unsigned char** reply = nullptr;
  if (!upkRecPutCXString(request, kvkNewName, newName) || !sendMessage(owned.release(), &reply)) return 0;
  CPackOwner answer(reply);
  if (!upkRecGetCXString(reply, kvkName, &m_assetName)) return 0;
  m_originalName = newName;
  return 1;
}

int CVaultClient::copyAssetVersion(IAssetAccess* source, u32 version, int move) {
  if (!isSameServerAsset(source) || !needsVersion(4)) return 0;
  unsigned short* units = nullptr;
  if (source->getNameInContainer(&units) != kcomSuccess) return 0;
  const CXString sourceName = takeUString(units);
  unsigned char** request = nullptr;
  if (!createUserAssetMessage(kVaultCopyAssetVersion, &request)) return 0;
  CPackOwner owned(request);
  const CXString subDir = vaultName(source, IID_IVault_StoreAssetAcces3, &IVault_StoreAssetAcces3::getSubDirName);
  const CXString exclusive =
      vaultName(source, IID_IVault_StoreAssetAcces4, &IVault_StoreAssetAcces4::getExclusiveSubDirName);
  if (!(putOptionalLong(request, kvkSourceVersion, int32(version)) &&
        (move == 0 || upkRecPutBool(request, kvkMoveVersions, 1)) &&
        upkRecPutCXString(request, kvkSourceName, sourceName) &&
        putOptionalString(request, kvkSourceSubFolder, subDir) &&
        putOptionalString(request, kvkSourceExclusiveFolder, exclusive)) ||
      !sendMessage(owned.release(), nullptr))
    return 0;
  nameChanged();
  return 1;
}
