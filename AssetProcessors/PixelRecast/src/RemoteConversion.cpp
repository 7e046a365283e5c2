// Remote conversion requests, the locality of assets, and the client half
// (RemoteConversion.h).

#include "RemoteConversion.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "CPackUtils.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAsset.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPixelAssetConvert.h"
#include "IRemoteModule.h"
#include "IVaultStoreAssetAccess.h"
#include "MetadataBlocks.h"
#include "ScopedHandle.h"
#include "StreamDataHandles.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr u32 kConvertMessage = "Conv"_4cc;
constexpr u32 kMessageKey = "Mess"_4cc;
constexpr u32 kReferenceKey = "ARef"_4cc;
constexpr u32 kParametersKey = "Parm"_4cc;
constexpr u32 kHorizontalKey = "ResH"_4cc;
constexpr u32 kVerticalKey = "ResV"_4cc;
constexpr u32 kIPTCKey = "IPTC"_4cc;
constexpr u32 kXMPKey = "XMP "_4cc;
constexpr u32 kRecordPack = "reco"_4cc;
// The resolution of an item that names none.
constexpr double kDefaultResolution = 150;

typedef CInterfacePtr<IDataStream> tStreamRef;

// The byte-array item `key` as a memory stream at position 0; null when
// the pack has none or it cannot be read.
tStreamRef itemStream(IPack* pack, u32 key) {
  unsigned type = 0, size = 0;
  CScopedHandle bytes;
  if (!packHasKey(pack, key) || pack->getItemInfo(key, &type, &size) != kcomSuccess ||
      !ommNewHdl(size, 0, bytes.out()))
    return tStreamRef();
  const int wasLocked = ommSetHdlLock(bytes.get(), 1);
  unsigned read = size;
  const bool copied = pack->getByteArray(key, *bytes.get(), &read) == kcomSuccess && read == size;
  ommSetHdlLock(bytes.get(), wasLocked);
  tStreamRef stream;
  if (!copied || !writeHandleToStream(bytes.get(), &stream)) return tStreamRef();
  return stream;
}

// A resolution the client sent, held to what the parameter string allows:
// one that is no number or larger than any the string may give counts as
// missing.
double resolutionItem(IPack* pack, u32 key) {
  double value = 0;
  if (!packHasKey(pack, key) || pack->getDouble(key, &value) != kcomSuccess || !(value <= kLargestParameterNumber))
    return kDefaultResolution;
  return value;
}

// The access the reference bytes in `reference` resolve to, or null.
CInterfacePtr<IAssetAccess> resolved(IAssetStoreMgr* storeMgr, IDataStream* reference) {
  CInterfacePtr<IAsset> asset;
  CInterfacePtr<IAssetAccess> access;
  if (reference && storeMgr->createAsset(&asset) == kcomSuccess && asset &&
      asset->loadFromStream(reference) == kcomSuccess)
    asset->getAccess(0, &access);
  return access;
}

// Whether `name` (which is disposed of) names this machine.
bool namesThisMachine(IRemoteModule3* remote, unsigned short* name) {
  int local = 0;
  const bool answered = name && remote->isAddressLocal(name, &local) == kcomSuccess;
  uStringDispose(name);
  return answered && local;
}

bool isLocalVaultAsset(IAssetAccess* asset, IRemoteModule3* remote) {
  CInterfacePtr<IVault_StoreAssetAccess> vault;
  if (!remote || asset->QueryInterface(IID_IVault_StoreAssetAccess, reinterpret_cast<void**>(&vault)) != kcomSuccess)
    return false;
  unsigned short* name = nullptr;
  if (vault->getServerName(&name) != kcomSuccess) name = nullptr;
  if (namesThisMachine(remote, name)) return true;
  CInterfacePtr<IVault_StoreAssetAcces2> second;
  if (asset->QueryInterface(IID_IVault_StoreAssetAcces2, reinterpret_cast<void**>(&second)) != kcomSuccess)
    return false;
  name = nullptr;
  if (second->getAlternateServerName(&name) != kcomSuccess) name = nullptr;
  return namesThisMachine(remote, name);
}

bool hasPathname(IAssetAccess* asset) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* path = nullptr;
  const bool named = asset->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) == kcomSuccess &&
                     file->getPathname(&path) == kcomSuccess && path;
  uStringDispose(path);
  return named;
}

bool isLocal(IAssetAccess* asset, IRemoteModule3* remote) {
  if (hasPathname(asset)) return true;
  CInterfacePtr<IUnknown> native;
  if (asset->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)) == kcomSuccess) return true;
  CInterfacePtr<IAssetAccessInAsset> inside;
  if (asset->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inside)) == kcomSuccess) {
    CInterfacePtr<IAssetAccess> host;
    return inside->getHostAssetAccess(&host) == kcomSuccess && host && isLocal(host, remote);
  }
  return isLocalVaultAsset(asset, remote);
}

// The item's block that `made` says was written into `block`, read whole
// into `key` of the request; true also when there is none to send.
bool putBlock(bool made, IAssetAccess* block, u32 key, IPack* request) {
  if (!made) return true;
  tStreamRef data;
  unsigned char** bytes = nullptr;
  if (!block || block->getDataStream(0, &data) != kcomSuccess || !getStreamDataHdl(data, &bytes)) return false;
  const tResultCode put = request->putByteArray(key, *bytes, ommGetHdlSize(bytes));
  ommDisposeHdl(bytes);
  return put == kcomSuccess;
}

