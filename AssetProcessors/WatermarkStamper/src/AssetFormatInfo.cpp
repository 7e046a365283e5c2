// The source format facts of a watermark run (AssetFormatInfo.h).

#include "AssetFormatInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "CByteReader.h"
#include "CDataLoading.h"
#include "FourCharCode.h"
#include "JPEGReader.h"
#include "MetadataBlocks.h"
#include "WatermarkParameters.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr u64 kCopyBlock = 8192;
constexpr u32 kJPEGScanBuffer = 4096;
// The smallest file whose format is told.
constexpr u64 kShortestSource = 7;
// Where a Scitex CT file has its "CT" mark.
constexpr u64 kSCTMarkOffset = 80;
constexpr u16 kTIFFXMPTag = 700;
// What starts an EXIF segment's body.
constexpr u8 kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
// The largest EXIF block that fits one segment with its header.
constexpr u32 kLargestExifBlock = 0xFFFF - 2 - sizeof kExifHeader;

// The `count` bytes at `offset` of `stream`; false when they are not all
// there.
bool readAt(IDataStream* stream, u64 offset, u64 count, std::vector<u8>* out) {
  out->assign(count, 0);
  return stream->setPos(offset) == kcomSuccess && (count == 0 || stream->read(out->data(), count) == kcomSuccess);
}

bool startsWith(const std::vector<u8>& bytes, const char* mark, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), mark, length) == 0;
}

// The format number of the first six bytes (and, for longer files, the two
// at offset 80); false for none of the seven.
bool formatOf(IDataStream* stream, u64 size, const std::vector<u8>& head, u32* format) {
  if (startsWith(head, "\xFF\xD8\xFF", 3)) *format = CAssetFormatInfo::kJPEG;
  else if (startsWith(head, "MM\0*", 4) || startsWith(head, "II*\0", 4)) *format = CAssetFormatInfo::kTIFF;
  else if (startsWith(head, "BM", 2)) *format = CAssetFormatInfo::kBMP;
  else if (startsWith(head, "\x89PNG", 4)) *format = CAssetFormatInfo::kPNG;
  else if (head[0] == 0x0A && head[2] < 2) *format = CAssetFormatInfo::kPCX;
  else if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6)) *format = CAssetFormatInfo::kGIF;
  else {
    std::vector<u8> mark;
    if (size <= kSCTMarkOffset + 2 || !readAt(stream, kSCTMarkOffset, 2, &mark) || !startsWith(mark, "CT", 2))
      return false;
    *format = CAssetFormatInfo::kSCT;
  }
  return true;
}

CInterfacePtr<IDataStream> dataOf(IAssetAccess* asset, int mode) {
  CInterfacePtr<IDataStream> stream;
  if (asset && asset->getDataStream(mode, &stream) != kcomSuccess) stream = nullptr;
  return stream;
}

// Copies `count` bytes from `from` at `source` to `to` at `target`, in
// blocks; the ranges may overlap only with `target` above `source`, as the
// block copy then runs from the end.
bool copyRange(IDataStream* from, u64 source, IDataStream* to, u64 target, u64 count, bool backwards) {
  std::vector<u8> block(std::min(count, kCopyBlock));
  for (u64 done = 0; done < count;) {
    const u64 step = std::min(count - done, kCopyBlock);
    const u64 at = backwards ? count - done - step : done;
    if (from->setPos(source + at) != kcomSuccess || from->read(block.data(), step) != kcomSuccess ||
        to->setPos(target + at) != kcomSuccess || to->write(block.data(), step) != kcomSuccess)
      return false;
    done += step;
  }
  return true;
}

// Makes room of `count` bytes at `position` of `stream`, moving what
// follows up.
bool insertPlaceholderToStream(IDataStream* stream, u64 position, u64 count) {
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess || position > size || stream->setSize(size + count) != kcomSuccess)
    return false;
  return copyRange(stream, position, stream, position + count, size - position, true);
}

std::vector<CAssetFormatInfo::tDataPart> partsOf(const CItemList& items) {
  std::vector<CAssetFormatInfo::tDataPart> parts;
  for (u32 i = 0; i < items.count; ++i) {
    u64 offset = 0;
    u32 length = 0;
    if (items.get(int(i), &offset, &length)) parts.push_back({offset, length});
  }
  return parts;
}

}  // namespace

int CAssetFormatInfo::readInfo(IAssetAccess* asset) {
  const CInterfacePtr<IDataStream> stream = dataOf(asset, 0);
  return stream && readInfo(stream);
}

