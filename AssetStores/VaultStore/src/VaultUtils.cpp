// The vault protocol's pack transport and address comparison
// (VaultUtils.h). Packs from streams are untrusted bytes: the pack
// functions check every item during the byte-order conversion, so a
// damaged pack fails there and is never read further.

#include "VaultUtils.h"

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IVaultStoreAssetAccess.h"
#include "VaultErrors.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "upkPack.h"

// The pack is resized to fit, filled with the raw bytes and then converted in place. After a
// failure its content is unspecified, so the caller may only resize or dispose it.
int vuStreamToPack(IDataStream* stream, unsigned char** pack) {
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess) return 0;
  // An empty stream is a pack too short to have a type word, as the pack
  // functions would name it.
  if (size == 0) return vaultLibraryError(1003);
  // Compared in 64 bits, before the size is narrowed to u32 for the handle; a size of 4294967301
  // would otherwise become 5.
  if (size > kommMaxHandleSize) return vaultLibraryError(kvLibErrOutOfMemory);
  if (!ommResizeHdl(pack, u32(size))) return 0;
  // The position is set because the stream may have been left anywhere by an earlier read or
  // write. *pack is read only after the resize, which may have moved the block.
  if (stream->setPos(0) != kcomSuccess || stream->read(*pack, size) != kcomSuccess) return 0;
  return upkSwap(pack, 1);
}

int vuStreamToNewPack(IDataStream* stream, unsigned char*** pack) {
  unsigned char** handle = nullptr;
  // Starts with size 0, since vuStreamToPack resizes it to the stream. *pack is set only on
  // success, so a failing call leaves the caller nothing to free.
  if (!ommNewHdl(0, 0, &handle)) return 0;
  if (!vuStreamToPack(stream, handle)) {
    ommDisposeHdl(handle);
    return 0;
  }
  *pack = handle;
  return 1;
}

int vuPackToStream(unsigned char** pack, IDataStream* stream) {
  const u32 size = ommGetHdlSize(pack);
  // Converts the caller's own pack in place, so its items cannot be read as host values until the
  // conversion back at the end.
  if (!upkSwap(pack, 0)) return 0;
  // The size is set after the write to cut off what a longer earlier content left behind: a
  // 40-byte pack written over 100 bytes leaves a stream of 40.
  if (stream->setPos(0) != kcomSuccess || stream->write(*pack, size) != kcomSuccess ||
      stream->setSize(size) != kcomSuccess || stream->flush() != kcomSuccess) {
    return 0;
  }
  return upkSwap(pack, 1);
}

// The smart pointer frees the stream if writing fails; detach hands its single reference to the
// caller without releasing it.
int vuPackToNewStream(unsigned char** pack, IDataStream** stream) {
  CInterfacePtr<IDataStream> memory;
  if (createMemoryStreamInstance(&memory) != kcomSuccess) return 0;
  if (!vuPackToStream(pack, memory)) return 0;
  *stream = memory.detach();
  return 1;
}

int vuGetStringFromPack(unsigned char** pack, unsigned int key, int lookFirst, int emptyIfMissing, CXString* out) {
  if (lookFirst) {
    unsigned char has = 0;
    // Failing to look is not the same as finding no key: it fails the call even when
    // emptyIfMissing is 1.
    if (!upkRecHasKey(pack, key, &has)) return 0;
    if (!has) {
      if (!emptyIfMissing) return 0;
      *out = CXString();
      return 1;
    }
  }
  return upkRecGetCXString(pack, key, out);
}

// "alpha:5000" has its colon at index 5 and gives "alpha"; "alpha" comes back unchanged.
CXString stripPortNumber(const CXString& server) {
  const int32 colon = server.indexOf(':');
  return colon < 0 ? server : server.substring(0, u32(colon));
}

