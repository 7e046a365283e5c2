// IZipStore: what the ZIP store serves to its own archive objects, entry
// accesses and references: the name encoding of entries without the UTF-8
// flag, whether encrypted entries are listed, the keys of encrypted entries
// and the asset-store manager. The archive objects ask the store through
// this interface only, so that option changes reach the next archive made.

#ifndef I_ZIP_STORE_H
#define I_ZIP_STORE_H

#include "CXString.h"
#include "IUnknown.h"
#include "OrvanGUID.h"
#include "ZipCrypt.h"
#include "ZipUtils.h"

class IAssetStoreMgr;

// {548EC561-FC11-11D4-8412-0080AD78309D}
inline constexpr _GUID IID_IZipStore = {0x548EC561, 0xFC11, 0x11D4, {0x84, 0x12, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x9D}};

class IZipStore : public IUnknown {
 public:
  // The key of an encrypted entry of the archive `hostName`, asked for by
  // index (`byIndex` 1, while listing) or by name. 0 also when no key is
  // known: `key` is then three zero words.
  virtual tResultCode getDecryptionKey(const tZipEntry& entry, const CXString& hostName, const CXString& entryName,
                                       int byIndex, tDecryptionKey* key) = 0;
  virtual tResultCode getAssetStoreMgr(IAssetStoreMgr** manager) = 0;
  // The encoding of entry names and comments without the UTF-8 flag.
  virtual tResultCode getEncoding(tMultiByteEncoding* encoding) = 0;
  // 1 when encrypted entries are left out of listings, else 0.
  virtual tResultCode getIgnoreCrypted(int* ignore) = 0;

 protected:
  ~IZipStore() = default;
};

#endif  // I_ZIP_STORE_H
