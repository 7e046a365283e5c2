// The EPS filter's write-back (EpsImport.h). The IPTC sub-filter writes the
// catalog's IPTC values into a copy of the file's record, which goes back
// into the Photoshop image resources and from them into a new
// "%BeginPhotoshop:" block; the XMP sub-filter writes into a copy of the
// file's packet kept in a temporary file, which then replaces the old
// packet and its "%begin_xml_packet:" line. A DOS EPS header follows the
// PostScript section's new length. Every other byte of the file stays.
//
// Before anything is written the places the parse found must lie in the
// file, inside its PostScript section, and the DOS header's sections must
// neither overlap each other nor the header: a damaged file is refused
// whole rather than edited at wrong offsets. Each replacement first saves
// the file from its offset to the end, and the DOS header: one that fails
// half way (a full disk, an I/O error) puts them back, so that the file is
// never left cut short or shifted.

#include <algorithm>
#include <cstring>
#include <string>

#include "CByteReader.h"
#include "CommHdlOwner.h"
#include "EpsImport.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
// The tail backup keeps its spool file by reference: its owner needs the
// whole type.
#include "IFileRef.h"
#include "PhotoshopResources.h"
#include "RasterFilterOptions.h"
#include "StreamDataHandles.h"
#include "StreamRanges.h"
#include "SubFilterClassIDs.h"
#include "comsComponentsFactory.h"
#include "flt_PostScript.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uerErrors.h"
#include "ummBytes.h"
#include "ummHandles.h"

namespace {

constexpr u32 kHexBytesPerLine = 32;
constexpr u64 kLargestRecord = u64(1) << 32;
constexpr u64 kLargestXMPRegion = 0xFFFFFFFE;
constexpr u32 kPacketCopyPiece = 4096;
constexpr char kTemporaryPrefix[] = "EpsImportXMP";

// A range of the file; empty when its length is 0.
struct tRange {
  u64 offset;
  u64 length;

