// CWindowsFileStore (WindowsFileStore.h): registration, the store's field
// table and its clients' requests.

#include "WindowsFileStore.h"

#include <new>
#include <string>

#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "WinFileAssetRef.h"
#include "ofiFiles.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr int kOutOfMemory = 1000;
// The server and location keys only work as a pair: answerRequest goes on to the local path when
// either is absent or cannot be read.
constexpr u32 kMacServerKey = "mSrv"_4cc;
constexpr u32 kMacLocationKey = "mLcP"_4cc;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// The rows after those of the file's location (CFileRefStore.h); type
// code 0 is a string.
const tFieldEntry3 kOwnFields[] = {
    {g_fidWindowsFileServerName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWindowsVolumeName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWindowsFolderName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWindowsFileName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMacFileType, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMacFileCreator, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFinderComment, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// A key counts as present only when the lookup itself succeeds and also sets `has`, which starts
// at 0. The signature is fixed by a second use: answerRequest hands this function to localPath as
// the reader of its keys.
bool requestString(unsigned char** request, u32 key, CXString* text) {
  unsigned char has = 0;
  return upkRecHasKey(request, key, &has) && has && upkRecGetCXString(request, key, text);
}

// The POSIX path of a Macintosh location "volume:path" on `server`; the
// volume needs at least one character.
bool macLocationPath(CFileSharingInfo* sharing, const CXString& server, const CXString& location, char* path) {
  // For "Pictures:dir:a.jpg" the colon is at 8, so the volume is the first 8 characters and `rest`
  // is 9. The remaining 18 - 9 = 9 characters, "dir:a.jpg", go on with their colons.
  const int32 colon = location.indexOf(':');
  // Zero means a leading colon and so an empty volume name. A negative index must stop here too,
  // since the casts to u32 below would turn it into a huge length.
  if (colon < 1) return false;
  const u32 rest = u32(colon + 1);
  return sharing->mapToUnixPath(server, location.substring(0, u32(colon)),
                                location.substring(rest, location.length() - rest), path, nullptr);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CWindowsFileStore, CFileRefStore)
ORVAN_INTERFACE_PART(CWindowsFileStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CWindowsFileStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CWindowsFileStore, IID_ICategoryFieldSupport, ICategoryFieldSupport)
ORVAN_INTERFACE_PART(CWindowsFileStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CWindowsFileStore, IID_IAssetStore2, IAssetStore2)
ORVAN_INTERFACE_PART(CWindowsFileStore, IID_IAssetStore3, IAssetStore3)
ORVAN_INTERFACE_PART(CWindowsFileStore, IID_IRemoteHandler, IRemoteHandler)
ORVAN_INTERFACE_PART(CWindowsFileStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CWindowsFileStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CWindowsFileStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CWindowsFileStore, IAssetStore2)

ORVAN_IMPLEMENT_CREATABLE(CWindowsFileStore, CLSID_WindowsFileStore, "Orvan.AssetStore.WinFile.1",
                          "Orvan Windows File AssetStore", 1, kStoreCategories)

CWindowsFileStore::CWindowsFileStore() : CFileRefStore(kOwnFields) {}

CFileRefAssetRef* CWindowsFileStore::newAssetRef() {
  CWinFileAssetRef* const ref = new (std::nothrow) CWinFileAssetRef(manager(), sharing());
  // The failure is reported here, and null is still returned, so the caller has to test the
  // pointer.
  if (!ref) uerNoError(kOutOfMemory);
  return ref;
}

int CWindowsFileStore::answerRequest(unsigned char** request, unsigned char*** reply) {
  CXString server, location;
  // mapToUnixPath gets this buffer as a bare pointer without a length, so its size must stay the
  // shared constant.
  char path[kofiPathBufferSize];
  // The order matters: macLocationPath fills `path` before createWinRefPack reads it. A failure at
  // any step, even a mapped path that lies in no share, falls through to the local path instead of
  // ending the request.
  if (requestString(request, kMacServerKey, &server) && requestString(request, kMacLocationKey, &location) &&
      macLocationPath(sharing(), server, location, path) && createWinRefPack(sharing(), path, reply)) {
    return 1;
  }
  std::string local;
  // The answer is 1 only when a local path was found and a pack was made from it; otherwise it is
  // 0.
  return localPath(request, requestString, &local) && createWinRefPack(sharing(), local.c_str(), reply);
}

// Browsing is left to the other stores.
tResultCode CWindowsFileStore::XIAssetStore2::browseForAsset(unsigned int, unsigned short*, int*, IAssetAccess**) {
  // The out parameters are left untouched, so a caller sees its own starting values after this
  // answer.
  return kcomNotImplemented;
}
