// Feeds arbitrary bits to the MPEG macroblock layer as one slice of an
// intra picture of 3 x 2 macroblocks. The first byte chooses the version
// (bit 0), the chroma format (bits 1 and 2: 4:2:0, 4:2:2, 4:4:4, and an
// unsupported one), the intra VLC table, the alternate scan, the
// non-linear quantiser and (bits 6 and 7) the DC precision; the second
// byte frame or field DCT, concealment vectors, the picture type and the
// slice's row. The rest is the slice from its quantiser_scale_code on.
// Besides running clean it checks that nothing is written outside the
// planes and that every decoded macroblock lies inside the picture.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "MPEGReader.h"

namespace {

constexpr u32 kColumns = 3, kRows = 2;
constexpr size_t kGuard = 256;
constexpr int16_t kSentinel = 0x5A5A;

// The reader's picture parameters for the two configuration bytes.
void configure(tMPEGInfo& info, u8 first, u8 second) {
  info.version = u8(1 + (first & 1));
  info.chromaFormat = u8(1 + (first >> 1 & 3));
  info.intraVLCFormat = first >> 3 & 1;
  info.alternateScan = first >> 4 & 1;
  info.qScaleType = first >> 5 & 1;
  info.intraDCPrecision = info.version == 2 ? first >> 6 : 0;
  info.intraDCMultiplier = u8(8 >> info.intraDCPrecision);
  info.framePredFrameDCT = second & 1;
  info.concealmentMotionVectors = second >> 1 & 1;
  info.pictureCodingType = u8(1 + (second >> 2 & 1));
  info.pictureStructure = 3;
  for (auto& direction : info.fCode) direction[0] = direction[1] = u8(1 + (second >> 4 & 7));
  info.forwardFCode = info.backwardFCode = info.fCode[0][0];
  info.macroblockColumns = kColumns;
  info.macroblockRows = kRows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  tMPEGInfo info{};
  CMPEGReader matrices(nullptr);
  matrices.resetMatrices();
  std::copy(&matrices.info().matrices[0][0], &matrices.info().matrices[0][0] + 4 * 64, &info.matrices[0][0]);
  configure(info, data[0], data[1]);
  const u32 stride = kColumns * 16, lines = kRows * 16;
  std::vector<int16_t> storage[3];
  for (auto& plane : storage) plane.assign(stride * lines + 2 * kGuard, kSentinel);
  const tMPEGPlanes planes = {storage[0].data() + kGuard, storage[1].data() + kGuard, storage[2].data() + kGuard,
                              stride, lines};
  CBytesStream stream(data + 2, size - 2);
  CMPEGBits bits(&stream);
  CMPEGMacroblock decoder(info, bits, planes);
  u32 code = 0, extra = 0;
  if (bits.prepareBufferedReading() && bits.readBufferedBits32(&code, 5) && bits.readBufferedBits32(&extra, 1) &&
      decoder.startSlice(data[1] >> 3 & 1, u8(code))) {
    unsigned available = 0;
    u32 next = 0;
    // Each macroblock takes bits, so the slice ends with the input.
    while (decoder.getMacroblockData()) {
      fuzzCheck(info.macroblock.address < kColumns * kRows);
      if (!bits.peekBufferedBits(&next, 23, &available) || available < 23 || next == 0) break;
    }
  }
  for (const auto& plane : storage) {
    for (size_t i = 0; i < kGuard; ++i) fuzzCheck(plane[i] == kSentinel && plane[plane.size() - 1 - i] == kSentinel);
  }
  return 0;
}
