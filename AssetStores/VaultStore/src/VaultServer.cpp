// The vault server's object, dispatch, permissions and asset addresses
// (VaultServer.h). Request handlers live in the units named after their
// requests; this unit holds what every request goes through.

#include "VaultServer.h"

#include <cstdio>

#include "CPackOwner.h"
#include "CStdVector.h"
#include "IDataStream.h"
#include "IRemoteModule.h"
#include "ISessionContext.h"
#include "IUserContext.h"
#include "VaultErrors.h"
#include "VaultPackItems.h"
#include "VaultProtocol.h"
#include "VaultServerDataStream.h"
#include "VaultUtils.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Takes the server's lock for the length of a request, for reading or for
// writing. The lock's owner may read-lock it again.
class CRequestLock {
 public:
  CRequestLock(CCthReadWriteLock& lock, bool write)
      : m_lock(lock), m_write(write), m_locked((write ? lock.writelock() : lock.readlock()) == 1) {}
  ~CRequestLock() {
    if (m_locked) release();
  }
  CRequestLock(const CRequestLock&) = delete;
  CRequestLock& operator=(const CRequestLock&) = delete;
  bool locked() const { return m_locked; }
  bool release() {
    m_locked = false;
    return (m_write ? m_lock.writeunlock() : m_lock.readunlock()) == 1;
  }

 private:
  CCthReadWriteLock& m_lock;
  bool m_write;
  bool m_locked;
};

CInterfacePtr<IUserContext> currentUserContext() {
  CInterfacePtr<IUserContext> user;
  ISessionContext* context = nullptr;
  CuerSilentScope silent;
  if (scGetCurrentSessionContext(&context) && context) {
    context->getUserContext(&user);
    context->Release();
  }
  return user;
}

// The request keys that name folders below the vault folder.
constexpr u32 kFolderNameKeys[] = {kvkName, kvkExclusiveFolder, kvkSubFolder, kvkSubAssetFolder, kvkSubAssetName,
                                   kvkSourceName, kvkSourceSubFolder, kvkSourceExclusiveFolder};

// Whether the path has a part ".." (either separator), which would lead
// out of the folder it is joined to.
bool climbsUp(const CXString& path) {
  CXString slashed = path;
  slashed.replaceAllSubstrings(CXString("\\"), CXString("/"));
  CStdVector<CXString> parts;
  slashed.getTokens(CXString("/"), &parts);
  for (u32 i = 0; i < parts.size(); ++i) {
    CXString part;
    if (parts.get(i, &part) && part == CXString("..")) return true;
  }
  return false;
}

// Folder names from the wire are joined to the vault folder unchanged in
// places; one that climbs out of it is refused before any handler runs, and
// so is one holding a NUL, which the file system would take as the name's
// end: such a name would stand for another folder, and every numbered form
// of it for the same one, so that finding a free name never ended.
int checkFolderNames(unsigned char** request) {
  for (u32 key : kFolderNameKeys) {
    CXString name;
    // An item that does not read as text is the handler's to refuse.
    {
      CuerSilentScope silent;
      if (!vpHasKey(request, key) || !upkRecGetCXString(request, key, &name)) continue;
    }
    if (climbsUp(name) || name.countUChar(0) != 0) return vaultLibraryError(kvLibErrRefused);
  }
  return 1;
}

void countVersionsFunc(osFileSpec*, unsigned int, void* refcon) { ++*static_cast<unsigned int*>(refcon); }

}  // namespace

CVaultServer::CVaultServer() = default;

CVaultServer::~CVaultServer() = default;

int CVaultServer::initialize(IOptions* options) {
  m_options = options;
  return 1;
}

int CVaultServer::handleMessage(IDataStream* request, IDataStream* answer) {
  CPackOwner answerPack;
  unsigned char** requestHandle = nullptr;
  if (!upkNewRec(&answerPack.pack) || !vuStreamToNewPack(request, &requestHandle)) return 0;
  CPackOwner requestPack(requestHandle);
  int32 id = 0;
  if (!upkRecGetLong(requestPack.pack, kvkRequestID, &id)) return 0;

  if (!checkFolderNames(requestPack.pack)) return 0;

  CRequestLock lock(m_lock, vaultRequestWritesLock(id));
  if (!lock.locked()) return 0;
  const int handled = dispatch(id, requestPack.pack, answerPack.pack);
  if (!lock.release() || !handled) return 0;
  return vuPackToStream(answerPack.pack, answer);
}