  bool fitsInto(u64 size) const { return length <= size && offset <= size - length; }
  bool holds(const tRange& inner) const {
    return inner.offset >= offset && inner.length <= length && inner.offset - offset <= length - inner.length;
  }
  bool overlaps(const tRange& other) const {
    return length != 0 && other.length != 0 && offset < other.offset + other.length && other.offset < offset + length;
  }
};

// The image resources as the block the file holds them in: the begin line
// with their size, lines of "% " and 32 bytes as upper-case hex digits,
// the end line; CR LF ends each.
std::string photoshopBlock(unsigned char** resources) {
  const u32 size = ommGetHdlSize(resources);
  std::string block = "%BeginPhotoshop: " + std::to_string(size) + "\r\n";
  char digits[2 * kHexBytesPerLine];
  for (u32 at = 0; at < size; at += kHexBytesPerLine) {
    const u32 count = std::min(kHexBytesPerLine, size - at);
    ummBin2Hex(*resources + at, digits, count);
    block += "% ";
    block.append(digits, 2 * count);
    block += "\r\n";
  }
  return block + "%EndPhotoshop\r\n";
}

bool readAt(IDataStream* stream, u64 offset, void* bytes, u64 count) {
  return stream->setPos(offset) == kcomSuccess && stream->read(bytes, count) == kcomSuccess;
}

bool writeAt(IDataStream* stream, u64 offset, const void* bytes, u64 count) {
  return stream->setPos(offset) == kcomSuccess && stream->write(bytes, count) == kcomSuccess &&
         stream->flush() == kcomSuccess;
}

// `header` with `change` added to the PostScript length and to the
// metafile and TIFF offsets behind the PostScript section's; false for
// bytes without the magic or a value that would leave 32 bits.
bool movedDosHeader(const u8* header, int64 change, u8* moved) {
  CByteReader fields(header, kDosEpsHeaderSize);
  if (!fields.startsWith(kDosEpsMagic, sizeof kDosEpsMagic)) return false;
  fields.skip(sizeof kDosEpsMagic);
  // PostScript offset and length, metafile offset and length, TIFF offset
  // and length.
  u32 values[6];
  for (u32& value : values) value = fields.readLE32();
  if (!fields.ok()) return false;
  bool fits = true;
  const auto add = [change, &fits](u32* value) {
    const int64 sum = int64(*value) + change;
    fits = fits && sum >= 0 && sum <= int64(UINT32_MAX);
    *value = u32(sum);
  };
  add(&values[1]);
  if (values[2] > values[0]) add(&values[2]);
  if (values[4] > values[0]) add(&values[4]);
  std::memcpy(moved, header, sizeof kDosEpsMagic);
  for (unsigned i = 0; i < 6; ++i) ummWriteLE32(moved + sizeof kDosEpsMagic + 4 * i, values[i]);
  return fits;
}

// Whether the block and the packet the parse found lie in the file apart
// from each other, and, for a DOS EPS, inside its PostScript section,
// whose sections lie in the file apart from each other and from the header.
bool placesFit(CPSData* reader, const epsInfoRec& record, int isDosEps, u64 size) {
  const u64 packetStart = record.xmlBeginLineOffset != 0 ? record.xmlBeginLineOffset : record.xmpOffset;
  const u64 packetEnd = std::max(record.xmlEndLineOffset, record.xmpOffset + record.xmpLength);
  const tRange block = {record.photoshopBlockOffset, record.photoshopBlockLength};
  if (record.xmpLength != 0 && packetEnd >= packetStart && block.overlaps({packetStart, packetEnd - packetStart})) {
    return false;
  }
  const tRange places[] = {{record.photoshopBlockOffset, record.photoshopBlockLength},
                           {record.xmpOffset, record.xmpLength},
                           {record.xmlBeginLineOffset, 0},
                           {record.xmlEndLineOffset, 0}};
  tRange postScript = {0, size};
  if (isDosEps) {
    tDosEpsHeader header;
    if (!reader->readDosEpsHeader(&header)) return false;
    postScript = {header.postScriptOffset, header.postScriptLength};
    const tRange sections[] = {{0, kDosEpsHeaderWithChecksum},
                               postScript,
                               {header.metafileOffset, header.metafileLength},
                               {header.tiffOffset, header.tiffLength}};
    for (const tRange& section : sections) {
      if (!section.fitsInto(size)) return false;
      for (const tRange& other : sections) {
        if (&other != &section && section.overlaps(other)) return false;
      }
    }
  }
  return std::all_of(std::begin(places), std::end(places),
                     [&postScript](const tRange& place) { return place.offset == 0 || postScript.holds(place); });
}

// Replaces `oldLength` bytes at `offset` by `bytes` and corrects a DOS EPS
// header by the change: all of it, or the file gets its former bytes back.
bool replaceRegion(IDataStream* stream, u64 offset, u64 oldLength, const std::string& bytes, int isDosEps) {
  const int64 change = int64(bytes.size()) - int64(oldLength);
  u8 header[kDosEpsHeaderSize];
  u8 moved[kDosEpsHeaderSize];
  if (isDosEps && (!readAt(stream, 0, header, sizeof header) || !movedDosHeader(header, change, moved))) return false;
  CStreamTailBackup backup;
  if (!backup.save(stream, offset)) return false;
  if (streamReplaceBytes(stream, offset, oldLength, bytes.data(), bytes.size()) &&
      (!isDosEps || CEpsImport::writeNewDosHeader(stream, change))) {
    return true;
  }
  backup.restore();
  if (isDosEps) writeAt(stream, 0, header, sizeof header);
  return false;
}

// A temporary file opened as an asset; the asset is let go and the file
// deleted when it ends, whichever way.
class CTemporaryFileAsset {
 public:
  CTemporaryFileAsset() = default;
  ~CTemporaryFileAsset() {
    m_asset = nullptr;
    if (m_file) m_file->deleteFile();
  }
  CTemporaryFileAsset(const CTemporaryFileAsset&) = delete;
  CTemporaryFileAsset& operator=(const CTemporaryFileAsset&) = delete;

