// CMacFileAssetRef (MacFileAssetRef.h), over the file-sharing
// information's Macintosh mapping and the platform's alias service.

#include "MacFileAssetRef.h"

#include <vector>

#include "CFileSharingInfo.h"
#include "CXString.h"
#include "IAssetStore.h"
#include "MacFileRefPack.h"
#include "ofiFiles.h"
#include "platform/mfpAliases.h"
#include "upkPack.h"

namespace {

// The text of item `key`; "" when the pack has none.
CXString packText(unsigned char** pack, u32 key) {
  // A failed lookup, a missing key and an unreadable text all end as "", so callers cannot tell an
  // absent item from an empty one and treat both as not given.
  CXString text;
  unsigned char has = 0;
  if (!upkRecHasKey(pack, key, &has) || !has || !upkRecGetCXString(pack, key, &text)) return CXString();
  return text;
}

}  // namespace

tResultCode CMacFileAssetRef::setFromAccess(IAssetAccess* access) {
  unsigned char** pack = nullptr;
  // On failure the function returns before replacePack, so the reference keeps the pack it had.
  if (!createMacRefPackFromAccess(sharing(), manager(), access, CXString(""), &pack)) return kcomFailure;
  replacePack(pack);
  return kcomSuccess;
}

const _GUID& CMacFileAssetRef::storeClassID() const { return CLSID_MacFileStore; }

// A server "S", volume "V", folder "A:B" and file "f" without a zone give "S:V:A:B:f".
bool CMacFileAssetRef::displayText(CXString* text) const {
  for (u32 key : {kMacRefZoneKey, kMacRefServerKey, kMacRefVolumeKey, kMacRefFolderKey, kMacRefFileKey}) {
    const CXString part = packText(pack(), key);
    if (part.isEmpty()) continue;
    // The separator depends on the text so far, so the caller must pass an empty text, or the
    // result starts with a colon after the old content.
    if (!text->isEmpty()) *text += ":";
    *text += part;
  }
  return true;
}

bool CMacFileAssetRef::locationPath(char* path) const {
  const CXString server = packText(pack(), kMacRefServerKey);
  const CXString volume = packText(pack(), kMacRefVolumeKey);
  const CXString file = packText(pack(), kMacRefFileKey);
  // The folder may be missing, since the file can lie at the top of the volume; the inner path is
  // then "f" instead of "A:B:f".
  if (server.isEmpty() || volume.isEmpty() || file.isEmpty()) return false;
  const CXString folder = packText(pack(), kMacRefFolderKey);
  CXString inner = folder;
  if (!inner.isEmpty()) inner += ":";
  inner += file;
  if (sharing()->mapToUnixPath(server, volume, inner, path, nullptr)) return true;
  // Another name of the same server helps only when it is another name.
  const CXString alternate = packText(pack(), kMacRefAlternateKey);
  // Case is ignored, because an alternate "SRV" for the server "srv" would only repeat the lookup
  // that has just failed.
  return !alternate.isEmpty() && !alternate.equals(server, kStringCompareIgnoreCase) &&
         sharing()->mapToUnixPath(alternate, volume, inner, path, nullptr);
}

bool CMacFileAssetRef::aliasPath(char* path) const {
  u32 type = 0, size = 0;
  unsigned char has = 0;
  // An alias item of size 0 counts as none, so the buffer below is never empty.
  if (!upkRecHasKey(pack(), kMacRefAliasKey, &has) || !has ||
      !upkRecGetItemInfo(pack(), kMacRefAliasKey, &type, &size) || size == 0) {
    return false;
  }
  std::vector<unsigned char> record(size);
  return upkRecGetPtr(pack(), kMacRefAliasKey, &type, record.data(), &size) &&
         mfpResolveAlias(record.data(), size, path, kofiPathBufferSize);
}

tResultCode CMacFileAssetRef::resolve(IAssetAccess** out) {
  char path[kofiPathBufferSize];
  // A path that maps but cannot be opened also falls through to the alias, which then overwrites
  // the buffer.
  if (locationPath(path) && nativeAccess(path, out) == kcomSuccess) return kcomSuccess;
  // Once the alias gives a path, the result of opening it is final; kFileRefNotResolved is left
  // for the case where it gives none.
  if (aliasPath(path)) return nativeAccess(path, out);
  return kFileRefNotResolved;
}
