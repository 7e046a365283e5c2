// The PNG filter's write-back (PngImport.h): the XMP sub-filter writes the
// catalog's values into the file's packet, which goes back as an
// uncompressed iTXt chunk, in place of the old XMP chunk or in front of the
// first IDAT chunk, and into an existing XMP resource of the fork. The
// bytes from the edit's offset to the end are saved first: a failed edit
// puts them and the old size back.

#include <string>

#include "CommHdlOwner.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
// The tail backup keeps its spool file by reference: its owner needs the
// whole type.
#include "IFileRef.h"
#include "MacResMgr.h"
#include "PNGInfo.h"
#include "PngImport.h"
#include "RasterFilterOptions.h"
#include "StreamDataHandles.h"
#include "StreamRanges.h"
#include "SubFilterClassIDs.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "zlib.h"

namespace {

constexpr u32 kChunkFraming = 12;
constexpr char kXMPChunkType[] = "iTXt";
// The keyword, its terminator, compression flag and method 0, and the empty
// language tag and translated keyword.
const std::string kXMPChunkHeader("XML:com.adobe.xmp\0\0\0\0\0", 22);

std::string u32be(u32 value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

// The uncompressed iTXt chunk of `packet`.
std::string xmpChunk(const std::string& packet) {
  const std::string body = kXMPChunkType + kXMPChunkHeader + packet;
  const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  return u32be(u32(kXMPChunkHeader.size() + packet.size())) + body + u32be(u32(crc));
}

// Puts `chunk` in place of the XMP chunk of `info`, or in front of the
// first IDAT chunk; on failure the saved tail comes back.
bool placeChunk(IDataStream* stream, const CPNGInfo& info, const std::string& chunk) {
  u64 offset = 0;
  u32 oldLength = 0;
  const bool replacing = info.getXMPChunkInfo(&offset, &oldLength);
  if (!replacing && !info.getFirstImageDataChunkOffset(&offset)) return false;
  CStreamTailBackup backup;
  if (!backup.save(stream, offset)) return false;
  const bool placed = replacing
                          ? streamReplaceBytes(stream, offset, u64(oldLength) + kChunkFraming, chunk.data(), chunk.size())
                          : streamInsertBytes(stream, offset, chunk.data(), chunk.size());
  if (!placed) backup.restore();
  return placed;
}

}  // namespace

bool CPngImport::writtenPacket(const CPNGInfo& info, IAssetInformation* information, std::string* packet) {
  CInterfacePtr<IAssetAccess> temporary;
  const tResultCode made =
      info.getXMPData()
          ? createAssetAccessFromPtr(const_cast<void*>(info.getXMPData()), info.getXMPDataSize(), nullptr, &temporary)
          : createEmptyXMPAsset(&temporary);
  CommHdlOwner written;
  if (made != kcomSuccess || !temporary || callSubFilter(CLSID_XMPFilter, temporary, 1, information) != kcomSuccess ||
      !getAssetDataHdl(temporary, written.out())) {
    return false;
  }
  packet->assign(reinterpret_cast<const char*>(*written.get()), ommGetHdlSize(written.get()));
  return true;
}

void CPngImport::writeXMPToRsrc(IAssetAccess* asset, const std::string& packet) {
  CuerSilentScope silence;
  CMacResFile fork;
  unsigned char** old = nullptr;
  unsigned char** replacement = nullptr;
  if (!fork.open(asset, 1) || !fork.get1NamedResource(kPhotoshopResource, kXMPResourceName, &old) ||
      !ummNewHdlFromPtr(packet.data(), u32(packet.size()), &replacement)) {
    return;
  }
  if (!fork.replaceRsrcHdl(old, replacement, 1)) {
    ommDisposeHdl(replacement);
    return;
  }
  fork.updateResFile();
}

tResultCode CPngImport::writeAssetInformation(IAssetInformation* information, unsigned formatIndex,
                                              IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  if (formatIndex != kPNG || !asset || !information || asset->getDataStream(1, &stream) != kcomSuccess || !stream ||
      !quickTest(stream, kPNG)) {
    return kcomFailure;
  }
  writeAnpaToRsrc(information, asset);
  u32 created = 0, modified = 0;
  {
    CuerSilentScope silence;
    if (asset->getAssetDates(&created, &modified) != kcomSuccess) created = modified = 0;
  }
  CPNGInfo info;
  std::string packet;
  if (!pngGetInfo(stream, &info) || !writtenPacket(info, information, &packet)) return kcomFailure;
  const auto* old = static_cast<const char*>(info.getXMPData());
  if (old && packet == std::string(old, info.getXMPDataSize())) return kcomSuccess;
  if (!placeChunk(stream, info, xmpChunk(packet))) return kcomFailure;
  writeXMPToRsrc(asset, packet);
  if (modified != 0) {
    // The stream is released first: the date must outlast its closing.
    stream = nullptr;
    restoreModificationDate(options(), asset, modified);
  }
  return kcomSuccess;
}