  bool create(IAssetStoreMgr* manager) {
    osFileSpec path;
    const CXString prefix(kTemporaryPrefix);
    if (!manager || createFileRefInstance(&m_file) != kcomSuccess || !m_file) return false;
    if (m_file->createAsTempFile(&prefix) != kcomSuccess) {
      // Nothing was made that could be deleted.
      m_file = nullptr;
      return false;
    }
    return m_file->resolveNativeFileSpec(&path) == kcomSuccess &&
           manager->createNativeFileAssetAccess(&path, &m_asset) == kcomSuccess && m_asset;
  }
  IAssetAccess* asset() const { return m_asset; }

 private:
  CInterfacePtr<IFileRef> m_file;
  CInterfacePtr<IAssetAccess> m_asset;
};

// Copies `length` bytes at `offset` of `from` into `to`, which takes
// exactly that size, in pieces; the bytes copied end in *copy.
bool copyPacket(IDataStream* from, u64 offset, u64 length, IDataStream* to, std::string* copy) {
  if (to->setSize(length) != kcomSuccess || to->setPos(0) != kcomSuccess || from->setPos(offset) != kcomSuccess) {
    return false;
  }
  copy->clear();
  char piece[kPacketCopyPiece];
  for (u64 done = 0; done < length;) {
    const u64 count = std::min<u64>(kPacketCopyPiece, length - done);
    if (from->read(piece, count) != kcomSuccess || to->write(piece, count) != kcomSuccess) return false;
    copy->append(piece, count);
    done += count;
  }
  return to->flush() == kcomSuccess;
}

}  // namespace

// What the steps share: the file's stream, the parse's record, and
// whether a DOS header leads the file.
struct CEpsImport::tWriteBack {
  IDataStream* stream;
  epsInfoRec* record;
  int isDosEps;
  bool changed = false;
};

tResultCode CEpsImport::writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) {
  int isDosEps = 0;
  if (!info || quickTest(asset, formatIndex, 1, &isDosEps) != kcomSuccess) return kcomFailure;
  u32 created = 0, modified = 0;
  {
    const CuerSilentScope silent;
    if (asset->getAssetDates(&created, &modified) != kcomSuccess) created = modified = 0;
  }
  bool changed = false;
  if (!writeInto(asset, formatIndex, isDosEps, info, &changed)) return kcomFailure;
  // The file's stream is closed by now, so that no later close dates it.
  if (changed && modified != 0) restoreModificationDate(options(), asset, modified);
  return kcomSuccess;
}

bool CEpsImport::writeInto(IAssetAccess* asset, unsigned formatIndex, int isDosEps, IAssetInformation* info,
                           bool* changed) {
  CEPSInformation information;
  if (!information.init(host())) return false;
  epsInfoRec record;
  CPSData reader;
  if (getInformation(asset, &information, &record, &reader, 1) != kcomSuccess) return false;
  const CEpsParseScope scope(&reader, &record);
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!reader.getOriginalDataStream(&stream) || !stream || stream->getSize(&size) != kcomSuccess ||
      !placesFit(&reader, record, isDosEps, size)) {
    return false;
  }
  tWriteBack write{stream, &record, isDosEps};
  if (formatIndex != kepsFormatIllustrator && !writeIPTC(asset, write, info)) return false;
  if (record.xmpLength != 0) {
    const CuerSilentScope silent;
    if (writeXMP(&reader, &record, isDosEps, info)) write.changed = true;
  }
  *changed = write.changed;
  return true;
}

