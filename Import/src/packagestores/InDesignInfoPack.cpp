// CInDesignUtils::getXMPAssetAndInDesignPack and what it reads with
// (CInDesignUtils.h): the XMP packet of the document as a temporary asset,
// the information pack hex-encoded inside it, and the side-car metadata of
// the TagMetaBridge module as the second source of both.

#include <memory>
#include <new>
#include <string>

#include "CBaseDL.h"
#include "CInDesignUtils.h"
#include "CInterfacePtr.h"
#include "FilterModule.h"
#include "IAssetAccess.h"
#include "IAssetConvert.h"
#include "IAssetMetadata.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "InterfaceQueries.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

constexpr char kMetadataElementEnd[] = ":OrvanMetadata>";
constexpr unsigned kLoaderBuffer = 4096;
constexpr u32 kBytesType = "Byte"_4cc;
// Packs are sized in 32 bits; larger side-car data is no pack.
constexpr u64 kLargestPack = 0xFFFFFFFEull;

// A temporary asset named `name` over `data` (rewound) from the manager.
bool tempAsset(IAssetStoreMgr* manager, const char* name, IDataStream* data, IAssetAccess** out) {
  unsigned short* units = nullptr;
  if (!manager || data->setPos(0) != kcomSuccess || !CXString(name).getNewUString(&units)) return false;
  const tResultCode made =
      manager->createTempAssetAccessFromData(&units, data, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, out);
  uStringDispose(units);
  return made == kcomSuccess && *out;
}

// The document's packet as a temporary asset over exactly its bytes.
bool xmpAssetOfDocument(IAssetStoreMgr* manager, IAssetAccess* document, IAssetAccess** out) {
  CInterfacePtr<IDataStream> stream;
  CXMPObjectData object;
  if (!manager || !document || document->getDataStream(0, &stream) != kcomSuccess || !stream ||
      !CInDesignUtils::parseStreamForXMP(stream, &object, nullptr, nullptr) || object.xmpOffset == 0 ||
      object.xmpLength == 0) {
    return false;
  }
  CInterfacePtr<IDataStream> packet;
  return createSubStreamInstance(stream, object.xmpOffset, object.xmpLength, &packet) == kcomSuccess && packet &&
         tempAsset(manager, "VlmStream", packet, out);
}

// Moves the loader past the first ":OrvanMetadata>" that more bytes
// follow.
bool skipToMetadata(CBaseDL* loader) {
  const std::string wanted(kMetadataElementEnd);
  size_t matched = 0;
  unsigned char byte = 0;
  while (loader->readUInt8(&byte)) {
    if (byte == u8(wanted[matched])) {
      if (++matched == wanted.size()) return !loader->hasEndReached();
    } else {
      matched = byte == u8(wanted[0]) ? 1 : 0;
    }
  }
  return false;
}

bool isDigitOrLetter(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The element's content up to "<", in pairs of digits or letters.
bool readHexContent(CBaseDL* loader, std::string* hex) {
  unsigned char c = 0;
  while (loader->readUInt8(&c)) {
    if (c == '<') return !hex->empty() && hex->size() % 2 == 0;
    if (!isDigitOrLetter(c)) return false;
    hex->push_back(char(c));
  }
  return false;
}

// A pack in host order from `bytes` in stream order.
bool packFromStreamBytes(const unsigned char* bytes, u64 size, IPack** out) {
  CInterfacePtr<IPack> pack;
  if (size == 0 || size > kLargestPack || createPackInstance(&pack) != kcomSuccess || !pack ||
      pack->readFromBuffer(bytes, unsigned(size)) != kcomSuccess || pack->swap(0) != kcomSuccess) {
    return false;
  }
  *out = pack.detach();
  return true;
}

// The whole data of `asset` as a pack in host order.
bool packOfAsset(IAssetAccess* asset, IPack** out) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      size == 0 || size > kLargestPack || stream->setPos(0) != kcomSuccess) {
    return false;
  }
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size]);
  return bytes && stream->read(bytes.get(), size) == kcomSuccess && packFromStreamBytes(bytes.get(), size, out);
}

// The side-car metadata of `document` from the TagMetaBridge module.
bool sideCarOf(IAssetStoreMgr* manager, IAssetAccess* document, IAssetAccess** result) {
  CInterfacePtr<IPlugInModule> bridge;
  if (!manager || manager->getModule(CLSID_TagMetaBridge, &bridge) != kcomSuccess || !bridge) return false;
  if (const CInterfacePtr<IAssetConvert> convert = partOf<IAssetConvert>(bridge, IID_IAssetConvert)) {
    unsigned short* parameters = nullptr;
    if (!CXString("GetMetadata").getNewUString(&parameters)) return false;
    const tResultCode converted = convert->convertAsset(document, 0, parameters, result);
    uStringDispose(parameters);
    return converted == kcomSuccess && *result;
  }
  const CInterfacePtr<IExternalMetadata> external = partOf<IExternalMetadata>(bridge, IID_IExternalMetadata);
  return external && external->getExternalMetadata(document, 0, result) == kcomSuccess && *result;
}

}  // namespace

unsigned char xmpParseRecProc(unsigned key, unsigned type, unsigned size, const unsigned char* data, void* context,
                              unsigned char* more) {
  CXMPParseRefCon* const found = static_cast<CXMPParseRefCon*>(context);
  if (key != kInddXMPPacketKey || type != kBytesType || !isXMPPacket(data, size)) return 1;
  CInterfacePtr<IDataStream> stream;
  const CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(found->host, IID_IAssetStoreMgr);
  if (createMemoryStreamInstance(&stream) == kcomSuccess && stream && stream->write(data, size) == kcomSuccess) {
    tempAsset(manager, "VlmPtr", stream, &found->xmpAsset);
  }
  *more = 0;
  return 1;
}

int CInDesignUtils::readInfoPackFromXMP(IAssetAccess* xmp, IPack** infoPack) {
  CBaseDL loader;
  std::string hex;
  if (!xmp || !infoPack || !loader.openStream(xmp, 0, kLoaderBuffer) || !skipToMetadata(&loader) ||
      !readHexContent(&loader, &hex)) {
    return 0;
  }
  std::string bytes(hex.size() / 2, '\0');
  return ummHex2Bin(hex.c_str(), bytes.data(), u32(bytes.size())) &&
         packFromStreamBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), infoPack);
}

void CInDesignUtils::getXMPAssetAndInDesignPack(IUnknown* host, IAssetAccess* document, IAssetAccess** xmpAsset,
                                                IPack** infoPack) {
  const CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(host, IID_IAssetStoreMgr);
  CInterfacePtr<IAssetAccess> xmp;
  xmpAssetOfDocument(manager, document, &xmp);
  CInterfacePtr<IPack> pack;
  if (xmp) readInfoPackFromXMP(xmp, &pack);
  if (!pack && document) {
    CuerSilentScope silent;
    CInterfacePtr<IAssetAccess> sideCar;
    CInterfacePtr<IPack> metadata;
    if (sideCarOf(manager, document, &sideCar) && packOfAsset(sideCar, &metadata) &&
        metadata->getPack(kInddSideCarKey, &pack) == kcomSuccess && pack && !xmp) {
      CXMPParseRefCon context{host, nullptr};
      pack->enumerateRec(xmpParseRecProc, &context);
      xmp = context.xmpAsset;
      if (context.xmpAsset) context.xmpAsset->Release();
    }
  }
  if (xmpAsset && xmp) *xmpAsset = xmp.detach();
  if (infoPack && pack) *infoPack = pack.detach();
}
