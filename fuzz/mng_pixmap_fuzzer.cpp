// Feeds arbitrary bytes to the MNG and JNG pixmap (Filters/PngImport
// MNGPixmap.h), whose spool is a temporary file of OrvanComponents. The
// harness caps the canvas by the frame size the chunk scan finds (MHDR,
// else the first IHDR or JHDR), so that a run stays short; a pixmap made
// must describe 32-bit pixels and serve its last row.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MNGPixmap.h"
#include "PNGInfo.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u64 kMostCanvasPixels = 1 << 20;

void check(bool promise) {
  if (!promise) std::abort();
}

bool startFramework() {
  check(comInit() == 1);
  const osFileSpec module(MNG_PIXMAP_FUZZER_COMPONENTS_MODULE);
  check(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CInterfacePtr<IDataStream> stream;
  check(createMemoryStreamInstance(&stream) == kcomSuccess);
  check(size == 0 || stream->write(data, size) == kcomSuccess);
  CPNGInfo info;
  pngGetInfo(stream, &info);
  // libmng takes the first header it meets, which the scan may not have
  // reached; an unknown size is not decoded either.
  if (info.m_width == 0 || info.m_height == 0 || u64(info.m_width) * info.m_height > kMostCanvasPixels) return 0;
  IPixmap* pixmap = nullptr;
  if (CMNGPixmap::newObject(stream, &pixmap)) {
    unsigned bits = 0, width = 0, height = 0;
    check(pixmap->getInfo(&bits, &width, &height) == kcomSuccess && bits == 32);
    if (u64(width) * height <= kMostCanvasPixels && width > 0 && height > 0) {
      std::vector<u8> row(size_t(width) * 4);
      pixmap->getPixelsInRect(0, height - 1, width, height, unsigned(row.size()), row.data());
    }
    pixmap->Release();
  }
  uerResetError();
  return 0;
}