bool CEpsImport::writeIPTC(IAssetAccess* asset, tWriteBack& write, IAssetInformation* info) {
  epsInfoRec& record = *write.record;
  CommHdlOwner before;
  const bool hadRecord = getAnpaHdl(asset, record, 1, before.out());
  if (!hadRecord && !ummNewHdlFromPtr(g_kuiaAnpaHeader, sizeof g_kuiaAnpaHeader, before.out())) return false;
  CInterfacePtr<IDataStream> fork;
  getRsrcStream(asset, 1, 1, &fork);
  CInterfacePtr<IAssetAccess> temporary;
  CInterfacePtr<IDataStream> written;
  u64 size = 0;
  if (createAssetAccessFromHdl(before.get(), fork, &temporary) != kcomSuccess || !temporary ||
      callSubFilterIPTC(temporary, 1, info) != kcomSuccess || temporary->getDataStream(0, &written) != kcomSuccess ||
      !written || written->getSize(&size) != kcomSuccess || size >= kLargestRecord) {
    return false;
  }
  written = nullptr;
  if (!record.photoshopResources || record.photoshopBlockOffset == 0 || record.photoshopBlockLength == 0 ||
      (!hadRecord && size <= sizeof g_kuiaAnpaHeader)) {
    return true;
  }
  CommHdlOwner after;
  if (!getAssetDataHdl(temporary, after.out()) || ommGetHdlSize(after.get()) < sizeof g_kuiaAnpaHeader) return false;
  if (ummEqualHandle(after.get(), before.get())) return true;

  // The resources hold the datasets without the envelope header.
  CommHdlOwner iptc;
  if (!ummNewHdlFromPtr(*after.get() + sizeof g_kuiaAnpaHeader,
                        ommGetHdlSize(after.get()) - u32(sizeof g_kuiaAnpaHeader), iptc.out()) ||
      !photoshopSetAnpaHdl(iptc.get(), record.photoshopResources)) {
    return false;
  }
  const std::string block = photoshopBlock(record.photoshopResources);
  if (!replaceRegion(write.stream, record.photoshopBlockOffset, record.photoshopBlockLength, block, write.isDosEps)) {
    return false;
  }
  write.changed = true;
  const int64 change = int64(block.size()) - int64(record.photoshopBlockLength);
  record.photoshopBlockLength = block.size();
  for (u64* behind : {&record.xmpOffset, &record.xmlBeginLineOffset, &record.xmlEndLineOffset}) {
    if (*behind > record.photoshopBlockOffset) *behind = u64(int64(*behind) + change);
  }
  return true;
}

int CEpsImport::writeXMP(CPSData* reader, epsInfoRec* record, int isDosEps, IAssetInformation* info) {
  CInterfacePtr<IDataStream> stream;
  if (!reader->getOriginalDataStream(&stream) || !stream || record->xmpLength == 0) return 0;
  const bool withLine = record->xmlBeginLineOffset != 0;
  // Without its end line (or with one in front of the packet's end) the
  // header line's region has no end: nothing is replaced then.
  if (withLine && record->xmlEndLineOffset < record->xmpOffset + record->xmpLength) return 0;

  CTemporaryFileAsset temporary;
  CInterfacePtr<IDataStream> copy;
  std::string old;
  if (!temporary.create(record->assetStoreMgr) || temporary.asset()->getDataStream(1, &copy) != kcomSuccess || !copy ||
      !copyPacket(stream, record->xmpOffset, record->xmpLength, copy, &old)) {
    return 0;
  }
  copy = nullptr;
  CommHdlOwner written;
  if (callSubFilter(CLSID_XMPFilter, temporary.asset(), 1, info) != kcomSuccess ||
      !getAssetDataHdl(temporary.asset(), written.out())) {
    return 0;
  }
  std::string packet(reinterpret_cast<const char*>(*written.get()), ommGetHdlSize(written.get()));
  if (packet == old) return 0;

  std::string region = packet;
  u64 offset = record->xmpOffset;
  u64 oldLength = record->xmpLength;
  if (withLine) {
    region = "%begin_xml_packet: " + std::to_string(packet.size()) + "\r\n" + packet + "\r\n";
    offset = record->xmlBeginLineOffset;
    oldLength = record->xmlEndLineOffset - record->xmlBeginLineOffset;
  }
  if (region.size() > kLargestXMPRegion) return 0;
  return replaceRegion(stream, offset, oldLength, region, isDosEps);
}

int CEpsImport::writeNewDosHeader(IDataStream* stream, int64 change) {
  if (change == 0) return 1;
  u8 header[kDosEpsHeaderSize];
  u8 moved[kDosEpsHeaderSize];
  return readAt(stream, 0, header, sizeof header) && movedDosHeader(header, change, moved) &&
         writeAt(stream, 0, moved, sizeof moved);
}
