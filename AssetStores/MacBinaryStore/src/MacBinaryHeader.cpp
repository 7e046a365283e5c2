// The MacBinary header's fields and plausibility test (MacBinaryHeader.h);
// the fields are read through the bounded reader (CByteReader.h).

#include "MacBinaryHeader.h"

#include <cstring>

#include "CByteReader.h"
#include "ummBytes.h"

namespace {

constexpr u32 kOldVersion = 0;
constexpr u32 kZeroAfterFinderFlags = 74;
constexpr u32 kZeroAfterProtected = 82;
// Script, extended Finder flags and the unused bytes, all zero in a
// container without the signature.
constexpr u32 kZeroRangeStart = 102;
constexpr u32 kZeroRangeEnd = 116;
constexpr u32 kMostNameLength = 63;
constexpr u32 kMostRsrcLength = 0x800000;

bool hasSignature(const tMacBinaryHeader header) { return std::memcmp(header + kMacBinarySignature, "mBIN", 4) == 0; }

bool isAllZero(const tMacBinaryHeader header, u32 start, u32 end) {
  for (u32 offset = start; offset < end; ++offset) {
    if (header[offset] != 0) return false;
  }
  return true;
}

bool hasPlausibleName(const tMacBinaryHeader header) {
  const u32 length = header[kMacBinaryNameLength];
  if (length < 1 || length > kMostNameLength) return false;
  return std::memchr(header + kMacBinaryName, 0, length) == nullptr;
}

// The forks must lie within the host; the data fork needs no padding when
// no resource fork follows it.
bool forksFit(const tMacBinaryHeader header, u64 hostSize) {
  const u64 data = macBinaryGet32(header, kMacBinaryDataLength);
  const u64 rsrc = macBinaryGet32(header, kMacBinaryRsrcLength);
  const u64 end = rsrc == 0 ? kMacBinaryHeaderSize + data : macBinaryRsrcOffset(header) + rsrc;
  return end <= hostSize;
}

}  // namespace

u32 macBinaryGet32(const tMacBinaryHeader header, u32 offset) {
  CByteReader fields(header, kMacBinaryHeaderSize);
  fields.seek(offset);
  return fields.readBE32();
}

void macBinaryPut32(tMacBinaryHeader header, u32 offset, u32 value) { ummWriteBE32(header + offset, value); }

u64 macBinaryPadded(u64 length) {
  return (length + kMacBinaryBlockSize - 1) / kMacBinaryBlockSize * kMacBinaryBlockSize;
}

u64 macBinaryRsrcOffset(const tMacBinaryHeader header) {
  return kMacBinaryHeaderSize + macBinaryPadded(macBinaryGet32(header, kMacBinaryDataLength));
}

bool macBinaryIsContainer(const tMacBinaryHeader header, u64 hostSize) {
  if (hostSize <= kMacBinaryHeaderSize) return false;
  if (hasSignature(header)) return true;
  return header[kOldVersion] == 0 && header[kZeroAfterFinderFlags] == 0 && header[kZeroAfterProtected] == 0 &&
         hasPlausibleName(header) && isAllZero(header, kZeroRangeStart, kZeroRangeEnd) &&
         macBinaryGet32(header, kMacBinaryRsrcLength) < kMostRsrcLength && forksFit(header, hostSize);
}

u32 macBinaryUnixDate(u32 headerDate) {
  return headerDate >= kMacBinaryEpochOffset ? headerDate - kMacBinaryEpochOffset : headerDate;
}
