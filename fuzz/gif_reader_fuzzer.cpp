// Whole GIF files through the GIF filter's reader: the scan, then every
// page decoded and read whole, 24-bit and 32-bit. The file is served by a
// stream over the input's bytes. Nothing may crash or read or write
// outside its buffers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzBytesAsset.h"
#include "GIFReader.h"

namespace {

void readEveryPage(CGIFReader* reader) {
  unsigned count = 0, width = 0, height = 0, depth = 0;
  if (reader->getPageCount(&count) != kcomSuccess || reader->getMaxSizes(&width, &height) != kcomSuccess) return;
  // Rows of at most a few megapixels a page keep a run short.
  if (u64(width) * height > (1u << 22)) return;
  std::vector<u8> pixels(size_t(width) * height * 4);
  for (unsigned page = 0; page < count && page < 16; ++page) {
    if (reader->setPage(page) != kcomSuccess || reader->getInfo(&depth, &width, &height) != kcomSuccess) continue;
    reader->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool withAlpha : {false, true}) {
    CBytesStream stream(data, size);
    CBytesAsset asset(&stream);
    CGIFReader* reader = CGIFReader::newReader();
    if (!reader) return 0;
    if (reader->initialize(&asset, withAlpha)) readEveryPage(reader);
    reader->ExternalRelease();
  }
  return 0;
}
