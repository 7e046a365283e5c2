// The ECW header (ECWParser.h), read field after field through the
// stream-reading primitives, each a move relative to the last read.

#include "ECWParser.h"

#include <cstring>

#include "CInterfacePtr.h"
#include "DataReading.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "StreamBytes.h"

namespace {

// One byte more than the signature, so a file of just those four bytes is refused.
constexpr u64 kShortestFile = 5;
constexpr u32 kNameBytes = 16;

double realOf(u64 littleEndianBits) {
  double value;
  std::memcpy(&value, &littleEndianBits, sizeof value);
  return value;
}

}  // namespace

bool CECW_Parser::hasSignature(IDataStream* stream) {
  // The reads are relative, so the position is set to 0 first. Success leaves the stream at offset
  // 4, where `parseECW` goes on.
  return streamSizeOf(stream) >= kShortestFile && stream->setPos(0) == 0 &&
         CDataReading::moveReadSwapAndCheck32(stream, 0, kECWSignature, 1);
}

int CECW_Parser::parseECW(IAssetAccess* asset, u32* width, u32* height, u16* bands, u16* compressionRatio,
                          double* firstReal, double* secondReal, u8* datum, u8* projection) {
  CInterfacePtr<IDataStream> stream;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !hasSignature(stream)) return 0;
  // From offset 4 the moves lead to the width at 6, height at 10, bands at 14, ratio at 22, reals
  // at 41 and 49, datum at 57 and projection at 73. Both reals pass through these integers, so the
  // outputs are set only once both are read.
  u64 first = 0, second = 0;
  // The doubles are stored little-endian, the order of this platform.
  if (!CDataReading::moveReadAndSwap32(stream, 2, width, 1) || !CDataReading::moveReadAndSwap32(stream, 0, height, 1) ||
      !CDataReading::moveReadAndSwap16(stream, 0, bands, 1) ||
      !CDataReading::moveReadAndSwap16(stream, 6, compressionRatio, 1) ||
      !CDataReading::moveReadAndSwap64(stream, 17, &first, 0) || !CDataReading::moveReadAndSwap64(stream, 0, &second, 0))
    return 0;
  *firstReal = realOf(first);
  *secondReal = realOf(second);
  // The reals are already stored here, so they stay set even if a name is cut short.
  return CDataReading::moveAndRead8(stream, 0, datum, kNameBytes) &&
         CDataReading::moveAndRead8(stream, 0, projection, kNameBytes);
}
