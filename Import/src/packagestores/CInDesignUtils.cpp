// CInDesignUtils (CInDesignUtils.h): the document test, the walk of the
// contiguous objects for the XMP packet and the page links. Every read of
// the document goes through CByteReader over bytes read whole first.

#include "CInDesignUtils.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "FilterModule.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPack.h"

namespace {

constexpr u64 kTestedBytes = 128;
constexpr u64 kMasterPagesSize = 2 * u64(kInddPageSize);
constexpr unsigned kByteOrderOffset = 24;
constexpr unsigned kSequenceOffset = 264;
constexpr unsigned kPageCountOffset = 280;
constexpr unsigned kHeaderStreamLengthOffset = 24;
// Enough of a packet to test its header.
constexpr u32 kTestedPacketBytes = 64;
constexpr u32 kUTF16Type = "UChr"_4cc;

// The older layout: 32-bit little-endian words at fixed offsets.
struct tWordAt {
  unsigned offset;
  u32 value;
};
constexpr tWordAt kOlderLayoutWords[] = {{4, 0x56},  {16, 0x41}, {20, 0x4C}, {24, 0x49},
                                         {32, 0x44}, {40, 0x41}, {48, 0x54}, {56, 0x31}};

bool readAt(IDataStream* stream, u64 offset, void* buffer, u64 count) {
  return stream->setPos(offset) == kcomSuccess && stream->read(buffer, count) == kcomSuccess;
}

bool isOlderLayout(const u8* start) {
  CByteReader words(start, kTestedBytes);
  for (const tWordAt& word : kOlderLayoutWords) {
    words.seek(word.offset);
    if (words.readLE32() != word.value) return false;
  }
  words.seek(92);
  return words.readBE32() == "DOCU"_4cc && words.readBE32() == "MENT"_4cc && words.ok();
}

struct tMasterPage {
  bool bigEndian = true;
  u64 sequence = 0;
  u32 pageCount = 0;
};

tMasterPage readMasterPage(const u8* page) {
  CByteReader reader(page, kInddPageSize);
  tMasterPage master;
  reader.seek(kByteOrderOffset);
  master.bigEndian = reader.readU8() != 1;
  reader.seek(kSequenceOffset);
  master.sequence = reader.readLE64();
  reader.seek(kPageCountOffset);
  master.pageCount = reader.readLE32();
  return master;
}

// The packet of the object at `at` whose header is `header`, when its
// stream is an XMP packet with its length in front.
bool readXMPObject(IDataStream* stream, u64 at, const u8* header, bool bigEndian, CXMPObjectData* out,
                   bool* failed) {
  CByteReader fields(header, kInddObjectHeaderSize);
  fields.seek(16);
  const u32 uid = fields.readLE32();
  const u32 classID = fields.readLE32();
  const u32 streamLength = fields.readLE32();
  if (streamLength <= 4) return false;
  u8 lengthBytes[4];
  if (!readAt(stream, at + kInddObjectHeaderSize, lengthBytes, sizeof lengthBytes)) return *failed = true;
  const u32 packetLength = CByteReader(lengthBytes, sizeof lengthBytes).read32(bigEndian);
  if (u64(packetLength) + 4 != streamLength) return false;
  u8 start[kTestedPacketBytes];
  const u32 tested = std::min(packetLength, kTestedPacketBytes);
  if (!readAt(stream, at + kInddXMPHeaderSize, start, tested)) return *failed = true;
  if (!isXMPPacket(start, tested)) return false;
  *out = CXMPObjectData{at + kInddXMPHeaderSize, packetLength, uid, classID, kInddXMPHeaderSize,
                        kInddObjectTrailerSize};
  return true;
}

struct tLinksContext {
  CXString* links;
};

unsigned char appendLink(unsigned, unsigned type, unsigned size, const unsigned char* data, void* context,
                         unsigned char*) {
  if (type != kUTF16Type || size <= 1) return 1;
  CXString* const links = static_cast<tLinksContext*>(context)->links;
  // Appended as a unit: texts made from UTF-8 take a line feed for a
  // carriage return.
  static const unsigned short kLineFeed = 0x0A;
  if (!links->isEmpty()) links->append(&kLineFeed, 1);
  const u32 count = size / 2;
  std::vector<unsigned short> units(count);
  std::memcpy(units.data(), data, size_t(count) * 2);
  links->append(units.data(), count);
  return 1;
}

}  // namespace

int CInDesignUtils::isInDesignAsset(IAssetAccess* asset, int fork) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  u8 start[kTestedBytes];
  if (!asset || asset->getDataStream(fork, &stream) != kcomSuccess || !stream ||
      stream->getSize(&size) != kcomSuccess || size <= kTestedBytes || !readAt(stream, 0, start, kTestedBytes)) {
    return 0;
  }
  if (std::memcmp(start, kInddMasterPageGUID, 4) == 0 && std::memcmp(start + 16, "DOCUMENT", 8) == 0) return 1;
  return isOlderLayout(start) ? 1 : 0;
}

int CInDesignUtils::parseStreamForXMP(IDataStream* stream, CXMPObjectData* out, unsigned long long* endOffset,
                                      bool* bigEndianOut) {
  u64 size = 0;
  std::vector<u8> pages(kMasterPagesSize);
  if (!stream || !out || stream->getSize(&size) != kcomSuccess || size < kMasterPagesSize ||
      !readAt(stream, 0, pages.data(), kMasterPagesSize)) {
    return 0;
  }
  const u8* const second = pages.data() + kInddPageSize;
  if (std::memcmp(pages.data(), kInddMasterPageGUID, 16) != 0 || std::memcmp(second, kInddMasterPageGUID, 16) != 0)
    return 0;
  const tMasterPage first = readMasterPage(pages.data());
  const tMasterPage other = readMasterPage(second);
  const tMasterPage& current = other.sequence > first.sequence ? other : first;

  CXMPObjectData found = *out;
  u64 at = u64(current.pageCount) * kInddPageSize;
  while (at + 2 * u64(kInddObjectHeaderSize) <= size) {
    u8 header[kInddObjectHeaderSize];
    if (!readAt(stream, at, header, sizeof header)) return 0;
    if (std::memcmp(header, kInddObjectHeaderGUID, 16) != 0) break;
    bool failed = false;
    readXMPObject(stream, at, header, current.bigEndian, &found, &failed);
    if (failed) return 0;
    at += u64(CByteReader(header + kHeaderStreamLengthOffset, 4).readLE32()) + kInddObjectHeaderSize +
          kInddObjectTrailerSize;
  }
  *out = found;
  if (endOffset) *endOffset = at;
  if (bigEndianOut) *bigEndianOut = current.bigEndian;
  return 1;
}

int CInDesignUtils::getPathLinksList(IPack* page, CXString* links) {
  if (!links) return 0;
  *links = CXString();
  CInterfacePtr<IPack> list;
  if (!page || page->getPack(kInddPathLinksKey, &list) != kcomSuccess || !list) return 0;
  tLinksContext context{links};
  return list->enumerateList(appendLink, &context) == kcomSuccess ? 1 : 0;
}
