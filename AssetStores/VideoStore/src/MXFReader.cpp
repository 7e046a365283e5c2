// The MXF reader (MXFReader.h): KLV packet headers, the essence and
// metadata walks, the metadata sets' local items, and the essence copied
// into a cached temporary file.

#include "MXFReader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CByteReader.h"
#include "MPEGReader.h"
#include "TmpFileHandling.h"
#include "TransportDataStream.h"
#include "uerErrors.h"

// Steps through a file packet by packet, the checked end of one value being the start of the next
// packet. walk examines the first word of essence elements, which can end it, and shows other
// packets to an optional visitor. getVideoStreamInfo gives no visitor; getMetadata gives one that
// passes sets to the three set readers, which load a set and run forEachItem over it. getMetadata
// must allocate the URL row first, as readNetworkLocator only fetches and extends it. copyEssence
// makes its own pass with readPacket, started by extractFile through a callback.
const u8 g_pucMXFEssenceElementKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02, 0x01, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const u8 g_pucMXFMetadataSoundEssenceDecsriptorKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                                          0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x42, 0x00};
const u8 g_pucMXFMetadataPictureEssenceDecsriptorKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                                            0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x27, 0x00};
const u8 g_pucMXFMetadataTextLocatorKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                               0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x33, 0x00};
const u8 g_pucMXFMetadataNetworkLocatorKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                                  0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x32, 0x00};
const u8 g_pucMXFMetadataIdentificationKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                                  0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x30, 0x00};

namespace {

constexpr u32 kDVHeader = 0x1F07003F;
constexpr u32 kDVHeader625 = 0x1F0700BF;
constexpr u32 kSequenceHeader = 0x000001B3;
// A value is copied in pieces of at most this size, so 70000 bytes go as 32768, 32768 and 4464.
constexpr u32 kCopyPiece = 32768;

// Identification items and the rows of their texts.
constexpr u16 kTextTags[] = {0x3C01, 0x3C02, 0x3C04, 0x3C08};
constexpr u16 kModificationDate = 0x3C06;
constexpr u16 kToolkitVersion = 0x3C07;
constexpr u16 kURLString = 0x4001;
// Sound descriptor items, in the order of the sound values.
constexpr u16 kSoundTags[] = {0x3D03, 0x3001, 0x3D05, 0x3D07};
constexpr u16 kSoundLengths[] = {8, 8, 1, 4};

// The constant's bytes behind the prefix take no part, so elements of different kinds and numbers
// all match here; copyEssence needs the full key to pick out one of them.
bool isEssence(const u8* key) { return std::memcmp(key, g_pucMXFEssenceElementKey, CMXFReader::kEssencePrefix) == 0; }

bool keyIs(const u8* key, const u8* expected) { return std::memcmp(key, expected, 16) == 0; }

// Sets the position before each read, so callers such as walk do not depend on where a visitor or
// an earlier read left the stream.
int readAt(IDataStream* stream, u64 offset, void* out, u64 count) {
  return stream->setPos(offset) == kcomSuccess && stream->read(out, count) == kcomSuccess;
}

// The value of a metadata set, which must not be empty.
int readSet(IDataStream* stream, const tMXFPacket& packet, std::vector<u8>* value) {
  // The limit is tested before the resize because parsePacket bounds a value only by the file
  // size, which can be far more than should be held in memory.
  if (packet.valueLength == 0 || packet.valueLength > CMXFReader::kMaxSetLength) return 0;
  value->resize(packet.valueLength);
  return readAt(stream, packet.valueStart, value->data(), value->size());
}

// Calls `item` with each local item of the set; fails when an item leaves
// the set or `item` fails.
int forEachItem(const std::vector<u8>& set, const std::function<int(u16 tag, CByteReader& value)>& item) {
  CByteReader items(set.data(), u64(set.size()));
  while (!items.atEnd()) {
    const u16 tag = items.readBE16();
    const u16 length = items.readBE16();
    // An item header takes 4 bytes, so 1 to 3 bytes left over at the end make the reads fail and
    // the whole set is refused. An item of length 0 is accepted and still reaches the callback.
    if (items.failed() || length > items.left()) return 0;
    // The callback gets a reader limited to this item, so it cannot read into the next one.
    CByteReader value = items.subReader(length);
    if (!item(tag, value)) return 0;
  }
  return 1;
}

// The UTF-16 text of an item (big-endian) in host order, up to its first
// 0; fails for an odd length.
int textOf(CByteReader& value, std::u16string* text) {
  // The length is tested before any unit is read, so an odd length fails even when a 0 unit would
  // have ended the text earlier.
  if (value.size() % 2) return 0;
  text->clear();
  while (!value.atEnd()) {
    const char16_t unit = char16_t(value.readBE16());
    if (unit == 0) break;
    text->push_back(unit);
  }
  return 1;
}

// A rational of two u32: numerator div denominator.
int rationalOf(CByteReader& value, u32* out) {
  // The quotient is cut to a whole number: 48000/1 gives 48000, 30000/1001 gives 29. A wrong size
  // or a zero denominator fails with the output untouched.
  if (value.size() != 8) return 0;
  const u32 numerator = value.readBE32();
  const u32 denominator = value.readBE32();
  if (denominator == 0) return 0;
  *out = numerator / denominator;
  return 1;
}

// The length of the text in a row of 16-bit characters.
u32 rowLength(const u16* row, u32 capacity) {
  // The capacity bounds the scan, so a row without a 0 counts as full instead of being read past
  // its end.
  u32 length = 0;
  while (length < capacity && row[length]) ++length;
  return length;
}

}  // namespace