int CVaultServer::handleOpenDataStream(const _GUID&, unsigned short*, IDataStream* request, int mode,
                                       IDataStream** out) {
  unsigned char** requestHandle = nullptr;
  if (!vuStreamToNewPack(request, &requestHandle)) return 0;
  CPackOwner requestPack(requestHandle);
  int32 id = 0;
  if (!upkRecGetLong(requestPack.pack, kvkRequestID, &id) || !checkFolderNames(requestPack.pack)) return 0;

  CRequestLock lock(m_lock, id == kVaultOpenAssetStream && mode != 0);
  if (!lock.locked()) return 0;
  CInterfacePtr<IDataStream> stream;
  int opened = 0;
  if (id == kVaultOpenAssetStream) {
    opened = handleOpenAssetStream(requestPack.pack, mode, &stream);
  } else if (id == kVaultOpenAssetParser) {
    opened = handleOpenAssetParser(requestPack.pack, &stream);
  } else {
    opened = vaultLibraryError(kvLibErrRefused);
  }
  if (!lock.release() || !opened) return 0;
  *out = stream.detach();
  return 1;
}

int CVaultServer::dispatch(int32 id, unsigned char** request, unsigned char** answer) {
  switch (id) {
    case kVaultVerifyUser: return handleVerifyUser(request, answer);
    case kVaultCreateNewAsset: return handleCreateNewAsset(request, answer);
    case kVaultCreateNewAssetVersion: return handleCreateNewAssetVersion(request, answer);
    case kVaultGetMaxVersion: return handleGetMaxVersion(request, answer);
    case kVaultCountVersions: return handleCountVersions(request, answer);
    case kVaultGetAssetInfo: return handleGetAssetInfo(request, answer);
    case kVaultSetAssetInfo: return handleSetAssetInfo(request, answer);
    case kVaultGetAssetHistory: return handleGetAssetHistory(request, answer);
    case kVaultDeleteAsset: return handleDeleteAsset(request, answer);
    case kVaultSetAssetStreamSize: return handleSetAssetStreamSize(request, answer);
    case kVaultGetAssetStreamSize: return handleGetAssetStreamSize(request, answer);
    case kVaultReadAssetStream: return handleReadAssetStream(request, answer);
    case kVaultWriteAssetStream: return handleWriteAssetStream(request, answer);
    case kVaultGetServerSettings: return handleGetServerSettings(request, answer);
    case kVaultSetServerSettings: return handleSetServerSettings(request);
    case kVaultGetServerVersion: return handleGetServerVersion(request, answer);
    case kVaultVerifyAsset: return handleVerifyAsset(request, answer);
    case kVaultGetAssetList: return handleGetAssetList(request, answer);
    case kVaultSetExclusiveCatalogInfo: return handleSetExclusiveCatalogInfo(request, answer);
    case kVaultRemoveCatalogInfo: return handleRemoveCatalogInfo(request);
    case kVaultGetExclusiveCatalogInfo: return handleGetExclusiveCatalogInfo(request, answer);
    case kVaultIsValidForExclusiveCatalog: return handleIsValidForExclusiveCatalog(request, answer);
    case kVaultGetFolderList: return handleGetFolderList(request, answer);
    case kVaultGetFolderInfo: return handleGetFolderInfo(request, answer);
    case kVaultSetFolderInfo: return handleSetFolderInfo(request, answer);
    case kVaultRollback: return handleRollback(request, answer);
    case kVaultRenameAsset: return handleRenameAsset(request, answer);
    case kVaultCopyAssetVersion: return handleCopyAssetVersion(request);
    default: return 1;  // the stream requests and numbers of later clients
  }
}

int CVaultServer::getUserPermissions(unsigned int* mask) {
  *mask = kVaultPermRead | kVaultPermWrite;
  CInterfacePtr<IUserContext> user = currentUserContext();
  int granted = 0;
  if (user && user->hasServerPermission(CXString("$VaultAdmin"), &granted) == kcomSuccess && granted) {
    *mask |= kVaultPermAdmin;
  }
  return 1;
}

int CVaultServer::checkUserPermissions(unsigned char** request, unsigned int needed) {
  unsigned int mask = 0;
  getUserPermissions(&mask);
  if ((needed & mask) == needed) return 1;
  CXString name;
  {
    CuerSilentScope silent;
    CInterfacePtr<IUserContext> user = currentUserContext();
    if (!user || user->getLoginName(&name) != kcomSuccess || name.isEmpty()) {
      vuGetStringFromPack(request, kvkUser, 1, 1, &name);
    }
  }
  const unsigned missing = needed & ~mask;
  const int number = (missing & kVaultPermAdmin)   ? kvErrNoAdminPermission
                     : (missing & kVaultPermWrite) ? kvErrNoWritePermission
                                                   : kvErrNoReadPermission;
  return vaultError(number, &name);
}

