// The Photoshop filter's write-back (PsdImport.h): the IPTC and XMP
// sub-filters write the catalog's values into copies of the document's
// records, and a changed image-resource block replaces the old one in
// place. The bytes from the section's length field to the end are saved
// first: a failed rewrite puts them and the old size back, so that a
// document is never left with a length field that disagrees with its
// block.

#include "CommHdlOwner.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
// The tail backup keeps its spool file by reference: its owner needs the
// whole type.
#include "IFileRef.h"
#include "PhotoshopResources.h"
#include "PsdImport.h"
#include "RasterFilterOptions.h"
#include "StreamDataHandles.h"
#include "StreamRanges.h"
#include "SubFilterClassIDs.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

constexpr u32 kSectionLengthBytes = 4;

// The document's block in a new handle (an empty one without resources).
bool copyOfBlock(const tPhotoshopInfo& info, unsigned char*** out) {
  if (!info.imageResources) return ommNewHdl(0, 0, out);
  return ummNewHdlFromPtr(*info.imageResources, info.imageResourcesLength, out);
}

// Replaces the block, then writes its new length before it; on any failure
// the saved tail and size are put back.
bool rewriteBlock(const tPhotoshopInfo& info, unsigned char** block) {
  IDataStream* const stream = info.stream;
  const u64 lengthAt = info.imageResourcesOffset - kSectionLengthBytes;
  const u32 length = ommGetHdlSize(block);
  const u8 lengthField[kSectionLengthBytes] = {u8(length >> 24), u8(length >> 16), u8(length >> 8), u8(length)};
  CStreamTailBackup backup;
  if (!backup.save(stream, lengthAt)) return false;
  if (streamReplaceBytes(stream, info.imageResourcesOffset, info.imageResourcesLength, *block, length) &&
      stream->setPos(lengthAt) == kcomSuccess && stream->write(lengthField, sizeof lengthField) == kcomSuccess &&
      stream->flush() == kcomSuccess) {
    return true;
  }
  backup.restore();
  return false;
}

}  // namespace

tResultCode CPsdImport::writeAssetInformation(IAssetInformation* information, unsigned formatIndex,
                                              IAssetAccess* asset) {
  tPhotoshopInfo info;
  if (quickTest(asset, formatIndex, 1, &info) != kcomSuccess || info.isResourceForkDocument ||
      getInformation(&info) != kcomSuccess) {
    closePhotoshopInfo(&info);
    return kcomFailure;
  }
  CommHdlOwner block;
  if (!copyOfBlock(info, block.out())) {
    closePhotoshopInfo(&info);
    return kcomFailure;
  }
  u32 created = 0, modified = 0;
  {
    CuerSilentScope silence;
    if (asset->getAssetDates(&created, &modified) != kcomSuccess) created = modified = 0;
  }
  bool changed = writeIPTCIntoBlock(info, information, block.get());
  changed = writeXMPIntoBlock(information, block.get()) || changed;
  const bool written = changed && rewriteBlock(info, block.get());
  closePhotoshopInfo(&info);
  if (!changed) return kcomSuccess;
  if (!written) return kcomFailure;
  if (modified != 0) restoreModificationDate(options(), asset, modified);
  return kcomSuccess;
}

bool CPsdImport::writeIPTCIntoBlock(const tPhotoshopInfo& info, IAssetInformation* information,
                                    unsigned char** block) {
  CommHdlOwner before;
  if (!getAnpaData(info, info.asset, 1, before.out()) &&
      !ummNewHdlFromPtr(g_kuiaAnpaHeader, sizeof g_kuiaAnpaHeader, before.out())) {
    return false;
  }
  CInterfacePtr<IDataStream> fork;
  getRsrcStream(info.asset, 1, 1, &fork);
  CInterfacePtr<IAssetAccess> temporary;
  CommHdlOwner after;
  if (createAssetAccessFromHdl(before.get(), fork, &temporary) != kcomSuccess || !temporary ||
      callSubFilterIPTC(temporary, 1, information) != kcomSuccess || !getAssetDataHdl(temporary, after.out()) ||
      ummEqualHandle(after.get(), before.get())) {
    return false;
  }
  // The record holds the data behind the envelope header.
  const u32 size = ommGetHdlSize(after.get());
  if (size < sizeof g_kuiaAnpaHeader) return false;
  CommHdlOwner record;
  if (!ummNewHdlFromPtr(*after.get() + sizeof g_kuiaAnpaHeader, size - sizeof g_kuiaAnpaHeader, record.out())) {
    return false;
  }
  return photoshopSetAnpaHdl(record.get(), block);
}

bool CPsdImport::writeXMPIntoBlock(IAssetInformation* information, unsigned char** block) {
  CommHdlOwner before;
  CInterfacePtr<IAssetAccess> temporary;
  if (photoshopGetXMPMetadata(*block, ommGetHdlSize(block), before.out())) {
    const u64 size = ommGetHdlSize(before.get());
    if (createAssetAccessFromPtr(*before.get(), size, nullptr, &temporary) != kcomSuccess) return false;
  } else if (!ummNewHdlFromPtr(g_kEmptyXMPPacket, kEmptyXMPPacketSize, before.out()) ||
             createEmptyXMPAsset(&temporary) != kcomSuccess) {
    return false;
  }
  CommHdlOwner after;
  if (!temporary || callSubFilter(CLSID_XMPFilter, temporary, 1, information) != kcomSuccess ||
      !getAssetDataHdl(temporary, after.out()) || ummEqualHandle(after.get(), before.get())) {
    return false;
  }
  return photoshopSetXMPMetadata(after.get(), block);
}