int CMXFReader::isMXF(IDataStream* stream) {
  u64 size = 0;
  u8 start[4];
  // A file of exactly 4 bytes is refused even if they match. On success the stream position is
  // left behind the four bytes.
  if (!stream || stream->getSize(&size) != kcomSuccess || size <= 4 || !readAt(stream, 0, start, 4)) return 0;
  return CByteReader(start, 4).readBE32() == 0x060E2B34;
}

int CMXFReader::isMXF(IAssetAccess* access) {
  CInterfacePtr<IDataStream> stream;
  return access && access->getDataStream(0, &stream) == kcomSuccess && stream && isMXF(stream);
}

int CMXFReader::readIntegerWithVariableSize(IDataStream* stream, u64 n, u64* out) {
  u8 bytes[8];
  // The range of n is tested before the read because the buffer holds only 8 bytes. With n = 3,
  // the bytes 01 02 03 give 66051.
  if (!stream || n < 1 || n > 8 || stream->read(bytes, n) != kcomSuccess) return 0;
  CByteReader reader(bytes, n);
  *out = reader.readBEN(unsigned(n));
  return reader.ok();
}

int CMXFReader::parsePacket(const u8* bytes, u64 count, u64 offset, u64 size, tMXFPacket* out) {
  CByteReader header(bytes, count);
  header.copyBytes(out->key, 16);
  const u8 first = header.readU8();
  u64 length = first;
  // For a first byte 0x83 the next 3 bytes are the length, and the value starts 20 bytes into the
  // packet; for 0x05 the length is 5 and the value starts at 17.
  if (first >= 0x80) {
    const unsigned n = first & 0x7F;
    if (n < 1 || n > 8) return 0;
    length = header.readBEN(n);
  }
  // Offset is compared with size first so that size - offset cannot wrap. A header cut short by
  // the end of the bytes shows up as a failed reader.
  if (header.failed() || offset > size || header.offset() > size - offset) return 0;
  out->valueStart = offset + header.offset();
  // Comparing with the room left, rather than adding length to the start, keeps a huge 64-bit
  // length from wrapping to a small sum. Callers rely on this when they add the two fields.
  if (length > size - out->valueStart) return 0;
  out->valueLength = length;
  return 1;
}

int CMXFReader::readPacket(IDataStream* stream, u64 offset, u64 size, tMXFPacket* out) {
  u8 bytes[kMaxHeader];
  if (offset >= size) return 0;
  // Near the end of the file fewer than kMaxHeader bytes may remain, and asking for more would
  // fail a valid short packet. parsePacket then decides whether those bytes hold a full header.
  const u64 count = std::min<u64>(kMaxHeader, size - offset);
  return readAt(stream, offset, bytes, count) && parsePacket(bytes, count, offset, size, out);
}

