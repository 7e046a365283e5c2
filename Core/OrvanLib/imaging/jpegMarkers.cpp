// Marker segments of JPEG data (jpegMarkers.h): the segment walk
// (jpegSegments.h) and the functions that find, join, insert and delete
// segments. Every offset is checked against the size before a byte is read,
// in 64 bits where a sum could wrap.

#include "jpegMarkers.h"

#include <cassert>
#include <cstring>

#include "jpegSegments.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummBytes.h"
#include "ummHandles.h"
#include "upmHelpers.h"

namespace {

// Bytes behind the marker: -1 for a 16-bit length field, else a fixed count.
int followingBytes(u8 marker) {
  // Left out of these ranges are 0xC8, 0xD0 to 0xD8 and 0x01, which stand alone and fall to the
  // default of 0 bytes, so the walk expects the next 0xFF directly behind such a marker.
  if ((marker >= 0xC0 && marker <= 0xC7) || (marker >= 0xC9 && marker <= 0xCF) || (marker >= 0xE0 && marker <= 0xEF))
    return -1;
  switch (marker) {
    case 0xDB:
    case 0xDE:
    case 0xF7:
    case 0xF8:
    case 0xFE:
      return -1;
    // The fixed counts include the two length bytes, which are not read here, so for 0xDC, 0xDD
    // and 0xDF a segment's payload starts with them.
    case 0xDC:
    case 0xDD:
      return 4;
    case 0xDF:
      return 3;
    default:
      return 0;
  }
}

constexpr u8 kStartOfScan = 0xDA;
constexpr u8 kEndOfImage = 0xD9;
// A segment's length field counts itself and at most 65533 payload bytes.
constexpr u32 kMaxPayload = 65533;

}  // namespace

// The position moves on only when a whole segment was accepted. After kEnd or kMalformed a further
// call gives the same answer.
CJPEGSegmentScanner::tStep CJPEGSegmentScanner::next(tjpegSegment* segment) {
  const u64 start = position_;
  if (start + 2 > size_ || data_[start] != 0xFF) return kMalformed;
  const u8 marker = data_[start + 1];
  if (marker == kStartOfScan || marker == kEndOfImage) return kEnd;
  u64 payload = start + 2, end;
  const int following = followingBytes(marker);
  if (following < 0) {
    if (start + 4 > size_) return kMalformed;
    const u32 length = ummReadBE16(data_ + start + 2);
    // The length counts its own two bytes, so a smaller value would put the end before the
    // payload. With start 2 and length 16, the payload begins at 6 and the end is 20.
    if (length < 2) return kMalformed;
    payload = start + 4;
    end = start + 2 + length;
  } else {
    end = payload + u32(following);
  }
  // An end equal to the size is accepted, but the next call then finds no marker and reports
  // kMalformed: the data must hold a start-of-scan or end-of-image.
  if (end > size_) return kMalformed;
  *segment = {marker, u32(start), u32(payload), u32(end)};
  position_ = u32(end);
  return kSegment;
}

CJPEGSegmentScanner::tStep CJPEGSegmentScanner::find(u8 marker, const void* signature, u32 signatureLength,
                                                     tjpegSegment* segment) {
  tStep step;
  while ((step = next(segment)) == kSegment) {
    // The length test comes first so that memcmp stays inside the segment; a payload shorter than
    // the signature is passed over, not treated as malformed.
    if (segment->marker == marker && segment->end - segment->payload >= signatureLength &&
        (signatureLength == 0 || std::memcmp(data_ + segment->payload, signature, signatureLength) == 0)) {
      return kSegment;
    }
  }
  return step;
}

bool CJPEGSegmentScanner::reachesEnd() {
  tjpegSegment segment;
  tStep step;
  while ((step = next(&segment)) == kSegment) {
  }
  return step == kEnd;
}

int jpegGetOffsetBehindMarker(unsigned char** handle, u8 marker, const void* signature, u32 signatureLength, int* found,
                              u32* offset) {
  *found = 0;
  *offset = 2;
  CommHdlLock lock(handle);
  CJPEGSegmentScanner scanner(lock.data(), ommGetHdlSize(handle));
  if (!scanner.startsWithImage()) return uerNoError(1003);
  tjpegSegment segment;
  const CJPEGSegmentScanner::tStep step = scanner.find(marker, signature, signatureLength, &segment);
  // The scanner stands behind the match, so reachesEnd checks the rest of the segments before an
  // offset is reported. Without a match, find has already walked that far and the offset stays 2.
  if (step == CJPEGSegmentScanner::kMalformed || (step == CJPEGSegmentScanner::kSegment && !scanner.reachesEnd())) {
    return uerNoError(1003);
  }
  if (step == CJPEGSegmentScanner::kSegment) {
    *found = 1;
    *offset = segment.end;
  }
  return 1;
}