int CAssetFormatInfo::readInfo(IDataStream* stream) {
  *this = CAssetFormatInfo();
  u64 size = 0;
  std::vector<u8> head;
  if (stream->getSize(&size) != kcomSuccess || size < kShortestSource || !readAt(stream, 0, 6, &head)) return 0;
  if (!formatOf(stream, size, head, &m_format)) {
    CXString cause("unknown file format");
    uerNoErrorParam(kWatermarkError, &cause);
    return 0;
  }
  if (m_format == kPNG) parsePNG(stream, size);
  return 1;
}

void CAssetFormatInfo::parsePNG(IDataStream* stream, u64 size) {
  CuerSilentScope silent;
  for (u64 position = 8; position + 8 <= size;) {
    std::vector<u8> header;
    if (!readAt(stream, position, 8, &header)) return;
    CByteReader reader(header.data(), header.size());
    const u64 length = reader.readBE32();
    const u32 type = reader.readBE32();
    const u64 occupied = length + 12;
    if (occupied > size - position) return;
    if (type == "IDAT"_4cc || type == "IEND"_4cc) {
      if (type == "IDAT"_4cc && m_insertPosition == 0) m_insertPosition = position;
      return;
    }
    std::vector<u8> data;
    if (type == "IHDR"_4cc) {
      if (!readAt(stream, position + 8, std::min<u64>(length, 16), &data)) return;
      m_interlaced = data.size() > 12 && data[12] == 1;
    } else if (type == "pHYs"_4cc) {
      // Safe to copy, but not carried: the resolution goes with the
      // parameter string, and a PNG file has at most one pHYs.
      if (!readAt(stream, position + 8, std::min<u64>(length, 12), &data)) return;
      CByteReader phys(data.data(), data.size());
      const u32 x = phys.readBE32();
      const u32 y = phys.readBE32();
      if (phys.readU8() == 1 && phys.ok() && (x || y)) m_resolution = std::max(x, y) * 2.54 / 100;
    } else if (type & 0x20) {
      if (!m_parts.empty() && m_parts.back().offset + m_parts.back().length == position)
        m_parts.back().length += occupied;
      else
        m_parts.push_back({position, occupied});
    }
    position += occupied;
  }
}

bool CAssetFormatInfo::parseTIFF(IDataStream* stream, tDataPart* xmp) {
  CuerSilentScope silent;
  u64 size = 0;
  std::vector<u8> header;
  if (stream->getSize(&size) != kcomSuccess || !readAt(stream, 0, 8, &header)) return false;
  if (!startsWith(header, "II", 2) && !startsWith(header, "MM", 2)) return false;
  const bool bigEndian = header[0] == 'M';
  CByteReader head(header.data(), header.size());
  head.skip(4);
  const u64 directory = head.read32(bigEndian);
  std::vector<u8> countBytes;
  if (directory + 2 > size || !readAt(stream, directory, 2, &countBytes)) return false;
  const u64 count = CByteReader(countBytes.data(), 2).read16(bigEndian);
  std::vector<u8> entries;
  if (directory + 2 + count * 12 > size || !readAt(stream, directory + 2, count * 12, &entries)) return false;
  CByteReader reader(entries.data(), entries.size());
  for (u64 i = 0; i < count; ++i) {
    CByteReader entry = reader.subReader(12);
    if (entry.read16(bigEndian) != kTIFFXMPTag) continue;
    entry.skip(2);
    const u64 length = entry.read32(bigEndian);
    const u64 offset = entry.read32(bigEndian);
    if (length <= 4 || offset > size || length > size - offset) return false;
    *xmp = {offset, length};
    return true;
  }
  return false;
}

int CAssetFormatInfo::createParametersString(CXString* out) const {
  static const char* const kFormats[] = {
      "Format=JPEG JPEGQuality=10", "Format=TIFF Compression=None", "Format=BMP", "Format=PDF JPEGQuality=10",
      "Format=SCT",                 "Format=PNG UseInterlace=",      "Format=PCX", "Format=GIF",
  };
  if (m_format > kGIF) return 0;
  std::string text = kFormats[m_format];
  if (m_format == kPNG) text += m_interlaced ? "1" : "0";
  if (m_resolution > 1.0) text += " Resolution=" + std::to_string(static_cast<long long>(std::floor(m_resolution + 0.5)));
  // The converter embeds the streams it is given instead of building
  // metadata from the asset information.
  text += " StoreIPTC=0 StoreXMP=0";
  *out = CXString(text.c_str());
  return 1;
}

