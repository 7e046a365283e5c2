// CVault_StoreAssetAccess (VaultAssetAccess.h): the item's container, its
// members (found and created) and whether another access names the same
// item.

#include "VaultAssetAccess.h"

#include "CAssetUtils.h"
#include "VaultAccessErrors.h"
#include "VaultErrors.h"
#include "VaultProtocol.h"
#include "VaultUtils.h"
#include "oiuTime.h"
#include "osuSystem.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The text before the last "/" (`last` true) or the first, or empty.
CXString cutAtSlash(const CXString& path, bool last) {
  const int32 slash = last ? path.lastIndexOf('/') : path.indexOf('/');
  return slash < 0 ? CXString() : path.substring(0, u32(slash));
}

CXString takeText(unsigned short* units) {
  CXString text = units ? CXString(units) : CXString();
  uStringDispose(units);
  return text;
}

// The other name under which the remote module knows the server, when the
// given alternate is none.
void completeAlternate(IRemoteModule* remoteModule, const CXString& server, CXString* alternate) {
  if (alternate->length() != 0 && !alternate->equals(server, kStringCompareIgnoreCase)) return;
  CInterfacePtr<IRemoteModule2> addresses;
  unsigned short* serverUnits = nullptr;
  if (!remoteModule ||
      remoteModule->QueryInterface(IID_IRemoteModule2, reinterpret_cast<void**>(&addresses)) != kcomSuccess ||
      !server.getNewUString(&serverUnits))
    return;
  unsigned short* address = nullptr;
  {
    CuerSilentScope silent;
    if (addresses->getAlternateRemoteModuleAddress(serverUnits, &address) == kcomSuccess && address)
      *alternate = CXString(address);
    uerResetError();
  }
  uStringDispose(address);
  uStringDispose(serverUnits);
}

}  // namespace

tResultCode CVault_StoreAssetAccess::getContainer(IAssetAccess** out) {
  *out = nullptr;
  tVaultItemNames container = names();
  if (container.subAssetName.length() != 0) {
    container.subAssetName = CXString();
  } else if (container.subAssetDir.length() != 0) {
    container.subAssetDir = cutAtSlash(container.subAssetDir, true);
  } else if (container.assetName.length() != 0) {
    container.assetName = CXString();
  } else if (container.subDir.length() == 0) {
    return 1;
  } else {
    container.subDir = cutAtSlash(container.subDir, false);
  }
  return accessTo(container, out);
}

tResultCode CVault_StoreAssetAccess::checkMembers(const _GUID& relation) {
  if (!(relation == ID_AssetRelationContains)) return kcomNotImplemented;
  if (!m_client.isAnAsset()) return kcomSuccess;
  bool has = true;
  if (m_client.getAssetInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &has) && !has) return kcomSuccess;
  vaultError(kvErrNoMembers);
  return kcomFailure;
}

tResultCode CVault_StoreAssetAccess::findRelatedAssetByName(const _GUID& relation, unsigned short* name,
                                                            IAssetAccess** out) {
  *out = nullptr;
  const tResultCode allowed = checkMembers(relation);
  if (allowed != kcomSuccess) return allowed;
  tVaultItemNames member = names();
  const CXString memberName = name ? CXString(name) : CXString();
  if (member.assetName.length() != 0) {
    member.subAssetName = memberName;
  } else {
    member.assetName = memberName;
    member.subAssetDir = CXString();
    member.subAssetName = CXString();
  }
  return accessTo(member, out);
}

tResultCode CVault_StoreAssetAccess::createRelatedAsset(const _GUID& relation, IAssetAccess* source,
                                                        IAssetAccess** out) {
  unsigned short* user = nullptr;
  if (!osuGetUserName().getNewUString(&user)) return kcomFailure;
  const tResultCode result = createRelatedAsset(relation, source, user, out);
  uStringDispose(user);
  return result == kcomSuccess || result == kcomNotImplemented ? result : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::createRelatedAsset(const _GUID& relation, IAssetAccess* source,
                                                        unsigned short* userName, IAssetAccess** out) {
  *out = nullptr;
  const tResultCode allowed = checkMembers(relation);
  if (allowed != kcomSuccess) return allowed;
  if (!source) return kcomFailure;
  const bool sourceHasData = source->hasDataStream() == 0;
  const bool inContainer = m_client.isAnAsset();
  unsigned short* sourceName = CAssetUtils::getPreferredName(source);
  if (!sourceName) return kcomFailure;
  CXString name = takeText(sourceName);

  CVaultClient copy = m_client;
  const CXString user = userName ? CXString(userName) : CXString();
  copy.setUserName(user);
  CXString subDir = copy.getSubDirName();
  u32 permissions = 0;
  if (!copy.verifyUser(&permissions)) return kcomFailure;
  if (!(permissions & kVaultPermWrite)) {
    vaultError(kvErrNoWritePermission, &user);
    return kcomFailure;
  }
  if (!copy.createNewAsset(&subDir, &name)) return kcomFailure;
  copy.setSubDirName(subDir);
  if (!inContainer)
    copy.setAssetName(name);
  else if (sourceHasData)
    copy.setSubAssetName(name);
  else
    copy.setSubAssetDir(copy.getSubAssetDir().length() != 0 ? copy.getSubAssetDir() + "/" + name : name);
  copy.setHasDataStream(sourceHasData);
  if (!copy.createNewAssetVersion(oiuCurrentTime(), user, CXString())) return kcomFailure;

  u32 created = 0, modified = 0;
  if (source->getAssetDates(&created, &modified) != kcomSuccess) created = modified = oiuCurrentTime();
  unsigned short *extension = nullptr, *type = nullptr, *creator = nullptr;
  if (source->getFileNameExtension(&extension) != kcomSuccess) extension = nullptr;
  if (source->getMacFileInfo(&type, &creator) != kcomSuccess) type = creator = nullptr;
  const CXString extensionText = takeText(extension), typeText = takeText(type), creatorText = takeText(creator);
  uerResetError();
  if (!copy.setAssetInfo(created, modified, extensionText, typeText, creatorText, name, sourceHasData))
    return kcomFailure;

  tVaultItemNames made;
  made.server = copy.getServerName();
  made.alternateServer = copy.getAlternateServerName();
  made.user = user;
  made.exclusiveSubDir = copy.getExclusiveSubDirName();
  made.subDir = copy.getSubDirName();
  made.assetName = copy.getAssetName();
  made.subAssetDir = copy.getSubAssetDir();
  made.subAssetName = copy.getSubAssetName();
  return accessTo(made, out) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  if (!other) return kcomSuccess;
  int isVault = 0;
  CXString server, alternate, exclusive, subDir, asset;
  if (!vuGetVaultAssetInfo(other, &isVault, &server, &alternate, &exclusive, &subDir, &asset)) return kcomFailure;
  if (!isVault) return kcomSuccess;
  completeAlternate(m_remoteModule, server, &alternate);
  const tVaultItemNames mine = names();
  CXString myAlternate = m_client.getAlternateServerName();
  completeAlternate(m_remoteModule, mine.server, &myAlternate);
  *same = vuIsSameAsset(mine.server, myAlternate, mine.exclusiveSubDir, mine.subDir, mine.assetName, server,
                        alternate, exclusive, subDir, asset);
  return kcomSuccess;
}