int CMXFReader::walk(IAssetAccess* access, IDataStream* stream, u64* size, u64* essenceOffset, int* isMPEG2,
                     u32* firstWord, u8 key[16], const tSetVisitor& visitor) {
  CInterfacePtr<IDataStream> own;
  if (!stream) {
    if (!access || access->getDataStream(0, &own) != kcomSuccess || !own) return 0;
    // The local interface pointer owns the opened stream until walk returns, so the raw pointer
    // stays usable throughout.
    stream = own;
  }
  u64 fileSize = 0;
  if (stream->getSize(&fileSize) != kcomSuccess) return 0;
  if (size) *size = fileSize;
  if (fileSize <= 16) return 0;
  // A packet takes at least 17 bytes (key and a short length); fewer left
  // over at the end are no packet.
  for (u64 position = 0; fileSize - position >= 17;) {
    tMXFPacket packet;
    if (!readPacket(stream, position, fileSize, &packet)) return 0;
    // Copied for every packet, not just essence: when no video is found, the caller's key holds
    // the last packet visited.
    if (key) std::memcpy(key, packet.key, 16);
    // Cannot pass fileSize, as parsePacket checked it, so the subtraction in the loop condition
    // never wraps. It also lies at least 17 bytes ahead, which guarantees that the loop ends.
    const u64 next = packet.valueStart + packet.valueLength;
    if (!isEssence(packet.key)) {
      // A visitor that answers 0 fails the whole walk, so one malformed set also loses the search
      // for the essence behind it.
      if (visitor && !visitor(stream, packet)) return 0;
      position = next;
      continue;
    }
    if (!firstWord) {
      if (essenceOffset) *essenceOffset = position;
      return 1;
    }
    u8 word[4];
    // Essence shorter than 4 bytes, or with another first word such as sound may have, is skipped
    // and the search goes on. firstWord then keeps the word of the last element examined.
    if (packet.valueLength >= 4) {
      if (!readAt(stream, packet.valueStart, word, 4)) return 0;
      *firstWord = CByteReader(word, 4).readBE32();
      const bool dv = *firstWord == kDVHeader || *firstWord == kDVHeader625;
      if (dv || *firstWord == kSequenceHeader) {
        // The test starts behind the 4-byte start code just matched and is bounded by the end of
        // this packet's value. DV needs no test.
        if (isMPEG2) *isMPEG2 = dv ? 0 : CMPEGReader::isMPEG2(0, packet.valueStart + 4, stream, next);
        if (essenceOffset) *essenceOffset = position;
        return 1;
      }
    }
    position = next;
  }
  // Only 16 bytes follow this offset, one too few for a packet, so copyEssence started here copies
  // nothing and still succeeds. The size check above keeps the subtraction from wrapping.
  if (essenceOffset) *essenceOffset = fileSize - 16;
  if (isMPEG2) *isMPEG2 = 0;
  return 1;
}

int CMXFReader::getVideoStreamInfo(IAssetAccess* access, IDataStream* stream, u64* size, u64* essenceOffset,
                                   int* isMPEG2, u32* firstWord, u8 key[16]) {
  return walk(access, stream, size, essenceOffset, isMPEG2, firstWord, key, nullptr);
}