int CAssetFormatInfo::getItemListAsStream(IDataStream* stream, const std::vector<tDataPart>& list, const u8* lead,
                                          u32 leadSize, CInterfacePtr<IDataStream>* out, bool* isWindow) {
  *out = nullptr;
  *isWindow = false;
  if (list.empty()) return 1;
  if (list.size() == 1 && leadSize == 0) {
    *isWindow = true;
    return createSubStreamInstance(stream, list[0].offset, list[0].length, &*out) == kcomSuccess;
  }
  // The metadata of one file is small: the copy is held in memory, which
  // also leaves no file behind.
  CInterfacePtr<IDataStream> joined;
  if (createMemoryStreamInstance(&joined) != kcomSuccess || (leadSize && joined->write(lead, leadSize) != kcomSuccess))
    return 0;
  u64 at = leadSize;
  for (const tDataPart& part : list) {
    if (!copyRange(stream, part.offset, joined, at, part.length, false)) return 0;
    at += part.length;
  }
  *out = joined;
  return 1;
}

int CAssetFormatInfo::getMetadataStreams(IAssetAccess* asset, CInterfacePtr<IDataStream>* iptc,
                                         CInterfacePtr<IDataStream>* xmp) {
  *iptc = nullptr;
  *xmp = nullptr;
  if (m_format != kJPEG && m_format != kTIFF) return 1;
  const CInterfacePtr<IDataStream> stream = dataOf(asset, 0);
  if (!stream) return 1;
  CuerSilentScope silent;
  bool window = false;
  if (m_format == kTIFF) {
    tDataPart packet = {};
    if (parseTIFF(stream, &packet)) getItemListAsStream(stream, {packet}, nullptr, 0, xmp, &window);
  } else {
    CJPEGinfo info;
    CDataLoading* loader = new (std::nothrow) CDataLoading;
    if (!loader) return 1;
    u8* cursor = nullptr;
    const bool scanned = loader->setStream(stream, &cursor, 0, kJPEGScanBuffer) &&
                         jpegGetInfoDL(loader, &cursor, &info) == 0;
    loader->ExternalRelease();
    if (!scanned) return 1;
    bool joined = false;
    getItemListAsStream(stream, partsOf(info.m_xmp), nullptr, 0, xmp, &window);
    // The converter reads IPTC datasets after a four-byte lead-in; the
    // comment segments hold bare datasets, which it would otherwise drop.
    getItemListAsStream(stream, partsOf(info.m_iptc), kIPTCSeed, sizeof kIPTCSeed, iptc, &joined);
    // The converter writes no EXIF; the source's first block is carried.
    const std::vector<tDataPart> exif = partsOf(info.m_exif);
    if (!exif.empty() && exif[0].length <= kLargestExifBlock) m_parts = {exif[0]};
  }
  if (window) m_metadataSource = asset;
  return 1;
}

u64 CAssetFormatInfo::calculateBytesToInsert() const {
  u64 total = 0;
  for (const tDataPart& part : m_parts) total += part.length;
  return total;
}

int CAssetFormatInfo::writeAdditionalMetadata(IAssetAccess* source, IAssetAccess* destination) {
  if (m_parts.empty() || (m_format != kPNG && m_format != kJPEG)) return 1;
  CAssetFormatInfo written;
  {
    CuerSilentScope silent;
    if (!written.readInfo(destination) || written.m_format != m_format) return 0;
  }
  const CInterfacePtr<IDataStream> from = dataOf(source, 0);
  const CInterfacePtr<IDataStream> to = dataOf(destination, 1);
  if (!from || !to) return 0;
  std::vector<u8> lead;
  u64 position = written.m_insertPosition;
  if (m_format == kJPEG) {
    // The EXIF segment goes after the start of image and the JFIF segment
    // the converter writes, as readers look for it there.
    std::vector<u8> head;
    if (!readAt(to, 0, 6, &head)) return 0;
    CByteReader reader(head.data(), head.size());
    reader.skip(2);
    position = reader.readBE16() == 0xFFE0 ? 4 + u64(reader.readBE16()) : 2;
    const u64 segment = calculateBytesToInsert() + sizeof kExifHeader + 2;
    lead = {0xFF, 0xE1, u8(segment >> 8), u8(segment)};
    lead.insert(lead.end(), kExifHeader, kExifHeader + sizeof kExifHeader);
  }
  if (position == 0 || !insertPlaceholderToStream(to, position, lead.size() + calculateBytesToInsert()) ||
      to->setPos(position) != kcomSuccess || (!lead.empty() && to->write(lead.data(), lead.size()) != kcomSuccess))
    return 0;
  u64 at = position + lead.size();
  for (const tDataPart& part : m_parts) {
    if (!copyRange(from, part.offset, to, at, part.length, false)) return 0;
    at += part.length;
  }
  return to->flush() == kcomSuccess;
}