namespace {

// Runs a getter of a new UTF-16 text into `out`.
template <class Get>
bool takeText(Get get, CXString* out) {
  // The getter hands over a text that must be disposed here once copied. A getter that succeeds
  // with a null text gives the empty string.
  unsigned short* text = nullptr;
  if (get(&text) != kcomSuccess) return false;
  *out = text ? CXString(text) : CXString();
  uStringDispose(text);
  return true;
}

// Calls read(extension) when the access offers the interface `iid`.
template <class Interface, class Read>
bool whenOffered(IAssetAccess* access, const _GUID& iid, Read read) {
  CInterfacePtr<Interface> extension;
  // An access without the interface counts as success, so the caller's value keeps its default and
  // the chain in vuGetVaultAssetInfo goes on. Only a read that was tried and failed gives false.
  if (access->QueryInterface(iid, reinterpret_cast<void**>(&extension)) != kcomSuccess) return true;
  return read(static_cast<Interface*>(extension));
}

bool sameServer(const CXString& a, const CXString& b) {
  return stripPortNumber(a).equals(stripPortNumber(b), kStringCompareIgnoreCase);
}

// Either the folder pairs are equal, or one side's exclusive folder stands for the other's
// sub-folder: exclusive "" with sub-folder "A" matches exclusive "A" with sub-folder "". These
// comparisons heed letter case, unlike those of server names.
bool sameFolders(const CXString& exclusive1, const CXString& subDir1, const CXString& exclusive2,
                 const CXString& subDir2) {
  if (exclusive1 == exclusive2 && subDir1 == subDir2) return true;
  if (exclusive1.isEmpty() && !subDir1.isEmpty() && subDir1 == exclusive2) return true;
  return !exclusive1.isEmpty() && subDir1.isEmpty() && exclusive1 == subDir2;
}

}  // namespace

int vuGetVaultAssetInfo(IAssetAccess* access, int* isVault, CXString* server, CXString* alternateServer,
                        CXString* exclusiveSubDir, CXString* subDir, CXString* assetName) {
  CInterfacePtr<IVault_StoreAssetAccess> vault;
  *isVault = access->QueryInterface(IID_IVault_StoreAssetAccess, reinterpret_cast<void**>(&vault)) == kcomSuccess;
  if (!*isVault) return 1;
  *exclusiveSubDir = CXString();
  *subDir = CXString();
  // These two come from the base vault interface and are required. The server must be read before
  // it is copied as the default of the alternate server.
  if (!takeText([&](unsigned short** t) { return vault->getServerName(t); }, server) ||
      !takeText([&](unsigned short** t) { return vault->getAssetName(t); }, assetName)) {
    return 0;
  }
  *alternateServer = *server;
  // The reads run in order and stop at the first that fails, so after a result of 0 some outputs
  // are filled and others still hold their defaults.
  const bool read =
      whenOffered<IVault_StoreAssetAcces2>(access, IID_IVault_StoreAssetAcces2, [&](IVault_StoreAssetAcces2* named) {
        return takeText([&](unsigned short** t) { return named->getAlternateServerName(t); }, alternateServer);
      }) &&
      whenOffered<IVault_StoreAssetAcces3>(access, IID_IVault_StoreAssetAcces3, [&](IVault_StoreAssetAcces3* placed) {
        return takeText([&](unsigned short** t) { return placed->getSubDirName(t); }, subDir);
      }) &&
      whenOffered<IVault_StoreAssetAcces4>(access, IID_IVault_StoreAssetAcces4, [&](IVault_StoreAssetAcces4* held) {
        return takeText([&](unsigned short** t) { return held->getExclusiveSubDirName(t); }, exclusiveSubDir);
      });
  return read ? 1 : 0;
}

bool vuIsSameAsset(const CXString& server1, const CXString& alternate1, const CXString& exclusive1,
                   const CXString& subDir1, const CXString& name1, const CXString& server2,
                   const CXString& alternate2, const CXString& exclusive2, const CXString& subDir2,
                   const CXString& name2) {
  // All four pairings are tried, because one side may know the server by the name that the other
  // holds as its alternate.
  const bool servers = sameServer(server1, server2) || sameServer(alternate1, server2) ||
                       sameServer(server1, alternate2) || sameServer(alternate1, alternate2);
  return servers && sameFolders(exclusive1, subDir1, exclusive2, subDir2) && name1 == name2;
}
