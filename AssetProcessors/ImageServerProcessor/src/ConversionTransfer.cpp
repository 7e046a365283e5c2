// The two halves' transfer of a conversion (ConversionTransfer.h). A reply
// comes from another machine: its size is checked before it is read, and
// its text is decoded as UTF-8 only for the error message.

#include "ConversionTransfer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAsset.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IMessageSink.h"
#include "IRemoteModule.h"
#include "IVaultStoreAssetAccess.h"
#include "ImageServerProcessorIDs.h"
#include "InterfaceQueries.h"
#include "LocalConversion.h"
#include "XPVReader.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "updProductInfo.h"
#include "upkPack.h"

namespace {

constexpr int kErrConversion = 14;
constexpr u32 kKeyMessage = "Mess"_4cc;
constexpr u32 kKeyReference = "ARef"_4cc;
constexpr u32 kKeyParameters = "Parm"_4cc;
constexpr u32 kMessageConvert = "CvLo"_4cc;
constexpr u32 kByteType = "Byte"_4cc;
constexpr char kErrorMarker[] = "CONVERSION_ERROR";
constexpr u64 kMarkerSize = sizeof kErrorMarker - 1;
constexpr u64 kCopyStep = 32768;

// Asks `isAddressLocal` about a server name handed out by `get`.
template <class Getter>
bool isLocalServer(IRemoteModule3* remote, Getter get) {
  unsigned short* name = nullptr;
  int local = 0;
  const bool known = get(&name) == kcomSuccess && name && remote->isAddressLocal(name, &local) == kcomSuccess;
  uStringDispose(name);
  return known && local;
}

bool isLocalVaultAsset(IAssetAccess* asset, IAssetStoreMgr* manager) {
  const CInterfacePtr<IRemoteModule3> remote = partOf<IRemoteModule3>(manager, IID_IRemoteModule3);
  const CInterfacePtr<IVault_StoreAssetAccess> vault = partOf<IVault_StoreAssetAccess>(asset, IID_IVault_StoreAssetAccess);
  if (!remote || !vault) return false;
  if (isLocalServer(remote, [&](unsigned short** name) { return vault->getServerName(name); })) return true;
  const CInterfacePtr<IVault_StoreAssetAcces2> vault2 =
      partOf<IVault_StoreAssetAcces2>(asset, IID_IVault_StoreAssetAcces2);
  return vault2 && isLocalServer(remote, [&](unsigned short** name) { return vault2->getAlternateServerName(name); });
}

bool referenceOf(IAssetInformation* info, std::vector<u8>* bytes) {
  int size = 0;
  int written = 0;
  if (!info || info->getFieldBinaryValueSize(g_fidAssetReference, &size) != kcomSuccess || size <= 0) return false;
  bytes->resize(size_t(size));
  return info->getFieldBinaryValue(g_fidAssetReference, bytes->data(), size, &written) == kcomSuccess &&
         written == size;
}

bool sizeOf(IDataStream* stream, u64* size) { return stream->getSize(size) == kcomSuccess && *size <= 0xFFFFFFFFu; }

// The asset a stored reference names, opened through the manager.
bool assetOfReference(unsigned char** request, IAssetStoreMgr* manager, IAssetAccess** access) {
  unsigned char** reference = nullptr;
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IAsset> asset;
  bool loaded = false;
  if (upkRecGetHdl(request, kKeyReference, nullptr, &reference) && reference &&
      createMemoryStreamInstance(&stream) == kcomSuccess && stream) {
    const u32 size = ommGetHdlSize(reference);
    loaded = stream->write(*reference, size) == kcomSuccess && stream->setPos(0) == kcomSuccess && manager &&
             manager->createAsset(&asset) == kcomSuccess && asset && asset->loadFromStream(stream) == kcomSuccess &&
             asset->getAccess(0, access) == kcomSuccess && *access;
  }
  if (reference) ommDisposeHdl(reference);
  return loaded;
}

}  // namespace

