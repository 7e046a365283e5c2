// CWinFileAssetRef (WinFileAssetRef.h), over the file-sharing
// information's UNC mapping.

#include "WinFileAssetRef.h"

#include "CFileSharingInfo.h"
#include "CPackOwner.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "ofiFiles.h"
#include "upkPack.h"

namespace {

// createWinRefPack stores this key alone; kLocalPathKey is only read here, for the text
// displayText gives when a pack has no UNC path.
constexpr u32 kUNCPathKey = "UNCP"_4cc;
constexpr u32 kLocalPathKey = "LocP"_4cc;

// The lookup can fail, or succeed with has at 0; both end in false, with text left alone.
bool packString(unsigned char** pack, u32 key, CXString* text) {
  unsigned char has = 0;
  return upkRecHasKey(pack, key, &has) && has && upkRecGetCXString(pack, key, text);
}

}  // namespace

// *out is written only when all three steps succeed; release() then hands the pack to the caller.
int createWinRefPack(CFileSharingInfo* sharing, const char* path, unsigned char*** out) {
  CXString unc;
  CPackOwner made;
  if (!sharing->mapFromUnixPath(path, &unc) || !upkNewRec(&made.pack) ||
      !upkRecPutCXString(made.pack, kUNCPathKey, unc)) {
    return 0;
  }
  *out = made.release();
  return 1;
}

// An access without IUnixFileAssetAccess2 has its own error code passed on. The old pack is
// replaced only once the new one is complete, so a failure leaves the reference as it was.
tResultCode CWinFileAssetRef::setFromAccess(IAssetAccess* access) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  char path[kofiPathBufferSize];
  tResultCode result = access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file));
  if (result == kcomSuccess) result = file->getPathname(path, sizeof path);
  if (result != kcomSuccess) return result;
  unsigned char** pack = nullptr;
  if (!createWinRefPack(sharing(), path, &pack)) return kcomFailure;
  replacePack(pack);
  return kcomSuccess;
}

const _GUID& CWinFileAssetRef::storeClassID() const { return CLSID_WindowsFileStore; }

bool CWinFileAssetRef::displayText(CXString* text) const {
  unsigned char hasUNC = 0;
  if (!upkRecHasKey(pack(), kUNCPathKey, &hasUNC)) return false;
  return packString(pack(), hasUNC ? kUNCPathKey : kLocalPathKey, text);
}

// Needs the UNC path: a pack with only a local path has a text to show but gives
// kFileRefNotResolved, as does a UNC path that cannot be mapped to a Unix path.
tResultCode CWinFileAssetRef::resolve(IAssetAccess** out) {
  CXString unc;
  char path[kofiPathBufferSize];
  if (!packString(pack(), kUNCPathKey, &unc) || !sharing()->mapToUnixPath(unc, path, nullptr)) {
    return kFileRefNotResolved;
  }
  return nativeAccess(path, out);
}
