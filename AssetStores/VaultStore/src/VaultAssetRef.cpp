// CVault_StoreAssetRef (VaultAssetRef.h): the record through the pack
// functions and their stream form (CPackUtils).

#include "VaultAssetRef.h"

#include "CPackUtils.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IVaultStoreAssetAccess.h"
#include "ModuleIdentity.h"
#include "VaultAccessErrors.h"
#include "VaultAssetAccess.h"
#include "VaultErrors.h"
#include "VaultProtocol.h"
#include "VaultUtils.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr u32 kAlternateServerKey = "ASvr"_4cc;
constexpr unsigned kStoreNameString = 103;

CXString textOf(unsigned short* units) { return units ? CXString(units) : CXString(); }

CXString takeText(unsigned short* units) {
  CXString text = textOf(units);
  uStringDispose(units);
  return text;
}

// The reference's name through one of its interfaces; empty when it lacks
// the interface or the getter fails (`failed` is then set when asked).
template <class Interface>
CXString refName(IAssetRef* ref, const _GUID& iid, tResultCode (Interface::*getter)(unsigned short**),
                 bool* failed) {
  CInterfacePtr<Interface> part;
  if (ref->QueryInterface(iid, reinterpret_cast<void**>(&part)) != kcomSuccess) return CXString();
  unsigned short* units = nullptr;
  if ((part.operator->()->*getter)(&units) != kcomSuccess) {
    if (failed) *failed = true;
    return CXString();
  }
  return takeText(units);
}

// The reference's own error stands for whatever the pack functions or the
// stream recorded.
void badReference() {
  uerResetError();
  vaultError(kvErrBadReference);
}

}  // namespace

CVault_StoreAssetRef::CVault_StoreAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

CVault_StoreAssetRef::~CVault_StoreAssetRef() { decreaseModuleUsage(__FILE__, __LINE__); }