int isLocalAsset(IAssetAccess* asset, IAssetStoreMgr* manager) {
  if (!asset) return 0;
  const CInterfacePtr<IUnixFileAssetAccess> file = partOf<IUnixFileAssetAccess>(asset, IID_IUnixFileAssetAccess);
  unsigned short* path = nullptr;
  if (file && file->getPathname(&path) == kcomSuccess) {
    uStringDispose(path);
    return 1;
  }
  const CInterfacePtr<IAssetAccessInAsset> inAsset = partOf<IAssetAccessInAsset>(asset, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> host;
  if (inAsset && inAsset->getHostAssetAccess(&host) == kcomSuccess && host) {
    return isLocalAsset(host, manager);
  }
  if (isLocalVaultAsset(asset, manager)) return 1;
  return updProductIsServer() && partOf<IMessageSink>(asset, IID_IMessageSink) ? 1 : 0;
}

bool makeConversionRequest(IAssetInformation* info, const CXString& parameters, IDataStream** request) {
  *request = nullptr;
  std::vector<u8> reference;
  if (!referenceOf(info, &reference)) return false;
  unsigned char** pack = nullptr;
  CInterfacePtr<IDataStream> stream;
  const bool made = upkNewRec(&pack) && upkRecPutLong(pack, kKeyMessage, int32(kMessageConvert)) &&
                    upkRecPutPtr(pack, kKeyReference, kByteType, reference.data(), u32(reference.size())) &&
                    upkRecPutCXString(pack, kKeyParameters, parameters) &&
                    createMemoryStreamInstance(&stream) == kcomSuccess && stream &&
                    CXPVReader::packToStream(pack, stream);
  upkDispose(pack);
  if (made) *request = stream.detach();
  return made;
}

int callRemoteModule(IRemoteModule* servers, IRemoteModule4* streams, IAssetInformation* info,
                     const CXString& parameters, IDataStream** reply) {
  *reply = nullptr;
  CInterfacePtr<IDataStream> request;
  if (!servers || !streams || !makeConversionRequest(info, parameters, &request)) return 0;
  // A server that fails is no error of the conversion, which goes on here.
  CuerSilentScope silent;
  unsigned short* current = nullptr;
  int answered = 0;
  for (;;) {
    unsigned short* next = nullptr;
    if (servers->getNextRemoteModule(CLSID_ImageServerProcessor, current, &next) != kcomSuccess || !next || !*next) {
      uStringDispose(next);
      break;
    }
    uStringDispose(current);
    current = next;
    CInterfacePtr<IDataStream> answer;
    u64 size = 0;
    if (request->setPos(0) == kcomSuccess &&
        streams->openDataStream(current, CLSID_ImageServerProcessor, request, 0, &answer) == kcomSuccess && answer &&
        answer->getSize(&size) == kcomSuccess && size != 0) {
      *reply = answer.detach();
      answered = 1;
      break;
    }
  }
  uStringDispose(current);
  return answered;
}

int setErrorFromStream(IDataStream* stream, int markerOnly) {
  u64 size = 0;
  if (!stream || !sizeOf(stream, &size)) {
    uerNoError(kErrConversion);
    return 0;
  }
  u64 start = 0;
  if (markerOnly) {
    char marker[kMarkerSize];
    if (size < kMarkerSize || stream->setPos(0) != kcomSuccess || stream->read(marker, kMarkerSize) != kcomSuccess ||
        std::memcmp(marker, kErrorMarker, kMarkerSize) != 0) {
      return 1;
    }
    start = kMarkerSize;
  }
  std::string bytes(size_t(size - start), '\0');
  if (stream->setPos(start) != kcomSuccess || (!bytes.empty() && stream->read(bytes.data(), bytes.size()) != kcomSuccess)) {
    uerNoError(kErrConversion);
    return 0;
  }
  std::replace(bytes.begin(), bytes.end(), '\n', '\r');
  CXString text(bytes.empty() ? "" : ("\r" + bytes).c_str());
  uerNoErrorParam(kErrConversion, &text);
  return 0;
}

int handleConvertLocal(unsigned char** request, IAssetStoreMgr* manager, std::chrono::milliseconds timeLimit,
                       IDataStream* scratch, IDataStream** reply) {
  *reply = nullptr;
  CXString parameters;
  unsigned char has = 0;
  CInterfacePtr<IAssetAccess> asset;
  if (!upkRecGetCXString(request, kKeyParameters, &parameters) || !upkRecHasKey(request, kKeyReference, &has) || !has ||
      !assetOfReference(request, manager, &asset)) {
    return 0;
  }
  // Not here either: the client tries its next server.
  if (!isLocalAsset(asset, manager)) return 1;
  CInterfacePtr<IDataStream> output;
  if (convertLocalAsset(asset, parameters, manager, timeLimit, &output)) {
    *reply = output.detach();
    return 1;
  }
  if (!output || !scratch) return 0;
  if (scratch->setPos(0) != kcomSuccess || scratch->setSize(0) != kcomSuccess ||
      scratch->write(kErrorMarker, kMarkerSize) != kcomSuccess || output->setPos(0) != kcomSuccess ||
      !copyStream(output, scratch)) {
    return 0;
  }
  scratch->AddRef();
  *reply = scratch;
  return 1;
}

int copyStream(IDataStream* from, IDataStream* to) {
  u64 size = 0;
  if (!from || !to || from->getSize(&size) != kcomSuccess) return 0;
  u64 position = 0;
  if (from->getPos(&position) != kcomSuccess) return 0;
  u64 left = size > position ? size - position : 0;
  std::vector<u8> buffer;
  try {
    buffer.resize(size_t(std::min(std::max<u64>(left, 1), kCopyStep)));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  while (left) {
    const u64 step = std::min<u64>(left, buffer.size());
    if (from->read(buffer.data(), step) != kcomSuccess || to->write(buffer.data(), step) != kcomSuccess) return 0;
    left -= step;
  }
  return 1;
}