int jpegWriteMarkerDataBuffer(unsigned char** handle, u8 marker, const void* signature, u32 signatureLength,
                              const void* data, u32 size) {
  assert(signatureLength <= kjpegMaxSignatureLength);
  if (signatureLength > kjpegMaxSignatureLength) return uerNoError(505);
  int found;
  u32 offset;
  // New segments go behind the first APP0, or directly behind start-of-image when there is none.
  // This runs before the test for empty data, so malformed JPEG data fail even when there is
  // nothing to write.
  if (!jpegGetOffsetBehindMarker(handle, kjpegMarkerAPP0, nullptr, 0, &found, &offset)) return 0;
  if (size == 0) return 1;
  const u32 chunk = kMaxPayload - signatureLength;
  // Rounds up. Without a signature, 70000 bytes need two segments of 65533 and 4467 bytes, and the
  // total is 2 * 4 + 70000 = 70008.
  const u64 segments = (u64(size) + chunk - 1) / chunk;
  const u64 total = segments * (4 + signatureLength) + size;
  if (total > kommMaxHandleSize) return uerNoError(1000);
  upmScratch block;
  if (!block.allocate(total)) return 0;
  u8* out = block.as<u8>();
  const u8* in = static_cast<const u8*>(data);
  for (u32 left = size; left > 0;) {
    const u32 part = left < chunk ? left : chunk;
    out[0] = 0xFF;
    out[1] = marker;
    ummWriteBE16(out + 2, u16(2 + signatureLength + part));
    if (signatureLength) std::memcpy(out + 4, signature, signatureLength);
    std::memcpy(out + 4 + signatureLength, in, part);
    out += 4 + signatureLength + part;
    in += part;
    left -= part;
  }
  // The segments are built in the scratch block and inserted in one call, so a failure before this
  // point leaves the handle unchanged.
  return ummInsertBytesIntoHandle(handle, offset, u32(total), block.as<u8>());
}

int jpegReadMarkerDataBuffer(const void* data, u32 size, u8 marker, const char* signature, unsigned char*** out) {
  *out = nullptr;
  const u8* bytes = static_cast<const u8*>(data);
  // The terminating zero is part of the signature, so "Exif" is compared over five bytes; a null
  // signature matches any payload.
  const u32 signatureLength = signature ? u32(std::strlen(signature)) + 1 : 0;
  CJPEGSegmentScanner scanner(bytes, size);
  if (!scanner.startsWithImage()) return uerNoError(1003);
  // First the size of the joined data, then the data.
  u64 total = 0;
  tjpegSegment segment;
  CJPEGSegmentScanner::tStep step;
  while ((step = scanner.find(marker, signature, signatureLength, &segment)) == CJPEGSegmentScanner::kSegment) {
    total += segment.end - segment.payload - signatureLength;
  }
  if (step == CJPEGSegmentScanner::kMalformed) return uerNoError(1003);
  // No match, or matches that hold only the signature, return 0 with a null handle and no error
  // raised here.
  if (total == 0) return 0;
  // The joined payloads are part of the data, so they fit a handle's size.
  if (!ommNewHdl(u32(total), 0, out)) return 0;
  u8* joined = **out;
  // Repeats the same walk over unchanged data, so the parts add up to exactly the size allocated.
  scanner.seek(2);
  while (scanner.find(marker, signature, signatureLength, &segment) == CJPEGSegmentScanner::kSegment) {
    const u32 part = segment.end - segment.payload - signatureLength;
    std::memcpy(joined, bytes + segment.payload + signatureLength, part);
    joined += part;
  }
  return 1;
}

int jpegDeleteJPEGMarkerData(unsigned char** handle, u8 marker, const void* signature, u32 signatureLength) {
  {
    // The whole walk is checked before anything is deleted, so malformed data are left as they
    // were.
    CommHdlLock lock(handle);
    CJPEGSegmentScanner scanner(lock.data(), ommGetHdlSize(handle));
    if (!scanner.startsWithImage() || !scanner.reachesEnd()) return uerNoError(1003);
  }
  // One segment at a time: the walk goes on where the deleted one stood.
  for (u32 offset = 2;;) {
    tjpegSegment segment;
    CJPEGSegmentScanner::tStep step;
    {
      // Each round locks again and reads the size afresh, because the deletion below shortens the
      // data; the lock ends before that deletion.
      CommHdlLock lock(handle);
      CJPEGSegmentScanner scanner(lock.data(), ommGetHdlSize(handle));
      scanner.seek(offset);
      step = scanner.find(marker, signature, signatureLength, &segment);
    }
    if (step != CJPEGSegmentScanner::kSegment) return 1;
    // The handle helper takes a signed offset.
    if (segment.start > 0x7FFFFFFFu) return uerNoError(1000);
    if (!ummDeleteBytesFromHandle(handle, int(segment.start), segment.end - segment.start)) return 0;
    // After bytes 20 to 40 are deleted, what stood at 40 stands at 20, so the walk resumes at the
    // start and adjacent matches are not skipped.
    offset = segment.start;
  }
}