void CVault_StoreAssetRef::OnFinalRelease() {
  m_options = nullptr;
  m_remoteModule = nullptr;
  upkDispose(m_record);
  m_record = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CVault_StoreAssetRef::initialize(IRemoteModule* remoteModule, IOptions* options, IDataStream* stream) {
  m_remoteModule = remoteModule;
  m_options = options;
  return loadFromStream(stream);
}

tResultCode CVault_StoreAssetRef::initialize(IRemoteModule* remoteModule, IOptions* options, IAssetAccess* access) {
  m_remoteModule = remoteModule;
  m_options = options;
  CInterfacePtr<IVault_StoreAssetAccess> vault;
  const tResultCode queried = access->QueryInterface(IID_IVault_StoreAssetAccess, reinterpret_cast<void**>(&vault));
  if (queried != kcomSuccess) return queried;
  unsigned short *server = nullptr, *user = nullptr, *asset = nullptr;
  tResultCode result = vault->getServerName(&server);
  if (result == kcomSuccess) result = setServerName(server);
  if (result == kcomSuccess) result = vault->getUserName(&user);
  if (result == kcomSuccess) result = setUserName(user);
  if (result == kcomSuccess) result = vault->getAssetName(&asset);
  if (result == kcomSuccess) result = setAssetName(asset);
  const CXString serverName = takeText(server);
  uStringDispose(user);
  uStringDispose(asset);
  if (result != kcomSuccess) return result;

  CInterfacePtr<IVault_StoreAssetAcces2> second;
  if (access->QueryInterface(IID_IVault_StoreAssetAcces2, reinterpret_cast<void**>(&second)) == kcomSuccess) {
    unsigned short* units = nullptr;
    if ((result = second->getAlternateServerName(&units)) != kcomSuccess) return result;
    const CXString alternate = takeText(units);
    CInterfacePtr<IRemoteModule2> addresses;
    if (!alternate.equals(serverName, kStringCompareIgnoreCase)) {
      result = put(kAlternateServerKey, alternate);
    } else if (m_remoteModule &&
               m_remoteModule->QueryInterface(IID_IRemoteModule2, reinterpret_cast<void**>(&addresses)) ==
                   kcomSuccess) {
      unsigned short *serverUnits = nullptr, *address = nullptr;
      if (!serverName.getNewUString(&serverUnits)) return kcomFailure;
      result = addresses->getAlternateRemoteModuleAddress(serverUnits, &address);
      uStringDispose(serverUnits);
      if (result == kcomSuccess) result = put(kAlternateServerKey, takeText(address));
    }
    if (result != kcomSuccess) return result;
  }
  int isVault = 0;
  CXString ignoredServer, ignoredAlternate, exclusive, subDir, ignoredAsset;
  if (!vuGetVaultAssetInfo(access, &isVault, &ignoredServer, &ignoredAlternate, &exclusive, &subDir, &ignoredAsset))
    return kcomFailure;
  unsigned short *subDirUnits = nullptr, *exclusiveUnits = nullptr;
  if (!subDir.getNewUString(&subDirUnits) || !exclusive.getNewUString(&exclusiveUnits)) {
    uStringDispose(subDirUnits);
    return kcomFailure;
  }
  result = setSubDirName(subDirUnits);
  if (result == kcomSuccess) result = setExclusiveSubDirName(exclusiveUnits);
  uStringDispose(subDirUnits);
  uStringDispose(exclusiveUnits);
  return result;
}

// ---- Items

bool CVault_StoreAssetRef::hasItem(u32 key) const {
  unsigned char has = 0;
  return m_record && upkRecHasKey(m_record, key, &has) && has;
}

bool CVault_StoreAssetRef::item(u32 key, bool emptyWhenAbsent, CXString* out) const {
  *out = CXString();
  if (!m_record) return false;
  if (emptyWhenAbsent && !hasItem(key)) return true;
  return upkRecGetCXString(m_record, key, out) != 0;
}

tResultCode CVault_StoreAssetRef::answer(u32 key, bool emptyWhenAbsent, unsigned short** out) const {
  *out = nullptr;
  CXString text;
  return item(key, emptyWhenAbsent, &text) && text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetRef::put(u32 key, const CXString& value) {
  if (!m_record && !upkNewRec(&m_record)) return kcomFailure;
  return upkRecPutCXString(m_record, key, value) ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetRef::removeOrPut(u32 key, unsigned short* value) {
  const CXString text = textOf(value);
  if (text.length() != 0) return put(key, text);
  if (!m_record && !upkNewRec(&m_record)) return kcomFailure;
  if (hasItem(key)) upkRecDeleteItem(m_record, key);
  return kcomSuccess;
}

tResultCode CVault_StoreAssetRef::getServerName(unsigned short** name) { return answer(kvkServer, false, name); }
tResultCode CVault_StoreAssetRef::getUserName(unsigned short** name) { return answer(kvkUser, false, name); }

tResultCode CVault_StoreAssetRef::getAssetName(unsigned short** name) {
  *name = nullptr;
  CXString text;
  if (m_record && !item(kvkAsset, true, &text)) return kcomFailure;
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetRef::getAlternateServerName(unsigned short** name) {
  return answer(hasItem(kAlternateServerKey) ? kAlternateServerKey : kvkServer, false, name);
}

tResultCode CVault_StoreAssetRef::getSubDirName(unsigned short** name) { return answer(kvkFolder, true, name); }

tResultCode CVault_StoreAssetRef::getExclusiveSubDirName(unsigned short** name) {
  return answer(kvkExclusiveFolder, true, name);
}

tResultCode CVault_StoreAssetRef::setServerName(unsigned short* name) { return put(kvkServer, textOf(name)); }
tResultCode CVault_StoreAssetRef::setUserName(unsigned short* name) { return put(kvkUser, textOf(name)); }
tResultCode CVault_StoreAssetRef::setAlternateServerName(unsigned short* name) {
  return put(kAlternateServerKey, textOf(name));
}
tResultCode CVault_StoreAssetRef::setAssetName(unsigned short* name) { return removeOrPut(kvkAsset, name); }
tResultCode CVault_StoreAssetRef::setSubDirName(unsigned short* name) { return removeOrPut(kvkFolder, name); }

tResultCode CVault_StoreAssetRef::setExclusiveSubDirName(unsigned short* name) {
  const CXString exclusive = textOf(name);
  if (exclusive.length() == 0) return removeOrPut(kvkExclusiveFolder, name);
  CXString folder;
  if (put(kvkExclusiveFolder, exclusive) != kcomSuccess || !item(kvkFolder, true, &folder)) return kcomFailure;
  if (folder == exclusive || folder.startsWith(exclusive + "/", kStringCompareExact)) return kcomSuccess;
  return put(kvkFolder, folder.length() == 0 ? exclusive : exclusive + "/" + folder);
}

// ---- Saved bytes

tResultCode CVault_StoreAssetRef::saveToStream(IDataStream* stream) {
  if (m_record && stream && CPackUtils::writePackToDataStream(m_record, stream)) return kcomSuccess;
  badReference();
  return kcomFailure;
}

tResultCode CVault_StoreAssetRef::loadFromStream(IDataStream* stream) {
  const auto isRecord = [](unsigned char** pack) {
    u32 type = 0;
    return upkGetType(pack, &type) && type == "reco"_4cc;
  };
  if (stream && CPackUtils::replacePackFromDataStream(stream, isRecord, &m_record)) return kcomSuccess;
  badReference();
  return kcomFailure;
}

// ---- Resolving and comparing

tResultCode CVault_StoreAssetRef::getDisplayString(unsigned short** storeText, unsigned short** locationText) {
  *storeText = nullptr;
  *locationText = nullptr;
  if (!m_record) {
    vaultLibraryError(kvLibErrRefused);
    return kcomFailure;
  }
  CXString location, folder, asset;
  if (!item(kvkServer, false, &location) || !item(kvkFolder, true, &folder) || !item(kvkAsset, true, &asset))
    return kcomFailure;
  if (folder.length() != 0) location += CXString(", ") + folder;
  if (asset.length() != 0) location += CXString(", ") + asset;
  CXString store;
  store.loadRsrc(getModuleRsrcFile(), kStoreNameString, 0);
  if (!store.getNewUString(storeText)) return kcomFailure;
  if (location.getNewUString(locationText)) return kcomSuccess;
  uStringDispose(*storeText);
  *storeText = nullptr;
  return kcomFailure;
}

tResultCode CVault_StoreAssetRef::getAccess(IAssetAccess** out) {
  *out = nullptr;
  tVaultItemNames names;
  if (!item(kvkServer, false, &names.server) || !item(kvkUser, false, &names.user) ||
      !item(kvkFolder, true, &names.subDir) || !item(kvkExclusiveFolder, true, &names.exclusiveSubDir) ||
      !item(kvkAsset, true, &names.assetName))
    return kcomFailure;
  if (!item(kAlternateServerKey, true, &names.alternateServer)) return kcomFailure;
  if (!hasItem(kAlternateServerKey)) names.alternateServer = names.server;
  return CVault_StoreAssetAccess::createAssetAccess(m_remoteModule, m_options, names, 0, 1, out, 0) == kcomSuccess
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CVault_StoreAssetRef::isSameAsset(IAssetRef* other, int* same) {
  *same = 0;
  CInterfacePtr<IVault_StoreAssetRef> vault;
  if (!other || other->QueryInterface(IID_IVault_StoreAssetRef, reinterpret_cast<void**>(&vault)) != kcomSuccess)
    return kcomSuccess;
  bool failed = false;
  const CXString server = refName(other, IID_IVault_StoreAssetRef, &IVault_StoreAssetRef::getServerName, &failed);
  const CXString asset = refName(other, IID_IVault_StoreAssetRef, &IVault_StoreAssetRef::getAssetName, &failed);
  const CXString alternate =
      refName(other, IID_IVault_StoreAssetRef2, &IVault_StoreAssetRef2::getAlternateServerName, &failed);
  const CXString subDir = refName(other, IID_IVault_StoreAssetRef3, &IVault_StoreAssetRef3::getSubDirName, &failed);
  const CXString exclusive =
      refName(other, IID_IVault_StoreAssetRef4, &IVault_StoreAssetRef4::getExclusiveSubDirName, &failed);
  CXString myServer, myExclusive, mySubDir, myAsset, myAlternate;
  if (failed || !item(kvkServer, false, &myServer) || !item(kvkExclusiveFolder, true, &myExclusive) ||
      !item(kvkFolder, true, &mySubDir) || !item(kvkAsset, true, &myAsset) ||
      !item(kAlternateServerKey, true, &myAlternate))
    return kcomFailure;
  if (!hasItem(kAlternateServerKey)) myAlternate = myServer;
  *same = vuIsSameAsset(myServer, myAlternate, myExclusive, mySubDir, myAsset, server, alternate, exclusive, subDir,
                        asset);
  return kcomSuccess;
}

tResultCode CVault_StoreAssetRef::containsAsset(IAssetRef* other, int* contained) {
  *contained = 0;
  CInterfacePtr<IVault_StoreAssetRef> vault;
  CXString server, alternate, exclusive;
  if (!other || other->QueryInterface(IID_IVault_StoreAssetRef, reinterpret_cast<void**>(&vault)) != kcomSuccess ||
      hasItem(kvkAsset) || !item(kvkServer, true, &server) || !item(kAlternateServerKey, true, &alternate) ||
      !item(kvkExclusiveFolder, true, &exclusive))
    return kcomSuccess;
  const CXString otherServer = refName(other, IID_IVault_StoreAssetRef, &IVault_StoreAssetRef::getServerName, nullptr);
  const CXString otherAlternate =
      refName(other, IID_IVault_StoreAssetRef2, &IVault_StoreAssetRef2::getAlternateServerName, nullptr);
  const CXString otherExclusive =
      refName(other, IID_IVault_StoreAssetRef4, &IVault_StoreAssetRef4::getExclusiveSubDirName, nullptr);
  const auto matches = [&](const CXString& name) {
    const auto same = [&](const CXString& theirs) {
      return theirs.length() != 0 && name.equals(theirs, kStringCompareIgnoreCase);
    };
    return name.length() != 0 && (same(otherServer) || same(otherAlternate));
  };
  if (!matches(server) && !matches(alternate)) return kcomSuccess;
  *contained = (exclusive.length() == 0 && otherExclusive.length() == 0) ||
               exclusive.equals(otherExclusive, kStringCompareIgnoreCase);
  return kcomSuccess;
}

// ---- The nested parts hand every call to the class.

ORVAN_BEGIN_INTERFACE_MAP(CVault_StoreAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CVault_StoreAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_INTERFACE_PART(CVault_StoreAssetRef, IID_IAssetRef3, IAssetRef3)
ORVAN_INTERFACE_PART(CVault_StoreAssetRef, IID_IVault_StoreAssetRef, IVault_StoreAssetRef)
ORVAN_INTERFACE_PART(CVault_StoreAssetRef, IID_IVault_StoreAssetRef2, IVault_StoreAssetRef2)
ORVAN_INTERFACE_PART(CVault_StoreAssetRef, IID_IVault_StoreAssetRef3, IVault_StoreAssetRef3)
ORVAN_INTERFACE_PART(CVault_StoreAssetRef, IID_IVault_StoreAssetRef4, IVault_StoreAssetRef4)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetRef, IAssetRef)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetRef, IAssetRef3)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetRef, IVault_StoreAssetRef)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetRef, IVault_StoreAssetRef2)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetRef, IVault_StoreAssetRef3)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetRef, IVault_StoreAssetRef4)

