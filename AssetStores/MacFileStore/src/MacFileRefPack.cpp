// The pack of a Macintosh file reference (MacFileRefPack.h), through the
// file-sharing information's Macintosh mapping.

#include "MacFileRefPack.h"

#include "CFileSharingInfo.h"
#include "CInterfacePtr.h"
#include "CPackOwner.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IRemoteModule.h"
#include "IUnixFileAssetAccess3.h"
#include "ofiFiles.h"
#include "uStringUtils.h"
#include "upkPack.h"

namespace {

// Where a Macintosh client finds a file.
struct tMacLocation {
  CXString zone, server, volume, folder, file;
  bool hasAlternate = false;
  CXString alternate;
};

// The alternate address of `server` that `addresses` knows, if any.
bool alternateAddress(IUnknown* addresses, const CXString& server, CXString* alternate) {
  CInterfacePtr<IRemoteModule2> remote;
  unsigned short* units = nullptr;
  if (!addresses || addresses->QueryInterface(IID_IRemoteModule2, reinterpret_cast<void**>(&remote)) != kcomSuccess ||
      !server.getNewUString(&units)) {
    return false;
  }
  unsigned short* answer = nullptr;
  const bool answered = remote->getAlternateRemoteModuleAddress(units, &answer) == kcomSuccess && answer;
  if (answered) *alternate = CXString(answer);
  uStringDispose(answer);
  uStringDispose(units);
  return answered;
}

// The volume path splits at its last ':' into folder and file.
bool locationOf(CFileSharingInfo* sharing, IUnknown* addresses, const char* path, tMacLocation* location) {
  CXString inner;
  if (!sharing->mapFromUnixPath(path, &location->zone, &location->server, &location->volume, &inner)) return false;
  const int32 colon = inner.lastIndexOf(':');
  if (colon < 0) {
    location->file = inner;
  } else {
    const u32 rest = u32(colon + 1);
    location->folder = inner.substring(0, u32(colon));
    location->file = inner.substring(rest, inner.length() - rest);
  }
  location->hasAlternate = alternateAddress(addresses, location->server, &location->alternate);
  return true;
}

bool putServer(unsigned char** pack, const tMacLocation& location) {
  return upkRecPutCXString(pack, kMacRefZoneKey, location.zone) &&
         upkRecPutCXString(pack, kMacRefServerKey, location.server) &&
         (!location.hasAlternate || upkRecPutCXString(pack, kMacRefAlternateKey, location.alternate));
}

bool putFile(unsigned char** pack, const tMacLocation& location) {
  return upkRecPutCXString(pack, kMacRefVolumeKey, location.volume) &&
         upkRecPutCXString(pack, kMacRefFolderKey, location.folder) &&
         upkRecPutCXString(pack, kMacRefFileKey, location.file);
}

// The Macintosh file ID of `access`, when it tells one.
bool macFileID(IAssetAccess* access, unsigned* id) {
  CInterfacePtr<IUnixFileAssetAccess3> file;
  return access && access->QueryInterface(IID_IUnixFileAssetAccess3, reinterpret_cast<void**>(&file)) == kcomSuccess &&
         file->getMacFileID(id) == kcomSuccess;
}

// 'ID  ' and, with it, 'PDID' where the access and its folder tell them;
// false only when an item cannot be stored.
bool putFileIDs(unsigned char** pack, IAssetAccess* access) {
  unsigned id = 0;
  if (!macFileID(access, &id)) return true;
  if (!upkRecPutLong(pack, kMacRefFileIDKey, int32(id))) return false;
  CInterfacePtr<IAssetAccess> container;
  unsigned parent = 0;
  if (access->getContainer(&container) != kcomSuccess || !macFileID(container, &parent)) return true;
  return upkRecPutLong(pack, kMacRefParentIDKey, int32(parent));
}

}  // namespace

int createMacRefPackFromAccess(CFileSharingInfo* sharing, IUnknown* addresses, IAssetAccess* access,
                               const CXString& user, unsigned char*** out) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  char path[kofiPathBufferSize];
  tMacLocation location;
  CPackOwner made;
  if (access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->getPathname(path, sizeof path) != kcomSuccess || !locationOf(sharing, addresses, path, &location) ||
      !upkNewRec(&made.pack) || !putServer(made.pack, location) || !putFile(made.pack, location) ||
      !upkRecPutCXString(made.pack, kMacRefUserKey, user) || !putFileIDs(made.pack, access)) {
    return 0;
  }
  *out = made.release();
  return 1;
}

int createMacRefPackFromPath(CFileSharingInfo* sharing, IUnknown* addresses, const char* path, const CXString& user,
                             unsigned char*** out) {
  tMacLocation location;
  CPackOwner made;
  if (!locationOf(sharing, addresses, path, &location) || !upkNewRec(&made.pack) || !putServer(made.pack, location) ||
      !upkRecPutCXString(made.pack, kMacRefUserKey, user) || !putFile(made.pack, location)) {
    return 0;
  }
  *out = made.release();
  return 1;
}
