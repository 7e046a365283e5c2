// The ZIP entry record, the ZIP64 block, extra-field walking and building,
// the local header writer, DOS dates and archive recognition (ZipUtils.h).
// Relies on the bounded reader for the bytes of the file and on the base
// library's time conversion.

#include "ZipUtils.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "AssetLeadingBytes.h"
#include "CByteReader.h"
#include "IAssetAccess.h"
#include "oiuTime.h"
#include "ummBytes.h"

namespace {

constexpr tMultiByteEncoding kUTF8 = 20100;
constexpr u32 k32BitLimit = 0xFFFFFFFFu;

u32 narrow32(u64 value) { return value >= k32BitLimit ? k32BitLimit : u32(value); }

// Reads `count` bytes at `position` into `buffer`; 0 when they do not all
// lie in the stream.
int readAt(IDataStream* stream, u64 position, void* buffer, u64 count) {
  return !comFailed(stream->setPos(position)) && !comFailed(stream->read(buffer, count));
}

// The bytes a verdict starts from: five, or the whole data when shorter.
constexpr u64 kZipStartBytes = 5;

// What the data's first `count` bytes settle: true with *isZip set, or
// false when only the stub of a self-extracting program can tell.
bool settledByStart(const u8* start, u64 count, int checkSelfExtracting, int* isZip) {
  *isZip = 0;
  if (count < kZipStartBytes) return true;
  const u32 first = ummReadLE32(start);
  *isZip = first == kzipLocalHeaderSignature || first == kzipEndSignature;
  return *isZip || !checkSelfExtracting || start[0] != 'M' || start[1] != 'Z';
}

}  // namespace

tZipEntry::tZipEntry() {
  std::memset(encryptionHeader, 0, sizeof encryptionHeader);
  std::memset(centralHeader, 0, sizeof centralHeader);
  ummWriteLE32(centralHeader, kzipCentralHeaderSignature);
}

tZipEntry::~tZipEntry() = default;

void tZipEntry::reset() {
  name.clear();
  extraField.clear();
  dataStream = nullptr;
  deleted = 0;
  compressedSize = uncompressedSize = localHeaderOffset = 0;
  offsetValidated = 0;
}

u16 tZipEntry::imageLE16(u32 at) const { return ummReadLE16(centralHeader + at); }
u32 tZipEntry::imageLE32(u32 at) const { return ummReadLE32(centralHeader + at); }
void tZipEntry::setImageLE16(u32 at, u16 value) { ummWriteLE16(centralHeader + at, value); }
void tZipEntry::setImageLE32(u32 at, u32 value) { ummWriteLE32(centralHeader + at, value); }

void tZipEntry::setDosDateTime(u16 date, u16 time) {
  setImageLE16(12, time);
  setImageLE16(14, date);
}

void tZipEntry::setSizes(u64 compressed, u64 uncompressed) {
  compressedSize = compressed;
  uncompressedSize = uncompressed;
  setImageLE32(20, narrow32(compressed));
  setImageLE32(24, narrow32(uncompressed));
}

void tZipEntry::setLocalHeaderOffset(u64 offset) {
  localHeaderOffset = offset;
  setImageLE32(42, narrow32(offset));
}

void tZipEntry::setName(const CXString& utf8Name) {
  const char* bytes = utf8Name.getCharBuf();
  name.assign(bytes, bytes + std::strlen(bytes));
  setImageLE16(28, u16(name.size()));
}

CXString tZipEntry::getName() const {
  CXString text;
  text.setChars(reinterpret_cast<const char*>(name.data()), u32(name.size()), kUTF8);
  return text;
}

void CZip64ExtraFieldBlock::buildZip64ExtraFieldBlock(u64 uncompressed, u64 compressed, u64 offset, u32 disk) {
  u8* at = m_block + 4;
  auto put64 = [&at](u64 value) {
    ummWriteLE64(at, value);
    at += 8;
  };
  if (uncompressed > k32BitLimit) put64(uncompressed);
  if (compressed > k32BitLimit) put64(compressed);
  if (offset > k32BitLimit) put64(offset);
  if (disk > 0xFFFF) {
    ummWriteLE32(at, disk);
    at += 4;
  }
  const u16 dataSize = u16(at - (m_block + 4));
  ummWriteLE16(m_block, kzipZip64Tag);
  ummWriteLE16(m_block + 2, dataSize);
  m_size = dataSize ? u16(4 + dataSize) : 0;
}

int parseExtraFieldData(const u8* data, u64 length, tExtraFieldProc procedure, void* context) {
  CByteReader reader(data, length);
  int result = 1;
  while (reader.left() > 4) {
    const u16 tag = reader.readLE16();
    const u16 size = u16(std::min<u64>(reader.readLE16(), reader.left()));
    int more = 1;
    result = procedure(tag, size, reader.readBytes(size), context, &more);
    if (!result || !more) break;
  }
  return result;
}

