// The record walks of plain and enhanced metafiles (MetafileRecords.h).

#include "render/MetafileRecords.h"

namespace {

// The placeable key 0x9AC6CDD7 as its little-endian bytes.
constexpr char kPlaceableKey[] = "\xD7\xCD\xC6\x9A";
constexpr u64 kPlaceableHeaderSize = 22;
constexpr u16 kPlainHeaderWords = 9;
constexpr u32 kSmallestPlainRecordWords = 3;
constexpr u16 kPlainEndFunction = 0;
// META_SETWINDOWEXT and META_SETVIEWPORTEXT: two 16-bit extents.
constexpr u16 kSetWindowExt = 0x020C;
constexpr u16 kSetViewportExt = 0x020E;

constexpr u32 kEnhHeaderRecord = 1;
constexpr u32 kEnhEndRecord = 14;
constexpr u32 kSmallestEnhHeader = 88;
constexpr u32 kSmallestEnhRecord = 8;

// Testing the order first keeps a negative difference from turning into a huge unsigned one. Equal
// edges pass as an extent of 0.
bool extentFits(int64 low, int64 high) { return high >= low && u64(high - low) <= kLargestMetafileExtent; }

}  // namespace

// The reader comes by value, so the walk leaves the caller's own position alone. A header with no
// records after it is good, with a count of 0.
tMetafileProblem checkPlainMetafileRecords(CByteReader bytes, u32 mostRecords, u32* count) {
  *count = 0;
  if (bytes.startsWith(kPlaceableKey, 4)) {
    bytes.skip(kPlaceableHeaderSize);
    if (bytes.startsWith(kPlaceableKey, 4)) return kMetafileNestedHeader;
  }
  bytes.skip(2);  // type
  const u16 headerWords = bytes.readLE16();
  bytes.skip(2 + 4 + 2);  // version, file size, object count
  const u64 largestRecordWords = bytes.readLE32();
  bytes.skip(2);  // parameter count
  if (bytes.failed() || headerWords != kPlainHeaderWords) return kMetafileBadHeader;
  while (!bytes.atEnd()) {
    const u64 words = bytes.readLE32();
    const u16 function = bytes.readLE16();
    // The lower bound is tested before the subtraction, which would wrap on unsigned numbers. A
    // size of 5 words leaves (5 - 3) * 2 = 4 parameter bytes that must still be there.
    if (bytes.failed() || words < kSmallestPlainRecordWords || words > largestRecordWords ||
        (words - kSmallestPlainRecordWords) * 2 > bytes.left()) {
      return kMetafileRecordSizeLies;
    }
    if (++*count > mostRecords) return kMetafileTooManyRecords;
    // The walk relies on this to move `bytes` to the next record, however few of the parameters
    // are read below.
    CByteReader parameters = bytes.subReader((words - kSmallestPlainRecordWords) * 2);
    if (function == kSetWindowExt || function == kSetViewportExt) {
      // Height then width, signed; a negative extent only flips the axis.
      const int64 height = int16_t(parameters.readLE16()), width = int16_t(parameters.readLE16());
      // A record too short for both numbers, such as one of 4 words, counts as a bad extent too.
      if (parameters.failed() || width == 0 || height == 0) return kMetafileBadExtent;
    }
    if (function == kPlainEndFunction) break;
  }
  return kMetafileRecordsGood;
}

tMetafileProblem checkEnhMetafileRecords(CByteReader bytes, u32 mostRecords, u32* count) {
  *count = 0;
  bool first = true;
  while (!bytes.atEnd()) {
    const u32 type = bytes.readLE32();
    const u64 size = bytes.readLE32();
    // The size includes the 8 bytes just read: a record of 12 needs 4 more.
    if (bytes.failed() || size < kSmallestEnhRecord || size % 4 != 0 || size - kSmallestEnhRecord > bytes.left()) {
      return kMetafileRecordSizeLies;
    }
    if (++*count > mostRecords) return kMetafileTooManyRecords;
    CByteReader body = bytes.subReader(size - kSmallestEnhRecord);
    // The two differ when the first record is no header, or when a later one is.
    if (first != (type == kEnhHeaderRecord)) return first ? kMetafileBadHeader : kMetafileNestedHeader;
    if (first) {
      if (size < kSmallestEnhHeader) return kMetafileRecordSizeLies;
      // Bounds in device pixels, then the frame in 0.01 mm.
      int64 edges[8];
      for (int64& edge : edges) edge = int32(body.readLE32());
      // 2540 units are an inch, so 96 pixels; 64 bits hold the product for any 32-bit edge.
      const auto framePixels = [](int64 units) { return units * 96 / 2540; };
      if (body.failed() || !extentFits(edges[0], edges[2]) || !extentFits(edges[1], edges[3]) ||
          !extentFits(framePixels(edges[4]), framePixels(edges[6])) ||
          !extentFits(framePixels(edges[5]), framePixels(edges[7]))) {
        return kMetafileBadExtent;
      }
    }
    first = false;
    if (type == kEnhEndRecord) break;
  }
  // Still `first` here means that there were no bytes at all.
  return first ? kMetafileBadHeader : kMetafileRecordsGood;
}