int CVaultServer::checkAssetFolder(unsigned char** request, osFileSpec* assetFolder, osFileSpec* containerFolder,
                                   int* hasSubFolder) {
  osFileSpec root;
  if (!checkVaultFolder(&root)) return 0;
  CXString name, exclusive, subFolder;
  if (!vpOptionalString(request, kvkName, &name) || !vpOptionalString(request, kvkExclusiveFolder, &exclusive) ||
      !vpOptionalString(request, kvkSubFolder, &subFolder)) {
    return 0;
  }
  if (!vpHasKey(request, kvkSubFolder)) {
    tServerSettings settings;
    getSettings(&settings);
    if (settings.subFolderMode != kVaultFlat) {
      int32 clientVersion = 1;
      if (!vpOptionalLong(request, kvkServerVersion, 1, &clientVersion)) return 0;
      if (clientVersion < 2) return vaultError(kvErrOldClient);
      subFolder = settings.manualSubFolder.isEmpty() ? vaultDefaultSubFolderName() : settings.manualSubFolder;
    }
  }
  osFileSpec container;
  if (!vfCheckAssetFolder(root, exclusive, subFolder, name, &container)) return 0;

  osFileSpec folder = container;
  unsigned int version = 0;
  CXString subAssetFolder, subAssetName;
  if (!getSubAssetInfoFromPack(request, &version, &subAssetFolder, &subAssetName)) return 0;
  if (!subAssetFolder.isEmpty() || !subAssetName.isEmpty()) {
    if (version == 0) vfGetMaxAssetVersion(container, &version);
    CXString digits;
    buildVersionString(version, &digits);
    vfGetSubFolder(folder, digits, &folder);
    if (!subAssetFolder.isEmpty()) vfGetSubFolder(folder, subAssetFolder, &folder);
    if (!subAssetName.isEmpty()) vfGetSubFolder(folder, subAssetName, &folder);
  }
  if (assetFolder) *assetFolder = folder;
  if (containerFolder) *containerFolder = container;
  if (hasSubFolder) *hasSubFolder = !subFolder.isEmpty();
  return 1;
}

int CVaultServer::getMaxVersion(unsigned char** request, unsigned int* max) {
  osFileSpec folder;
  *max = 0;
  return checkAssetFolder(request, &folder, nullptr, nullptr) && vfGetMaxAssetVersion(folder, max);
}

int CVaultServer::countVersions(unsigned char** request, unsigned int* count) {
  osFileSpec folder;
  *count = 0;
  return checkAssetFolder(request, &folder, nullptr, nullptr) && vfEnumAssetVersions(folder, countVersionsFunc, count);
}

int CVaultServer::getAssetStream(unsigned char** request, tAssetFileType kind, int write, IDataStream** out,
                                 osFileSpec* file) {
  int32 requested = 0;
  if (!vpOptionalLong(request, kvkVersion, 0, &requested)) return 0;
  unsigned int version = unsigned(requested);
  if (version == 0 && !getMaxVersion(request, &version)) return 0;
  if (write && version == 0) version = 1;
  osFileSpec folder;
  if (!checkAssetFolder(request, &folder, nullptr, nullptr)) return 0;
  osFileSpec path;
  if (!vfGetAssetVersionFile(folder, version, kind, write, &path)) {
    if (write || kind != kAssetInfoFile) return 0;
    return createMemoryStreamInstance(out) == kcomSuccess;
  }
  if (file) *file = path;
  return CVaultServerDataStream::createDataStream(path, 0, write, out);
}

bool CVaultServer::isRemoteIPAddress(const CXString& text, int* isDotted) {
  int a = 0, b = 0, c = 0, d = 0;
  const bool dotted = std::sscanf(text.getCharBuf(), "%d.%d.%d.%d", &a, &b, &c, &d) == 4;
  if (isDotted) *isDotted = dotted;
  const bool any = a == 0 && b == 0 && c == 0 && d == 0;
  const bool loopback = a == 127 && b == 0 && c == 0 && d == 1;
  return dotted && !any && !loopback;
}

int CVaultServer::getRemoteAddress(IRemoteModule* module, const CXString& host, CXString* address) {
  *address = host;
  if (isRemoteIPAddress(host, nullptr)) return 1;
  CInterfacePtr<IRemoteModule2> named;
  if (!module || module->QueryInterface(IID_IRemoteModule2, reinterpret_cast<void**>(&named)) != kcomSuccess) return 0;
  CXString asked = host;
  unsigned short* alternate = nullptr;
  if (named->getAlternateRemoteModuleAddress(const_cast<unsigned short*>(asked.getUCharPtrReadOnlyTerminated()),
                                             &alternate) != kcomSuccess) {
    return 0;
  }
  const CXString answer = alternate ? CXString(alternate) : CXString();
  uStringDispose(alternate);
  int dotted = 0;
  if (isRemoteIPAddress(answer, &dotted) || !dotted) *address = answer;
  return 1;
}

int buildVersionString(unsigned int version, CXString* out) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.8u", version);
  out->setChars(digits);
  return 1;
}

int getSubAssetInfoFromPack(unsigned char** request, unsigned int* version, CXString* subAssetFolder,
                            CXString* subAssetName) {
  int32 number = 0;
  CXString folder, name;
  if (!vpOptionalLong(request, kvkVersion, 0, &number) || !vpOptionalString(request, kvkSubAssetFolder, &folder) ||
      !vpOptionalString(request, kvkSubAssetName, &name)) {
    return 0;
  }
  if (version) *version = unsigned(number);
  if (subAssetFolder) *subAssetFolder = folder;
  if (subAssetName) *subAssetName = name;
  return 1;
}
