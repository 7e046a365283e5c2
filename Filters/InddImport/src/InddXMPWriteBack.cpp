// CInddImport::writeAssetInformation (CInddImport.h): the record's
// metadata written into the document's own XMP packet. The XMP sub-filter
// rewrites a copy of the packet; the packet's contiguous object is then
// rebuilt around the new packet as the XMP specification lays out objects
// of InDesign files (header GUID, UID, class ID, stream length, checksum;
// the packet length in the document's byte order; the packet; the trailer
// GUID and the header's four fields again) and replaces the old one in
// place. The chain of objects ends the file, which stays a whole number of
// 4096-byte pages, zero-filled at its end (Import/doc/indesign_document.md).

#include <cstring>
#include <vector>

#include "CInDesignUtils.h"
#include "CInddImport.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "InterfaceQueries.h"
#include "RasterFilterOptions.h"
#include "StreamDataHandles.h"
#include "StreamRanges.h"
#include "SubFilterClassIDs.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

constexpr u32 kObjectFrameSize = kInddXMPHeaderSize + kInddObjectTrailerSize;
constexpr u64 kLargestObject = 0xFFFFFFFEull;
constexpr u32 kUnknownChecksum = 0xFFFFFFFF;

// Header or trailer: the GUID and the object's four fields.
void writeFrame(u8* at, const u8 (&guid)[16], const CXMPObjectData& object, u32 streamLength) {
  std::memcpy(at, guid, 16);
  ummWriteLE32(at + 16, object.objectUID);
  ummWriteLE32(at + 20, object.objectClassID);
  ummWriteLE32(at + 24, streamLength);
  ummWriteLE32(at + 28, kUnknownChecksum);
}

// The object holding the whole of `packet` in place of `object`.
bool buildObject(IDataStream* packet, const CXMPObjectData& object, bool bigEndian, std::vector<u8>* out) {
  u64 length = 0;
  if (packet->getSize(&length) != kcomSuccess || length + kObjectFrameSize > kLargestObject) return false;
  out->assign(size_t(length) + kObjectFrameSize, 0);
  u8* const bytes = out->data();
  writeFrame(bytes, kInddObjectHeaderGUID, object, u32(length) + 4);
  if (bigEndian) {
    ummWriteBE32(bytes + kInddObjectHeaderSize, u32(length));
  } else {
    ummWriteLE32(bytes + kInddObjectHeaderSize, u32(length));
  }
  if (length && (packet->setPos(0) != kcomSuccess || packet->read(bytes + kInddXMPHeaderSize, length) != kcomSuccess))
    return false;
  writeFrame(bytes + kInddXMPHeaderSize + length, kInddObjectTrailerGUID, object, u32(length) + 4);
  return true;
}

// The file cut or grown to whole pages after `end`, zero from `end` on.
bool padToPages(IDataStream* stream, u64 end) {
  const u64 size = (end + kInddPageSize - 1) / kInddPageSize * kInddPageSize;
  const std::vector<u8> zeros(size_t(size - end), 0);
  return stream->setSize(size) == kcomSuccess && stream->setPos(end) == kcomSuccess &&
         (zeros.empty() || stream->write(zeros.data(), zeros.size()) == kcomSuccess);
}

// Puts the asset's former modification date back unless the options ask
// for the date of the write.
void keepModificationDate(IAssetAccess* asset, IOptions* options, u32 modified) {
  CuerSilentScope silent;
  const CInterfacePtr<IAssetAccess4> dated = partOf<IAssetAccess4>(asset, IID_IAssetAccess4);
  int has = 0, update = 1;
  if (dated && options && options->optionHasValue(oidUpdateDate, &has) == kcomSuccess && has &&
      options->getOptionIntegerValue(oidUpdateDate, &update) == kcomSuccess && update == 0) {
    dated->setAssetDates(0, modified);
  }
}

}  // namespace

tResultCode CInddImport::writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) {
  if (!info || formatIndex != kinddFormatDocument || !quickTest(asset, kinddFormatDocument, 1)) return kcomFailure;
  unsigned created = 0, modified = 0;
  {
    CuerSilentScope silent;
    if (asset->getAssetDates(&created, &modified) != kcomSuccess) created = modified = 0;
  }
  CInterfacePtr<IDataStream> stream;
  CXMPObjectData object;
  unsigned long long end = 0;
  bool bigEndian = false;
  if (asset->getDataStream(1, &stream) != kcomSuccess || !stream ||
      !CInDesignUtils::parseStreamForXMP(stream, &object, &end, &bigEndian) || object.xmpOffset == 0 ||
      object.xmpLength == 0) {
    return kcomFailure;
  }
  CInterfacePtr<IDataStream> copy;
  CInterfacePtr<IAssetAccess> packetAsset;
  CInterfacePtr<IDataStream> packet;
  std::vector<u8> replacement;
  if (createMemoryStreamInstance(&copy) != kcomSuccess || !copy ||
      !copyStreamRange(stream, object.xmpOffset, object.xmpLength, copy) || copy->setPos(0) != kcomSuccess ||
      createAssetAccessFromStream(copy, nullptr, &packetAsset) != kcomSuccess || !packetAsset ||
      callSubFilter(CLSID_XMPFilter, packetAsset, 1, info) != kcomSuccess ||
      packetAsset->getDataStream(0, &packet) != kcomSuccess || !packet ||
      !buildObject(packet, object, bigEndian, &replacement)) {
    return kcomFailure;
  }
  const u64 oldObject = u64(object.xmpLength) + kObjectFrameSize;
  if (!streamReplaceBytes(stream, object.xmpOffset - kInddXMPHeaderSize, oldObject, replacement.data(),
                          replacement.size()) ||
      !padToPages(stream, end + replacement.size() - oldObject)) {
    return kcomFailure;
  }
  stream = nullptr;
  if (modified != 0) keepModificationDate(asset, options(), modified);
  return kcomSuccess;
}