#define VAULT_REF_PART(Part, name, parameters, body) \
  tResultCode CVault_StoreAssetRef::X##Part::name parameters { \
    ORVAN_METHOD_PROLOGUE(CVault_StoreAssetRef, Part);          \
    return pThis->body;                                         \
  }

VAULT_REF_PART(IAssetRef, isSameAsset, (IAssetRef * other, tAssetResolvingMode, int* same), isSameAsset(other, same))
tResultCode CVault_StoreAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_Vault_Store;
  return kcomSuccess;
}
VAULT_REF_PART(IAssetRef, saveToStream, (IDataStream * stream), saveToStream(stream))
VAULT_REF_PART(IAssetRef, loadFromStream, (IDataStream * stream), loadFromStream(stream))
VAULT_REF_PART(IAssetRef, getDisplayString, (unsigned short** first, unsigned short** second),
               getDisplayString(first, second))
VAULT_REF_PART(IAssetRef, getAccess, (int, IAssetAccess*, IAssetAccess** access), getAccess(access))
VAULT_REF_PART(IAssetRef3, containsAsset, (IAssetRef * other, int* contained), containsAsset(other, contained))
VAULT_REF_PART(IVault_StoreAssetRef, getServerName, (unsigned short** name), getServerName(name))
VAULT_REF_PART(IVault_StoreAssetRef, getUserName, (unsigned short** name), getUserName(name))
VAULT_REF_PART(IVault_StoreAssetRef, getAssetName, (unsigned short** name), getAssetName(name))
VAULT_REF_PART(IVault_StoreAssetRef, setServerName, (unsigned short* name), setServerName(name))
VAULT_REF_PART(IVault_StoreAssetRef, setUserName, (unsigned short* name), setUserName(name))
VAULT_REF_PART(IVault_StoreAssetRef, setAssetName, (unsigned short* name), setAssetName(name))
VAULT_REF_PART(IVault_StoreAssetRef2, getAlternateServerName, (unsigned short** name), getAlternateServerName(name))
VAULT_REF_PART(IVault_StoreAssetRef2, setAlternateServerName, (unsigned short* name), setAlternateServerName(name))
VAULT_REF_PART(IVault_StoreAssetRef3, getSubDirName, (unsigned short** name), getSubDirName(name))
VAULT_REF_PART(IVault_StoreAssetRef3, setSubDirName, (unsigned short* name), setSubDirName(name))
VAULT_REF_PART(IVault_StoreAssetRef4, getExclusiveSubDirName, (unsigned short** name), getExclusiveSubDirName(name))
VAULT_REF_PART(IVault_StoreAssetRef4, setExclusiveSubDirName, (unsigned short* name), setExclusiveSubDirName(name))