bool putResolutions(IAssetInformation* information, IPack* request) {
  for (const auto& [field, key] :
       {std::pair{&g_fidHorizontalResolution, kHorizontalKey}, std::pair{&g_fidVerticalResolution, kVerticalKey}}) {
    int set = 0;
    double value = 0;
    if (information->isFieldValueSet(*field, &set) == kcomSuccess && set &&
        information->getFieldRealValue(*field, &value) == kcomSuccess && request->putDouble(key, value) != kcomSuccess)
      return false;
  }
  return true;
}

// The request pack for the item, or null when it cannot be made.
CInterfacePtr<IPack> requestFor(const tRemoteConversionHosts& hosts, IAssetInformation* information,
                                const CXString& parameterText) {
  int size = 0, written = 0;
  CParameters parameters;
  CInterfacePtr<IPack> request;
  if (information->getFieldBinaryValueSize(g_fidAssetReference, &size) != kcomSuccess || size <= 0 ||
      !parameters.initFromString(parameterText) || createRecPackInstance(&request) != kcomSuccess)
    return CInterfacePtr<IPack>();
  std::vector<unsigned char> reference(size_t(size), 0);
  CInterfacePtr<IAssetAccess> iptc, xmp;
  const bool iptcMade = parameters.m_storeIPTC && getIPTCInfo(hosts.storeMgr, hosts.filterMgr, information, &iptc);
  const bool xmpMade = parameters.m_storeXMP && getXMPInfo(hosts.storeMgr, hosts.filterMgr, information, &xmp);
  if (information->getFieldBinaryValue(g_fidAssetReference, reference.data(), size, &written) != kcomSuccess ||
      written != size || request->putLong(kMessageKey, int(kConvertMessage)) != kcomSuccess ||
      request->putByteArray(kReferenceKey, reference.data(), unsigned(size)) != kcomSuccess ||
      request->putString(kParametersKey, parameterText) != kcomSuccess || !putResolutions(information, request) ||
      !putBlock(iptcMade, iptc, kIPTCKey, request) || !putBlock(xmpMade, xmp, kXMPKey, request))
    return CInterfacePtr<IPack>();
  return request;
}

// The reply of `server` to `message`, when it holds bytes, as the whole of
// `output`; false otherwise.
bool tookReply(IRemoteModule4* opener, unsigned short* server, IDataStream* message, IDataStream* output) {
  tStreamRef reply;
  u64 size = 0;
  return message->setPos(0) == kcomSuccess &&
         opener->openDataStream(server, CLSID_PixelRecast, message, 0, &reply) == kcomSuccess && reply &&
         reply->getSize(&size) == kcomSuccess && size != 0 && output->setPos(0) == kcomSuccess &&
         output->setSize(0) == kcomSuccess && copyStream(reply, output);
}

}  // namespace

int readConversionRequest(IDataStream* request, IAssetStoreMgr* storeMgr, tConversionRequest* out) {
  CInterfacePtr<IPack> pack;
  unsigned type = 0;
  int message = 0;
  if (!request || !storeMgr || !CPackUtils::readPackFromDataStream(request, &pack) ||
      pack->getType(&type) != kcomSuccess || type != kRecordPack)
    return 0;
  if (!packHasKey(pack, kMessageKey) || pack->getLong(kMessageKey, &message) != kcomSuccess ||
      u32(message) != kConvertMessage) {
    CXString cause("Mess");
    uerNoErrorParam(kPixelRecastParameterError, &cause);
    return 0;
  }
  CXString text;
  if (!packHasKey(pack, kParametersKey) || pack->getString(kParametersKey, &text) != kcomSuccess ||
      !out->parameters.initFromString(text) || !(out->asset = resolved(storeMgr, itemStream(pack, kReferenceKey))))
    return 0;
  if (out->parameters.m_resolution < 1) {
    out->parameters.m_resolution = std::max(resolutionItem(pack, kHorizontalKey), resolutionItem(pack, kVerticalKey));
    out->parameters.m_resolutionIsAbsolute = 1;
  }
  out->iptc = itemStream(pack, kIPTCKey);
  out->xmp = itemStream(pack, kXMPKey);
  return 1;
}

int isLocalAsset(IAssetAccess* asset, IRemoteModule3* remote) {
  CuerSilentScope askingIsNoError;
  return asset && isLocal(asset, remote);
}

int callRemoteModule(const tRemoteConversionHosts& hosts, IAssetInformation* information,
                     const CXString& parameters, IDataStream* output) {
  tStreamRef message;
  CInterfacePtr<IPack> request;
  if (!information || !output || !hosts.servers || !hosts.opener ||
      !(request = requestFor(hosts, information, parameters)) || createMemoryStreamInstance(&message) != kcomSuccess ||
      !CPackUtils::writePackToDataStream(request, message))
    return 0;
  // A server that cannot convert is no error of the caller's: the next one
  // is asked.
  CuerSilentScope serversMayFail;
  unsigned short* server = nullptr;
  bool converted = false;
  for (;;) {
    unsigned short* next = nullptr;
    const tResultCode named = hosts.servers->getNextRemoteModule(CLSID_PixelRecast, server, &next);
    uStringDispose(server);
    server = next;
    // The manager names no further server by an empty text, and an empty
    // text as the server to follow means from the first again: taken as a
    // name, it would ask the same servers for ever.
    if (named != kcomSuccess || !server || !*server) break;
    if ((converted = tookReply(hosts.opener, server, message, output))) break;
  }
  uStringDispose(server);
  return converted;
}