int CMXFReader::getMetadata(IAssetAccess* access, IDataStream* stream, CMetadataStrings* strings,
                            CXString* toolkitVersion, u64* modificationDate, u32 sound[4], u64* size,
                            u64* essenceOffset, u32* firstWord, u8 key[16]) {
  void* row = nullptr;
  // The row must exist before the walk, because locator sets may come in any number and each
  // appends to it. A table of another character width is refused, since the readers copy 16-bit
  // units directly.
  if (!strings || strings->getCount() <= kURLRow || strings->getElementWidth() != 2 ||
      !strings->allocIndStringPtr(kURLRow, kURLRowCapacity, &row)) {
    return 0;
  }
  bool identified = false, soundRead = false;
  const tSetVisitor visitor = [&](IDataStream* in, const tMXFPacket& packet) {
    // The flag is set before the set is read, and later identification sets then fall through to
    // the final answer of 1 and are ignored.
    if (!identified && keyIs(packet.key, g_pucMXFMetadataIdentificationKey)) {
      identified = true;
      return readIdentification(in, packet, strings, toolkitVersion, modificationDate);
    }
    if (keyIs(packet.key, g_pucMXFMetadataNetworkLocatorKey)) return readNetworkLocator(in, packet, strings);
    if (!soundRead && keyIs(packet.key, g_pucMXFMetadataSoundEssenceDecsriptorKey)) {
      soundRead = true;
      return readSoundEssenceDecsriptor(in, packet, sound);
    }
    // Text locators, picture descriptors and every other set tell nothing
    // that is kept.
    return 1;
  };
  // No MPEG-2 answer is asked for here, so the walk skips that test's result and reports only the
  // position, first word and key.
  return walk(access, stream, size, essenceOffset, nullptr, firstWord, key, visitor);
}

int CMXFReader::readIdentification(IDataStream* stream, const tMXFPacket& packet, CMetadataStrings* strings,
                                   CXString* toolkitVersion, u64* modificationDate) {
  std::vector<u8> set;
  if (!readSet(stream, packet, &set)) return 0;
  bool taken[std::size(kTextTags)] = {};
  return forEachItem(set, [&](u16 tag, CByteReader& value) {
    // The index in kTextTags is also the row in the string table: tag 0x3C04 at index 2 fills row
    // 2. Reordering the array would move the texts.
    for (u32 row = 0; row < std::size(kTextTags); ++row) {
      if (tag != kTextTags[row]) continue;
      std::u16string text;
      if (!textOf(value, &text)) return 0;
      void* buffer = nullptr;
      // The first item of each tag wins. A repeat is still decoded before this point, so one of
      // odd length fails the set.
      if (taken[row]) return 1;
      taken[row] = true;
      if (!strings->allocIndStringPtr(row, u32(text.size()), &buffer)) return 0;
      std::memcpy(buffer, text.data(), text.size() * 2);
      return 1;
    }
    // A date of another size is passed over, while a toolkit version of the wrong size below fails
    // the set. If the date is repeated, the last one stays.
    if (tag == kModificationDate && value.size() == 8) {
      const u64 date = value.readBE64();
      if (modificationDate) *modificationDate = date;
    } else if (tag == kToolkitVersion) {
      if (value.size() != 10) return 0;
      std::string version;
      // The values 1, 2, 0, 5 and 1 become "1.2.0.5.1".
      for (int i = 0; i < 5; ++i) version += (i ? "." : "") + std::to_string(value.readBE16());
      if (toolkitVersion) toolkitVersion->append(CXString(version.c_str()));
    }
    return 1;
  });
}

int CMXFReader::readNetworkLocator(IDataStream* stream, const tMXFPacket& packet, CMetadataStrings* strings) {
  std::vector<u8> set;
  void* buffer = nullptr;
  // Fetches the row that getMetadata allocated. A direct call needs that allocation made
  // beforehand.
  if (!readSet(stream, packet, &set) || !strings->getIndStringPtr(kURLRow, &buffer)) return 0;
  u16* const row = static_cast<u16*>(buffer);
  bool found = false;
  return forEachItem(set, [&](u16 tag, CByteReader& value) {
    if (tag != kURLString) return 1;
    std::u16string url;
    if (!textOf(value, &url)) return 0;
    // One locator set adds at most one URL; further URL items are only checked for an even length.
    if (found) return 1;
    found = true;
    // The used part is measured afresh for each set by looking for the first 0, so no count has to
    // be carried between calls.
    const u32 length = rowLength(row, kURLRowCapacity);
    const u32 separator = length ? 1 : 0;
    // Room is kept for the terminator and a margin.
    if ((u64(length) + separator + url.size()) * 2 + 4 > 0xFFFE) return 1;
    if (separator) row[length] = 13;
    std::memcpy(row + length + separator, url.data(), url.size() * 2);
    return 1;
  });
}