int buildExtraFieldHandle(const std::vector<u8>& extra, const CZip64ExtraFieldBlock& zip64Block, std::vector<u8>* out) {
  out->clear();
  auto keep = [](u16 tag, u16 size, const u8* data, void* context, int*) {
    if (tag == kzipZip64Tag) return 1;
    auto* built = static_cast<std::vector<u8>*>(context);
    u8 header[4];
    ummWriteLE16(header, tag);
    ummWriteLE16(header + 2, size);
    built->insert(built->end(), header, header + 4);
    built->insert(built->end(), data, data + size);
    return 1;
  };
  parseExtraFieldData(extra.data(), extra.size(), keep, out);
  out->insert(out->end(), zip64Block.getDataPtr(), zip64Block.getDataPtr() + zip64Block.getSize());
  return out->size() <= 0xFFFF;
}

int writeEntryAsLocalFileHeader(tZipEntry& entry, IDataStream* dst) {
  CZip64ExtraFieldBlock zip64;
  zip64.buildZip64ExtraFieldBlock(entry.uncompressedSize, entry.compressedSize, 0, 0);
  std::vector<u8> extra;
  u64 position = 0;
  if (!buildExtraFieldHandle(entry.extraField, zip64, &extra) || entry.name.size() > 0xFFFF ||
      comFailed(dst->getPos(&position))) {
    return 0;
  }
  entry.setLocalHeaderOffset(position);
  const u8* image = entry.centralHeader;
  u8 header[kzipLocalHeaderSize];
  ummWriteLE32(header, kzipLocalHeaderSignature);
  std::memcpy(header + 4, image + 6, 14);  // version needed, flags, method, time, date, CRC-32
  ummWriteLE32(header + 18, entry.compressedSize > k32BitLimit ? k32BitLimit : ummReadLE32(image + 20));
  ummWriteLE32(header + 22, entry.uncompressedSize > k32BitLimit ? k32BitLimit : ummReadLE32(image + 24));
  ummWriteLE16(header + 26, u16(entry.name.size()));
  ummWriteLE16(header + 28, u16(extra.size()));
  int written = !comFailed(dst->write(header, sizeof header)) &&
                !comFailed(dst->write(entry.name.data(), entry.name.size())) &&
                !comFailed(dst->write(extra.data(), extra.size()));
  if (written && entry.isEncrypted()) {
    written = !comFailed(dst->write(entry.encryptionHeader, kzipEncryptionHeaderSize));
  }
  return written;
}

int isZipArchiveStream(IDataStream* stream, int checkSelfExtracting, int* isZip) {
  *isZip = 0;
  u64 size = 0;
  if (comFailed(stream->getSize(&size))) return 0;
  u8 start[kZipStartBytes] = {};
  if (size >= kZipStartBytes && !readAt(stream, 0, start, sizeof start)) return 0;
  if (settledByStart(start, size, checkSelfExtracting, isZip)) return 1;
  // Self-extracting programs of two known makers carry their archive at a
  // fixed place behind the program's stub.
  constexpr u64 kMarkerOffset = 608;
  constexpr u64 kStubArchiveOffset = 16768;
  if (size > kMarkerOffset + 8) {
    char marker[8];
    if (!readAt(stream, kMarkerOffset, marker, sizeof marker)) return 0;
    if (std::memcmp(marker, "_winzip_", 8) == 0) {
      *isZip = 1;
      return 1;
    }
  }
  if (size >= kStubArchiveOffset + 5) {
    u8 signature[4];
    if (!readAt(stream, kStubArchiveOffset, signature, sizeof signature)) return 0;
    *isZip = ummReadLE32(signature) == kzipLocalHeaderSignature;
  }
  return 1;
}

int isZipArchive(IAssetAccess* asset, int checkSelfExtracting, int* isZip) {
  *isZip = 0;
  // The signature settles all but a self-extracting program, from the
  // first bytes every other format test reads too.
  u8 start[kZipStartBytes] = {};
  u64 got = 0;
  if (!readAssetLeadingBytes(asset, start, sizeof start, &got)) return 0;
  if (settledByStart(start, got, checkSelfExtracting, isZip)) return 1;
  CInterfacePtr<IDataStream> stream;
  if (comFailed(asset->getDataStream(0, &stream)) || !stream) return 0;
  return isZipArchiveStream(stream, checkSelfExtracting, isZip);
}

void dosToDate(u16 date, u16 time, u32* seconds) {
  struct tm local = {};
  local.tm_sec = 2 * (time & 0x1F);
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_hour = time >> 11;
  local.tm_mday = date & 0x1F;
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_year = (date >> 9) + 80;
  local.tm_wday = local.tm_yday = local.tm_isdst = -1;
  *seconds = oiuTMToTime(&local);
}

void dateToDOS(u32 seconds, u16* date, u16* time) {
  struct tm local = {};
  // DOS dates start in 1980: earlier times (and unconvertible ones) are
  // written as its first second rather than wrapping into a later year.
  if (!oiuTimeToTM(seconds, &local) || local.tm_year < 80) {
    *date = (1 << 5) | 1;
    *time = 0;
    return;
  }
  *date = u16((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  *time = u16(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}
