// Feeds arbitrary bytes to the MNG and JNG pixmap (Filters/PngImport
// MNGPixmap.h), whose spool is a temporary file of OrvanComponents. The
// harness caps the canvas and every image in it: libmng sizes each image's
// buffer by its header, so the input is skipped when any MHDR, IHDR or JHDR
// it holds declares more than kMostCanvasPixels. A pixmap made must
// describe 32-bit pixels and serve its last row.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MNGPixmap.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u64 kMostCanvasPixels = 1 << 16;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(MNG_PIXMAP_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

u32 bigEndian32(const uint8_t* bytes) {
  return u32(bytes[0]) << 24 | u32(bytes[1]) << 16 | u32(bytes[2]) << 8 | u32(bytes[3]);
}

// Whether a header chunk anywhere in the input declares a large image.
bool declaresLargeImage(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 12 <= size; ++i) {
    if (std::memcmp(data + i, "MHDR", 4) != 0 && std::memcmp(data + i, "IHDR", 4) != 0 &&
        std::memcmp(data + i, "JHDR", 4) != 0) {
      continue;
    }
    if (u64(bigEndian32(data + i + 4)) * bigEndian32(data + i + 8) > kMostCanvasPixels) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  fuzzCheck(size == 0 || stream->write(data, size) == kcomSuccess);
  if (declaresLargeImage(data, size)) return 0;
  IPixmap* pixmap = nullptr;
  if (CMNGPixmap::newObject(stream, &pixmap)) {
    unsigned bits = 0, width = 0, height = 0;
    fuzzCheck(pixmap->getInfo(&bits, &width, &height) == kcomSuccess && bits == 32);
    if (u64(width) * height <= kMostCanvasPixels && width > 0 && height > 0) {
      std::vector<u8> row(size_t(width) * 4);
      pixmap->getPixelsInRect(0, height - 1, width, height, unsigned(row.size()), row.data());
    }
    pixmap->Release();
  }
  uerResetError();
  return 0;
}