int CMXFReader::readSoundEssenceDecsriptor(IDataStream* stream, const tMXFPacket& packet, u32 sound[4]) {
  std::vector<u8> set;
  if (!readSet(stream, packet, &set)) return 0;
  return forEachItem(set, [&](u16 tag, CByteReader& value) {
    for (u32 i = 0; i < std::size(kSoundTags); ++i) {
      if (tag != kSoundTags[i]) continue;
      u32 result = 0;
      // The first two values are rationals, whose wrong size or zero denominator fails the set.
      // The other two are plain integers, and one of unexpected size is ignored, leaving the
      // caller's value as it was.
      if (i < 2) {
        if (!rationalOf(value, &result)) return 0;
      } else if (value.size() == kSoundLengths[i]) {
        result = i == 2 ? value.readU8() : value.readBE32();
      } else {
        return 1;
      }
      if (sound) sound[i] = result;
    }
    return 1;
  });
}

int CMXFReader::copyEssence(IDataStream* container, u64 startOffset, const u8 essenceKey[16], IDataStream* out,
                            u32* hash, u64* length) {
  u64 size = 0;
  if (!container || !out || container->getSize(&size) != kcomSuccess) return 0;
  std::vector<u8> piece(kCopyPiece);
  // startOffset comes from the caller and may lie past the end, so position is compared with size
  // before the subtraction.
  for (u64 position = startOffset; position < size && size - position >= 17;) {
    tMXFPacket packet;
    // The length limit applies to every packet passed, even one whose key does not match.
    if (!readPacket(container, position, size, &packet) || packet.valueLength > 0xFFFFFFFEu) return 0;
    if (keyIs(packet.key, essenceKey)) {
      // One positioning per value is enough, as the pieces are read in sequence; readPacket sets
      // the position again for the next header.
      if (container->setPos(packet.valueStart) != kcomSuccess) return 0;
      for (u64 left = packet.valueLength; left > 0;) {
        const u32 count = u32(std::min<u64>(left, piece.size()));
        // Hash and length are added to, not reset, so the caller must initialise both. Pieces
        // written before a failure remain in the output.
        if (container->read(piece.data(), count) != kcomSuccess || out->write(piece.data(), count) != kcomSuccess ||
            !CTmpFileHandling::hash(piece.data(), count, hash)) {
          return 0;
        }
        *length += count;
        left -= count;
      }
    }
    position = packet.valueStart + packet.valueLength;
  }
  return 1;
}

tResultCode CMXFReader::extractFile(IAssetAccess* source, IAssetStoreMgr* mgr, int isDV, u64 startOffset,
                                    const u8 essenceKey[16], CTempFileInfo* info, tTmpFileSettings* settings) {
  if (!source || !essenceKey || !CTmpFileHandling::nameEndsWith(source, ".mxf")) return kcomFailure;
  // An array parameter is really a pointer, and the lambda would capture just that; the vector
  // gives it its own copy of the 16 bytes.
  std::vector<u8> key(essenceKey, essenceKey + 16);
  const auto writer = [source, startOffset, key](IDataStream* out, u32* hash, u64* length) {
    CInterfacePtr<IDataStream> container;
    return source->getDataStream(0, &container) == kcomSuccess && container &&
           copyEssence(container, startOffset, key.data(), out, hash, length);
  };
  return CTmpFileHandling::extract(mgr, source, isDV ? "dv" : "mpg", settings, info, writer) ? kcomSuccess
                                                                                             : kcomFailure;
}

int CMXFReader::getTransportStream(IDataStream* stream, u64 size, IDataStream** out) {
  if (!stream || !out) return 0;
  CTransportDataStream1* const made = CTransportDataStream1::create();
  if (!made) return uerNoError(1000);
  // A stream of 5000000 bytes gives 5000 and one of 999 bytes gives 1. The upper bound keeps the
  // conversion to 32 bits from losing high bits.
  const u32 capacity = u32(std::clamp<u64>(size / 1000, 1, 0xFFFFFFFFu));
  const int ok = made->initialize(stream, capacity, 1);
  if (ok) {
    *out = made->stream();
    (*out)->AddRef();
  }
  // Gives up the reference from create on success and failure alike. The caller's reference has to
  // be added before this, or the stream could be gone on return.
  made->ExternalRelease();
  return ok;
}
