// Feeds arbitrary bytes to the PNG pixmap's decoder (CPNGPixmap.h) and checks
// what it promises: a pixmap it hands out has one of the four depths and
// serves every row of its picture, and it refuses a rectangle beyond it.
// Images whose header claims more than a million pixels are skipped, so
// that a run stays short and within the fuzzer's memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CInterfacePtr.h"
#include "CPNGPixmap.h"
#include "FuzzCheck.h"
#include "uerErrors.h"

namespace {

constexpr u64 kMostPixels = 1 << 20;

u32 readBE32(const uint8_t* data) { return u32(data[0]) << 24 | u32(data[1]) << 16 | u32(data[2]) << 8 | data[3]; }

// The pixel count of the header chunk, which libpng requires first; 0 when
// the data do not begin with one.
u64 claimedPixels(const uint8_t* data, size_t size) {
  if (size < 24 || data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return 0;
  return u64(readBE32(data + 16)) * readBE32(data + 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20 || claimedPixels(data, size) > kMostPixels) return 0;
  CuerSilentScope silent;
  CInterfacePtr<IPixmap> pixmap;
  if (CPNGPixmap::createPixmap(data, unsigned(size), &pixmap)) {
    unsigned bits = 0, width = 0, height = 0;
    fuzzCheck(pixmap->getInfo(&bits, &width, &height) == kcomSuccess);
    fuzzCheck(bits == 8 || bits == 16 || bits == 24 || bits == 32);
    fuzzCheck(u64(width) * height <= kMostPixels);
    std::vector<u8> pixels(size_t(width) * height * bits / 8);
    fuzzCheck(pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()) == kcomSuccess);
    fuzzCheck(pixmap->getPixelsInRect(0, 0, width + 1, height, unsigned(pixels.size()), pixels.data()) != kcomSuccess);
  }
  uerResetError();
  return 0;
}
